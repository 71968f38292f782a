#include "platform/system/ProcessWindow.h"

#include "platform/base/FileDescriptor.h"
#include "platform/system/CopyDataFrame.h"
#include "platform/system/MsgWindow.h"
#include "platform/system/UserRuntimeDir.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// A receiver that gets no complete frame in this time drops the connection.
constexpr int StalledClientMs = 2000;

// Sender, receiver and clean-up all derive the socket path here, so they agree on it: handle 0x2a
// gives wnd-0000002a.sock in the user's runtime folder. Empty when there is no such folder.
std::optional<std::string> EndpointPath(std::uint32_t handle) {
    char name[32];
    std::snprintf(name, sizeof name, "wnd-%08x", handle);
    return UserObjectPath(name, ".sock");
}

// The kernel supplies these credentials, so the peer cannot choose them. A failed query counts as
// a stranger.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

std::span<const std::byte> BytesOf(const QByteArray& bytes) {
    return std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QByteArray ToQByteArray(const std::vector<std::byte>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

using TClock = std::chrono::steady_clock;

// Waits for the events on fd until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, TClock::time_point deadline) {
    for (;;) {
        // Worked out anew in each round, so a poll interrupted by a signal does not extend the
        // deadline. Less than a whole millisecond left counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, events, 0};
        int ready = poll(&entry, 1, static_cast<int>(left.count()));
        // An error or hang-up can wake poll without the wanted event; that is reported as failure.
        if (ready > 0)
            return (entry.revents & events) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

struct TProcessWindow::TEndpoint : QObject {
    HWND Wnd = 0;
    std::uint32_t Handle = 0;
    QLocalServer Server;

    void Accept(QLocalSocket* socket) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // Runs from acceptance and is not restarted by partial data, so a sender that trickles
        // bytes is dropped too. With the socket as context, the timer does nothing once the socket
        // is gone.
        QTimer::singleShot(StalledClientMs, socket, [socket] { socket->abort(); });
        // The buffer must outlive this call, since a frame may arrive over several readyRead
        // signals. It is freed when the socket is destroyed, whichever way the connection ends.
        auto* received = new QByteArray;
        connect(socket, &QObject::destroyed, [received] { delete received; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            TFrameParse parse = ParseCopyDataFrame(BytesOf(*received));
            if (parse.Status == TFrameStatus::Incomplete)
                return;
            if (parse.Status == TFrameStatus::Invalid) {
                socket->abort();
                return;
            }
            LRESULT result = 0; // a frame for another handle finds no window, like SendMessage
            if (parse.Frame.Target == Handle) {
                // The data points into parse.Frame, which lives until this handler returns. That
                // is long enough because SendMessage blocks until the window has handled the
                // message; a window method that wants the bytes later must copy them.
                COPYDATASTRUCT data{static_cast<std::uintptr_t>(parse.Frame.DwData),
                                    static_cast<std::uint32_t>(parse.Frame.Data.size()),
                                    parse.Frame.Data.data()};
                result = SendMessage(Wnd, WM_COPYDATA, static_cast<WPARAM>(parse.Frame.WParam),
                                     reinterpret_cast<LPARAM>(&data));
            }
            socket->write(ToQByteArray(EncodeCopyDataResult(result)));
            // Closes only after the pending answer has been written, whereas abort would discard
            // it. The disconnected signal then deletes the socket.
            socket->disconnectFromServer();
        });
    }

    bool Listen() {
        Server.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&Server, &QLocalServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QLocalSocket* socket = Server.nextPendingConnection())
                Accept(socket);
        });
        // A fresh handle whose endpoint does not exist yet; nothing of anyone else is removed.
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::uint32_t handle = QRandomGenerator::system()->generate();
            std::optional<std::string> path = EndpointPath(handle);
            if (!path)
                return false;
            // Using lstat makes a dangling symbolic link count as taken. Zero is skipped because
            // it means "no endpoint" to callers.
            struct stat info {};
            if (handle == 0 || lstat(path->c_str(), &info) == 0)
                continue;
            if (Server.listen(QString::fromStdString(*path))) {
                // Set before control returns to the event loop, so the first connection accepted
                // already compares its target with the right handle.
                Handle = handle;
                return true;
            }
        }
        return false;
    }
};

TProcessWindow::TProcessWindow(HWND wnd) : FEndpoint(std::make_unique<TEndpoint>()) {
    FEndpoint->Wnd = wnd;
    if (!FEndpoint->Listen())
        FEndpoint->Handle = 0;
}

// Defined here, where TEndpoint is a complete type, because unique_ptr needs that to delete it.
TProcessWindow::~TProcessWindow() = default; // closing the server removes its socket file

std::uint32_t TProcessWindow::Handle() const {
    return FEndpoint->Handle;
}

// Unlinks only a socket owned by this user. A symbolic link, plain file or folder under that name
// stays, as lstat does not follow the link.
void RemoveProcessWindowLeftover(std::uint32_t handle) {
    std::optional<std::string> path = EndpointPath(handle);
    struct stat info {};
    if (handle != 0 && path && lstat(path->c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
        info.st_uid == geteuid())
        unlink(path->c_str());
}

// Any failure gives 0, which the caller cannot tell from a handler that answered 0. lpData must
// point to cbData readable bytes; it may be null only when cbData is 0.
LRESULT SendCopyDataToProcessWindow(std::uint32_t handle, WPARAM wParam, const COPYDATASTRUCT& data,
                                    std::chrono::milliseconds timeout) {
    // One deadline covers sending and receiving together, not each wait separately.
    const auto deadline = TClock::now() + timeout;
    std::optional<std::string> path = EndpointPath(handle);
    sockaddr_un address{};
    // The path must be shorter than sun_path, because copy adds no terminator: the zeroed address
    // supplies it from the byte left over.
    if (handle == 0 || !path || path->size() >= sizeof address.sun_path ||
        data.cbData > CopyDataMaxBytes)
        return 0;
    address.sun_family = AF_UNIX;
    path->copy(address.sun_path, path->size());

    // Non-blocking, so that waiting happens only in WaitFor, where the deadline applies.
    TFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid())
        return 0;
    // A local connect completes at once or fails at once (EAGAIN: the receiver's queue is full,
    // so it is not answering either).
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !PeerIsThisUser(socket.Get()))
        return 0;

    const auto* bytes = static_cast<const std::byte*>(data.lpData);
    TCopyDataFrame frame{handle, wParam, data.dwData,
                         std::vector<std::byte>(bytes, bytes + data.cbData)};
    std::vector<std::byte> out = EncodeCopyDataFrame(frame);
    for (std::size_t sent = 0; sent < out.size();) {
        if (!WaitFor(socket.Get(), POLLOUT, deadline))
            return 0;
        // MSG_NOSIGNAL turns a connection closed by the receiver into an error; otherwise SIGPIPE
        // would by default end this process. A partial send advances sent, and the loop goes on
        // with the rest.
        ssize_t n = send(socket.Get(), out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return 0;
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }

    std::vector<std::byte> answer(CopyDataResultSize);
    for (std::size_t got = 0; got < answer.size();) {
        if (!WaitFor(socket.Get(), POLLIN, deadline))
            return 0;
        ssize_t n = recv(socket.Get(), answer.data() + got, answer.size() - got, 0);
        // Zero bytes means the receiver closed before a full answer, as it does after an invalid
        // frame.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return 0;
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return ParseCopyDataResult(answer).value_or(0);
}
