#include "platform/ui/Form.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>

namespace {

// Assistive tools meet a form as a window (a frame, on AT-SPI), not as a plain pane.
QAccessibleInterface* FormAccessibleFactory(const QString&, QObject* object) {
    auto* form = qobject_cast<TForm*>(object);
    return form ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    QAccessible::installFactory(FormAccessibleFactory); // once: a factory is kept only once
}

TForm::~TForm() {
    if (FModalLoop)
        FModalLoop->quit();
}

void TForm::SetModalResult(int modalResult) {
    FModalResult = modalResult;
    if (FModalLoop && modalResult != mrNone)
        FModalLoop->quit();
}

int TForm::ShowModal() {
    FModalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    FModalLoop = &loop;
    if (FModalResult == mrNone && isVisible())
        loop.exec();
    FModalLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    return FModalResult;
}

void TForm::SetKeyPreview(bool keyPreview) {
    if (keyPreview == FKeyPreview)
        return;
    FKeyPreview = keyPreview;
    if (keyPreview)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

void TForm::FormKeyDown(QKeyEvent&) {
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    // The object first: the messages workers post pass here too, and are not read.
    if (!watched->isWidgetType() || event->type() != QEvent::KeyPress)
        return false;
    // A key press is offered to the focused control first and then to its parents, each time
    // through this filter; it is previewed once, on its way to its first receiver.
    QWidget* first = focusWidget() ? focusWidget() : this;
    if (watched == first)
        FormKeyDown(*static_cast<QKeyEvent*>(event));
    return false;
}

void TForm::hideEvent(QHideEvent* event) {
    if (FModalLoop)
        FModalLoop->quit();
    QWidget::hideEvent(event);
}
