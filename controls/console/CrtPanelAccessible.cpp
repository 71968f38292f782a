/*
 * Lets assistive tools read a console panel as a terminal. Once the factory is installed, Qt calls
 * it for an object and gets an interface that asks the panel for its shown text on every query,
 * keeping no copy. Changes travel the other way, as text update events sent by the panel.
 */
#include "controls/console/CrtPanelAccessible.h"

#include "controls/console/qbCrtPanel.h"

#include <algorithm>

namespace {

QAccessibleInterface* CrtPanelAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("TqbCrtPanel") || !object || !object->isWidgetType())
        return nullptr;
    // Qt's accessibility cache takes ownership of the returned interface.
    return new TCrtPanelAccessible(static_cast<TqbCrtPanel*>(object));
}

} // namespace

void TqbCrtPanel::InstallAccessibleFactory() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(CrtPanelAccessibleFactory);
}

void TqbCrtPanel::TellTextChanged(const QString& before, const QString& now) {
    if (!QAccessible::isActive())
        return;
    // The change is told as a replacement of the whole text from offset 0.
    QAccessibleTextUpdateEvent event(this, 0, before, now);
    QAccessible::updateAccessibility(&event);
}

TCrtPanelAccessible::TCrtPanelAccessible(TqbCrtPanel* console)
    : QAccessibleWidget(console, QAccessible::Terminal) {
}

QString TCrtPanelAccessible::Shown() const {
    return static_cast<const TqbCrtPanel*>(widget())->ShownText();
}

void* TCrtPanelAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the conversion to void*, as the text interface is a second base
    // with its own address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TCrtPanelAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return Shown();
    return QAccessibleWidget::text(t);
}

void TCrtPanelAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
}

QString TCrtPanelAccessible::text(int startOffset, int endOffset) const {
    const QString shown = Shown();
    const int start = std::clamp(startOffset, 0, int(shown.size()));
    // A negative end means the end of the text. Clamping to start keeps the length from going
    // negative: on ten characters, 8 to 3 gives an empty string.
    const int end =
        endOffset < 0 ? int(shown.size()) : std::clamp(endOffset, start, int(shown.size()));
    return shown.mid(start, end - start);
}

int TCrtPanelAccessible::characterCount() const {
    return int(Shown().size());
}

QString TCrtPanelAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
