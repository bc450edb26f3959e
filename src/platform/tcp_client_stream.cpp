#include "platform/tcp_client_stream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/tcp_address.h"

namespace hydrel::platform {
namespace {

// PurgeRx reads and drops queued bytes through a scratch buffer of this size.
constexpr std::size_t kDiscardChunk = 4096;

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
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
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

long TcpClientStream::WriteSome(const void* buffer, std::size_t count) {
    for (;;) {
        // MSG_NOSIGNAL: a connection the server dropped gives an error, not SIGPIPE.
        const ssize_t put = ::send(Descriptor(), buffer, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put >= 0) return static_cast<long>(put);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

bool TcpClientStream::PendingOutput(std::size_t* count) {
    // Bytes handed to the kernel are on their way; the server end has no line to drain.
    *count = 0;
    return true;
}

bool TcpClientStream::DiscardInput() {
    int queued = 0;
    if (::ioctl(Descriptor(), FIONREAD, &queued) != 0) return false;
    // Only what is queued now, so that a server that keeps sending cannot hold us here.
    std::array<char, kDiscardChunk> scratch{};
    while (queued > 0) {
        const std::size_t chunk =
            std::min<std::size_t>(static_cast<std::size_t>(queued), scratch.size());
        const ssize_t got = ::recv(Descriptor(), scratch.data(), chunk, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        queued -= static_cast<int>(got);
    }
    return true;
}

bool TcpClientStream::SetBreakState(bool) {
    errno = ENOTSUP;
    return false;
}

int TcpClientStream::HangupError() const { return ECONNRESET; }

bool TcpClientStream::PeerGone() {
    char byte = 0;
    const ssize_t got = ::recv(Descriptor(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0) {
        errno = ECONNRESET;
        return true;
    }
    return false;
}

}  // namespace hydrel::platform
