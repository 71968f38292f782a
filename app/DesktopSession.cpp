/*
 * Guards the start of the window against a missing display in two stages: the environment is
 * judged before Qt is touched, then the construction of the application runs with a message
 * handler of its own. That handler stores messages in a vector on the wrapper's stack, reached
 * through a file-level pointer. A fatal message ends the process on the spot; otherwise the stored
 * ones are replayed in order to the previous handler.
 */
#include "app/DesktopSession.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// A variable set to the empty string counts as unset.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::string Described(const char* name) {
    return std::string(name) + (IsSet(name) ? "=" + std::string(std::getenv(name)) : " unset");
}

struct THeldMessage {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
};

// Non-null only while StartWithoutPlatformAbort runs its start, because a plain function handler
// cannot capture the vector.
std::vector<THeldMessage>* Held = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Qt's lines name each plugin it tried; what the user can act on is the session's address.
    if (type == QtFatalMsg) {
        ReportNoDesktopSession("Qt could not connect to it (" + Described("DISPLAY") + ", " +
                               Described("WAYLAND_DISPLAY") + ")");
        // Ends here because Qt aborts once a handler returns from a fatal message.
        _exit(NoDesktopSessionStatus);
    }
    Held->push_back({type, QByteArray(context.category), text});
}

} // namespace

std::optional<std::string> MissingDesktopSession() {
    const std::string_view platform =
        IsSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    // offscreen, vnc, eglfs and the like draw without a session; xcb and wayland need one.
    if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland"))
        return std::nullopt;
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))
        return std::nullopt;
    return "neither DISPLAY nor WAYLAND_DISPLAY is set (lumvex-scan works in a terminal)";
}

void ReportNoDesktopSession(const std::string& reason) {
    std::fprintf(stderr, "lumvex: needs a desktop session: %s\n", reason.c_str());
}

void StartWithoutPlatformAbort(const std::function<void()>& start) {
    std::vector<THeldMessage> held;
    Held = &held;
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    start();
    // The handler is taken out before Held is cleared, so it never meets a null pointer, and the
    // replay below does not land in the vector again.
    qInstallMessageHandler(previous);
    Held = nullptr;
    for (const THeldMessage& message : held)
        previous(message.Type,
                 QMessageLogContext(nullptr, 0, nullptr, message.Category.constData()),
                 message.Text);
}
