#include "platform/ui/StatusText.h"

#include <QAccessibleWidget>

namespace {

class TStatusTextAccessible : public QAccessibleWidget {
public:
    explicit TStatusTextAccessible(TStatusText* status)
        : QAccessibleWidget(status, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const TStatusText*>(widget())->Spoken();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* StatusTextFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("TStatusText") || !object || !object->isWidgetType())
        return nullptr;
    return new TStatusTextAccessible(static_cast<TStatusText*>(object));
}

} // namespace

TStatusText::TStatusText(QWidget* parent) : QLabel(parent) {
    InstallAccessibleFactory();
}

void TStatusText::InstallAccessibleFactory() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(StatusTextFactory);
}

void TStatusText::SetStatus(const QString& shown, const QString& spoken) {
    setText(shown);
    FSpoken = spoken;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void TStatusText::Announce() {
    // Shown anew within one turn of the event loop: nothing flickers, and the tools hear that
    // the notification appeared.
    if (isVisible()) {
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}
