#include "platform/socket_stream.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace hydrel::platform {
namespace {

// PurgeRx reads and drops queued bytes through a scratch buffer of this size.
constexpr std::size_t kDiscardChunk = 4096;

}  // namespace

long SocketStream::WriteSome(const void* buffer, std::size_t count) {
    for (;;) {
        // MSG_NOSIGNAL: a connection the peer dropped gives an error, not SIGPIPE.
        const ssize_t put = ::send(Descriptor(), buffer, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put >= 0) return static_cast<long>(put);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

bool SocketStream::PendingOutput(std::size_t* count) {
    // Bytes handed to the kernel are on their way; there is no line to drain.
    *count = 0;
    return true;
}

bool SocketStream::DiscardInput() {
    int queued = 0;
    if (::ioctl(Descriptor(), FIONREAD, &queued) != 0) return false;
    // Only what is queued now, so that a peer that keeps sending cannot hold us here.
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

bool SocketStream::SetBreakState(bool) {
    errno = ENOTSUP;
    return false;
}

int SocketStream::HangupError() const { return ECONNRESET; }

bool SocketStream::PeerGone() {
    char byte = 0;
    const ssize_t got = ::recv(Descriptor(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0) {
        errno = ECONNRESET;
        return true;
    }
    return false;
}

}  // namespace hydrel::platform
