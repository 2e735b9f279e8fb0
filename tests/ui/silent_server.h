#pragma once
// A sound server that hangs: a Unix socket that takes connections (the kernel's
// backlog does) and never reads or answers. The socket file goes with the object.

#include <QDir>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class SilentServerSocket {
public:
    // Listens at a fresh path in the temporary folder whose name starts with `name`.
    explicit SilentServerSocket(const char* name)
        : path_(QDir::tempPath().toStdString() + "/" + name + "-" + std::to_string(::getpid())),
          fd_(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        ::unlink(path_.c_str());
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 4) == 0;
    }
    ~SilentServerSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
        ::unlink(path_.c_str());
    }
    SilentServerSocket(const SilentServerSocket&) = delete;
    SilentServerSocket& operator=(const SilentServerSocket&) = delete;

    bool listening() const { return listening_; }
    // A client's connection waits in the backlog (nobody ever accepts it).
    bool hasPendingConnection() const
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_;
    bool listening_ = false;
};
