/*
 * Listens for one incoming connection and accepts it as the stream's line. Listen and OpenDevice
 * both start listening through StartListening, which keeps an existing listener when the name is
 * unchanged, so a port taken by Listen (a free port from 0 included) carries over into Open.
 * OpenDevice then waits up to acceptTimeoutMs_ for a peer, accepts it, closes the listener and
 * adopts the connected descriptor. listenFd_, listeningName_ and listeningPort_ change together,
 * only in StartListening and StopListening.
 */
#include "platform/tcp_server_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/tcp_address.h"

namespace hydrel::platform {
namespace {

// One connection is taken; a short backlog is enough.
constexpr int kBacklog = 1;
constexpr std::uint32_t kLoopbackNet = 0x7F000000u;
constexpr std::uint32_t kLoopbackMask = 0xFF000000u;

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "port" alone listens on the loopback address; port 0 (a free port) is allowed here.
std::optional<TcpAddress> ParseListenAddress(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    const std::string host = colon == std::string::npos ? "127.0.0.1" : name.substr(0, colon);
    const std::string port = colon == std::string::npos ? name : name.substr(colon + 1);
    // Port 0 makes bind pick a free port; BoundPort then reads back the one the kernel chose.
    if (port == "0") {
        // ParseTcpAddress refuses port 0; parse with a stand-in and clear it.
        auto address = ParseTcpAddress(host + ":1");
        if (!address) return std::nullopt;
        if (address->storage.ss_family == AF_INET6)
            reinterpret_cast<sockaddr_in6*>(&address->storage)->sin6_port = 0;
        else
            reinterpret_cast<sockaddr_in*>(&address->storage)->sin_port = 0;
        return address;
    }
    if (!AllDigits(port)) return std::nullopt;
    return ParseTcpAddress(host + ":" + port);
}

// The bound port in host order, or 0 when getsockname fails.
std::uint16_t BoundPort(int fd) {
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
    if (bound.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
}

bool IsLoopback(const sockaddr_storage& peer) {
    if (peer.ss_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr);
    const std::uint32_t v4 = ntohl(reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr.s_addr);
    return (v4 & kLoopbackMask) == kLoopbackNet;
}

}  // namespace

// Close runs first, so the connected socket goes before any listener left from a Listen without
// Open.
TcpServerStream::~TcpServerStream() {
    Close();
    StopListening();
}

bool TcpServerStream::Listen(const std::string& name) {
    // Listening while a connection is open is refused with kErrorInvalidHandle.
    if (IsOpen()) return Fail(kErrorInvalidHandle);
    const std::uint32_t error = StartListening(name);
    return error == 0 ? Succeed() : Fail(error);
}

std::uint32_t TcpServerStream::StartListening(const std::string& name) {
    // A second call with the same name keeps the listener and its port; a different name replaces
    // it.
    if (listenFd_ >= 0 && name == listeningName_) return 0;
    StopListening();
    const auto address = ParseListenAddress(name);
    if (!address) return kErrorInvalidParameter;
    const int fd =
        ::socket(address->storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return static_cast<std::uint32_t>(errno);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address->storage), address->length) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(fd);
        return static_cast<std::uint32_t>(error);
    }
    listenFd_ = fd;
    listeningName_ = name;
    listeningPort_ = BoundPort(fd);
    return 0;
}

void TcpServerStream::StopListening() {
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    listeningName_.clear();
    listeningPort_ = 0;
}

std::uint32_t TcpServerStream::OpenDevice(const std::string& name) {
    if (const std::uint32_t error = StartListening(name); error != 0) return error;
    pollfd waiting{listenFd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&waiting, 1, static_cast<int>(acceptTimeoutMs_));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return static_cast<std::uint32_t>(errno);
    // On a time-out the listener stays open, so a later Open with the same name waits on the same
    // port.
    if (ready == 0) return ETIMEDOUT;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return static_cast<std::uint32_t>(errno);
    // One peer only: nobody else can connect while this connection is open.
    StopListening();
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    peerLoopback_ = IsLoopback(peer);
    Adopt(fd);
    return 0;
}

// The peer flag is cleared before the descriptor closes, so PeerIsLoopback reads false once the
// stream is closed.
bool TcpServerStream::CloseDevice() {
    peerLoopback_ = false;
    return SocketStream::CloseDevice();
}

}  // namespace hydrel::platform
