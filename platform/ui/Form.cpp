#include "platform/ui/Form.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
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
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TForm::FormKeyDown(QKeyEvent&) {
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // A key press is offered to the focused control first and then to its parents, each time
    // through this filter; it is previewed once, on its way to its first receiver.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus && focus->window() == this ? widget == focus : widget == this;
    if (first && widget->window() == this)
        FormKeyDown(*static_cast<QKeyEvent*>(event));
    return false;
}

void TForm::hideEvent(QHideEvent* event) {
    if (FModalLoop)
        FModalLoop->quit();
    QWidget::hideEvent(event);
}
