#pragma once

// A local stream socket server on a thread of its own, for the code that asks one (a DHCP
// server's control socket): each connection's request is read up to its first '}' (or
// whatever arrives first when Answer says so), then Answer gives what is sent back before
// the connection closes. Stopped and joined when it goes.
#include "platform/base/FileDescriptor.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

class TUnixSocketServer {
public:
    // answer: the request to the bytes sent back; hold: keep the connection open afterwards.
    TUnixSocketServer(const std::string& path,
                      std::function<std::string(const std::string&)> answer, bool hold = false)
        : FAnswer(std::move(answer)), FHold(hold) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        FListener = TFileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (::bind(FListener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                0 &&
            ::listen(FListener.Get(), 8) == 0)
            FThread = std::thread([this] { Serve(); });
    }
    ~TUnixSocketServer() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    bool Listening() const { return FThread.joinable(); }
    int Connections() const { return FConnections; }

private:
    void Serve() {
        std::vector<TFileDescriptor> held;
        while (!FStop) {
            pollfd entry{FListener.Get(), POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            TFileDescriptor client(::accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.Valid())
                continue;
            ++FConnections;
            std::string request;
            char buffer[4096];
            while (request.find('}') == std::string::npos) {
                pollfd in{client.Get(), POLLIN, 0};
                if (::poll(&in, 1, 2000) <= 0)
                    break;
                const ssize_t got = ::recv(client.Get(), buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string answer = FAnswer(request);
            for (std::size_t sent = 0; sent < answer.size();) {
                const ssize_t wrote =
                    ::send(client.Get(), answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0)
                    break;
                sent += static_cast<std::size_t>(wrote);
            }
            if (FHold)
                held.push_back(std::move(client));
        }
    }

    std::function<std::string(const std::string&)> FAnswer;
    bool FHold = false;
    TFileDescriptor FListener;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::thread FThread;
};
