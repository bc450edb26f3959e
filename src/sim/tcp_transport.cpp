/*
 * Serves the simulated instrument to one program at a time over a TCP connection on the loopback
 * interface. The constructor opens a listening socket; on failure it records a message in error_
 * and leaves listener_ at -1, which makes every Read return 0. Read polls the connected client, or
 * the listener while nobody is connected, together with a wake pipe. A Read that finds a pending
 * connection accepts it and returns 0 bytes, so the program's data arrives on later Reads. Write
 * waits for room on the socket and drops the client on any failure, and Wake writes one byte to
 * the pipe so a Read blocked in another thread returns.
 */
#include "sim/tcp_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hydrel::sim {
namespace {

// Writes to a program that does not read wait this long before the connection is dropped.
constexpr int kWriteWaitMs = 5000;

}  // namespace

TcpTransport::TcpTransport(std::uint16_t port) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error_ = std::string("cannot make a socket: ") + std::strerror(errno);
        return;
    }
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // getsockname rewrites address with the bound address, so with port 0 the port the system
    // chose is read back into port_.
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error_ = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    // Without a wake pipe both ends stay -1: Read then polls only the line, Wake does nothing, and
    // a waiting Read ends only at its time-out.
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
}

TcpTransport::~TcpTransport() {
    for (int fd : {client_, listener_, wakePipe_[0], wakePipe_[1]})
        if (fd >= 0) close(fd);
}

void TcpTransport::Drop() {
    if (client_ >= 0) close(client_);
    client_ = -1;
}

std::size_t TcpTransport::Read(std::uint8_t* buffer, std::size_t maximum, int timeoutMs) {
    if (listener_ < 0) return 0;
    // While a program is connected, a second one waits in the backlog.
    pollfd fds[2] = {{client_ >= 0 ? client_ : listener_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    const int ready = poll(fds, wakePipe_[0] >= 0 ? 2 : 1, timeoutMs);
    if (ready <= 0) return 0;
    // Every wake byte is drained so the next poll does not return at once; the pipe is
    // non-blocking, so this loop ends once it is empty.
    if (fds[1].revents & POLLIN) {
        char drain[64];
        while (read(wakePipe_[0], drain, sizeof drain) > 0) {
        }
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    // A readable listener means a program is connecting; it is taken and this call returns 0.
    // TCP_NODELAY makes short answers go out at once instead of being held back to be joined with
    // later ones.
    if (client_ < 0) {
        client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client_ >= 0) {
            const int yes = 1;
            setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        }
        return 0;
    }
    const ssize_t n = recv(client_, buffer, maximum, 0);
    if (n <= 0) {
        // Zero from recv means the program closed its end; other errors except EINTR and EAGAIN
        // also drop it, so the next Read polls the listener for a new program.
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) Drop();
        return 0;
    }
    return static_cast<std::size_t>(n);
}

bool TcpTransport::Write(const std::uint8_t* data, std::size_t size) {
    // Nobody connected: the bytes leave into the void, as on an unplugged line.
    if (client_ < 0) return true;
    while (size > 0) {
        pollfd fd{client_, POLLOUT, 0};
        // Each wait for room lasts at most kWriteWaitMs; a program that stops reading for that
        // long loses its connection, and Write returns false.
        if (poll(&fd, 1, kWriteWaitMs) <= 0) {
            Drop();
            return false;
        }
        const ssize_t n = send(client_, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Drop();
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void TcpTransport::Wake() {
    if (wakePipe_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(wakePipe_[1], &byte, 1);
    }
}

}  // namespace hydrel::sim
