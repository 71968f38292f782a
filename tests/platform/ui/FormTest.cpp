/*
 * Checks a form's key preview, its modal result and the name it shows to assistive tools.
 * ShowModal blocks in an event loop, so the modal tests queue the ending action with a zero timer
 * before they call it.
 */
#include "tests/TestApp.h"

#include "platform/ui/Form.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Records the keys it previews.
class TPreviewForm : public TForm {
public:
    std::vector<int> Previewed;
    QString TextWhenPreviewed;
    QLineEdit* Edit = new QLineEdit(this);

protected:
    void FormKeyDown(QKeyEvent& event) override {
        Previewed.push_back(event.key());
        // Still empty at this point if the form sees the key before the edit has handled it.
        TextWhenPreviewed = Edit->text();
    }
};

TEST(Form, KeyPreviewSeesAKeyOnceBeforeTheFocusedControlWhichStillGetsIt) {
    TestApp();
    TPreviewForm form;
    form.SetKeyPreview(true);
    form.show();
    form.Edit->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(form.Edit, &press);
    EXPECT_EQ(form.Previewed, std::vector<int>{Qt::Key_A});
    EXPECT_EQ(form.TextWhenPreviewed, "");
    EXPECT_EQ(form.Edit->text(), "a");
    form.SetKeyPreview(false);
    // With preview off, the same key goes to the edit alone and the count stays at 1.
    QApplication::sendEvent(form.Edit, &press);
    EXPECT_EQ(form.Previewed.size(), 1u);
}

TEST(Form, ModalRunEndsWithTheResultSet) {
    TestApp();
    TForm form;
    QTimer::singleShot(0, &form, [&] { form.SetModalResult(mrOk); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(form.isVisible());
}

// No result is set before the close, so mrCancel comes from the closing itself.
TEST(Form, ClosingAModalFormGivesCancel) {
    TestApp();
    TForm form;
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

// Setting a result ends a modal run; without one, it is merely stored and the form stays open.
TEST(Form, ResultOfAModelessFormChangesNothingElse) {
    TestApp();
    TForm form;
    form.show();
    form.SetModalResult(mrCancel);
    EXPECT_EQ(form.ModalResult(), mrCancel);
    EXPECT_TRUE(form.isVisible());
}

} // namespace

namespace {

TEST(Form, AssistiveToolsMeetAWindowNamedByItsCaption) {
    TestApp();
    TForm form;
    form.setWindowTitle("Lumvex 1.0 release 1");
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Lumvex 1.0 release 1");
}

} // namespace
