/*
 * Shows a real message box, reads its contents and presses OK from a timer, then checks the answer
 * and what was shown.
 */
#include "tests/TestApp.h"

#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
struct TShownBox {
    bool Found = false;
    QString Text, Caption;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};
} // namespace

TEST(MessageBox, ShowsTheCaptionTheTextWithItsLineBreaksAndOnlyOk) {
    TestApp();
    TShownBox shown;
    // Queued first because MessageBox returns only after the box is answered. The timer fires
    // inside the box's own event loop, where the box can be found among the visible top-level
    // windows.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            shown = {true, box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
            box->button(QMessageBox::Ok)->click();
        }
    });
    int answer = MessageBox("첫 줄\r\n\r\n둘째 줄", "실행 에러", MB_ICONERROR);
    EXPECT_EQ(answer, IDOK);
    ASSERT_TRUE(shown.Found);
    EXPECT_EQ(shown.Caption, QString::fromUtf8("실행 에러"));
    // Each "\r\n" has become one "\n", so the empty line between the two is kept.
    EXPECT_EQ(shown.Text, QString::fromUtf8("첫 줄\n\n둘째 줄"));
    EXPECT_EQ(shown.Icon, QMessageBox::Critical);
    EXPECT_EQ(shown.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}
