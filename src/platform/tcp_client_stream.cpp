/*
 * Opens the client side of the stream. The name is parsed as a numeric address, a non-blocking
 * socket is connected with a bounded wait, and Nagle's delay is turned off. The descriptor is then
 * handed to the base class with Adopt. Each failure after the socket exists closes it and returns
 * an errno value as the stream's error code.
 */
#include "platform/tcp_client_stream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/tcp_address.h"

namespace hydrel::platform {
namespace {

// Closes the half-made socket and passes the error on, so a failed open leaves no descriptor
// behind.
std::uint32_t Abandon(int fd, int error) {
    ::close(fd);
    return static_cast<std::uint32_t>(error);
}

// Waits for a non-blocking connect to finish; 0 or the errno of the failure.
int FinishConnect(int fd) {
    pollfd pending{fd, POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&pending, 1, static_cast<int>(kTcpConnectTimeoutMs));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return errno;
    // poll returning 0 means the connect neither finished nor failed within kTcpConnectTimeoutMs.
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    // Writability alone does not say the connect succeeded; SO_ERROR holds 0 on success or the
    // errno of the refused or failed attempt.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

}  // namespace

TcpClientStream::~TcpClientStream() { Close(); }

std::uint32_t TcpClientStream::OpenDevice(const std::string& name) {
    const auto address = ParseTcpAddress(name);
    if (!address) return kErrorInvalidParameter;
    const int fd =
        ::socket(address->storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return static_cast<std::uint32_t>(errno);
    // A non-blocking connect normally reports EINPROGRESS; an immediate success skips the wait.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address->storage), address->length) != 0) {
        if (errno != EINPROGRESS) return Abandon(fd, errno);
        if (const int error = FinishConnect(fd); error != 0) return Abandon(fd, error);
    }
    // Commands are a few bytes each and wait for their answer: send them at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    loopback_ = address->loopback;
    Adopt(fd);
    return 0;
}

}  // namespace hydrel::platform
