#include "sim/pty_transport.h"

// termios2 gives the numeric line rate, including the free rates of the USB adapters; it
// comes from the kernel's headers, which do not mix with <termios.h>.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hydrel::sim {
namespace {

// Writes to a program that does not read wait this long before the bytes count as lost.
constexpr int kWriteWaitMs = 1000;

// Raw mode on the slave until the program sets its own: no echo, no line editing, 8 bits.
void MakeRaw(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return;
    t.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    ioctl(fd, TCSETS2, &t);
}

}  // namespace

PtyTransport::PtyTransport() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        error_ = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        if (master_ >= 0) close(master_);
        master_ = -1;
        return;
    }
    path_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) MakeRaw(slave_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
}

PtyTransport::~PtyTransport() {
    for (int fd : {master_, slave_, wakePipe_[0], wakePipe_[1]})
        if (fd >= 0) close(fd);
}

std::size_t PtyTransport::Read(std::uint8_t* buffer, std::size_t maximum, int timeoutMs) {
    if (master_ < 0) return 0;
    pollfd fds[2] = {{master_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    const int ready = poll(fds, wakePipe_[0] >= 0 ? 2 : 1, timeoutMs);
    if (ready <= 0) return 0;
    if (fds[1].revents & POLLIN) {
        char drain[64];
        while (read(wakePipe_[0], drain, sizeof drain) > 0) {
        }
    }
    if (!(fds[0].revents & POLLIN)) return 0;
    const ssize_t n = read(master_, buffer, maximum);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool PtyTransport::Write(const std::uint8_t* data, std::size_t size) {
    if (master_ < 0) return false;
    while (size > 0) {
        const ssize_t n = write(master_, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        // The program is not reading: wait for room, then give up on these bytes.
        pollfd fd{master_, POLLOUT, 0};
        if (poll(&fd, 1, kWriteWaitMs) <= 0) return false;
    }
    return true;
}

std::optional<std::uint32_t> PtyTransport::ProgramBaud() const {
    // On the master, the terminal ioctls reach the slave's settings.
    struct termios2 t {};
    if (master_ < 0 || ioctl(master_, TCGETS2, &t) != 0 || t.c_ospeed == 0) return std::nullopt;
    return t.c_ospeed;
}

void PtyTransport::Wake() {
    if (wakePipe_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(wakePipe_[1], &byte, 1);
    }
}

}  // namespace hydrel::sim
