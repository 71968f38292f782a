#pragma once

#include <QWidget>

class QEventLoop;
class QKeyEvent;

// Results of a modal form.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// A top-level window with a modal result: ShowModal runs the message loop until the result is
// set or the form is closed; setting the result of a form that is not modal changes nothing
// else. With KeyPreview on, the form sees every key press meant for one of its controls before
// that control does.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int modalResult);
    // Shows the form modal and hides it again at the end; the result (closing gives mrCancel).
    int ShowModal();

    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool keyPreview);

protected:
    // Called for a key press before the focused control gets it; the key is not consumed.
    virtual void FormKeyDown(QKeyEvent& event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int FModalResult = mrNone;
    bool FKeyPreview = false;
    QEventLoop* FModalLoop = nullptr;
};
