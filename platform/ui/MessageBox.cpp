/*
 * Turns a message-box call into a modal Qt box, or hands it to the hook, which is asked first so
 * that a hooked call makes no application object and no box.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

namespace {

std::function<int(const TMessageBoxCall&)> Hook;

QMessageBox::Icon IconOf(UINT type) {
    // The icon is one value in bits 4 to 7, not a set of flags: 0x30 is the warning, not error and
    // question together.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int MessageBox(const std::string& text, const std::string& caption, UINT type) {
    if (Hook)
        return Hook(TMessageBoxCall{text, caption, type});
    // Declared before the box, so the box is destroyed first, while the application object still
    // exists.
    std::unique_ptr<QApplication> ownApp;
    if (!QApplication::instance()) {
        // QApplication keeps references to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "lumvex";
        static char* argv[] = {name, nullptr};
        ownApp = NewGuiApplication(argc, argv);
    }
    QMessageBox box(
        IconOf(type), QString::fromStdString(caption),
        QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
        QMessageBox::Ok);
    box.exec();
    return IDOK;
}

void SetMessageBoxHook(std::function<int(const TMessageBoxCall&)> hook) {
    Hook = std::move(hook);
}
