#include "platform/fd_stream.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace hydrel::platform {
namespace {

constexpr short kTrouble = POLLHUP | POLLERR | POLLNVAL;

void DrainEventFd(int fd) {
    std::uint64_t value = 0;
    while (::read(fd, &value, sizeof value) > 0) {
    }
}

}  // namespace

FdStream::FdStream() {
    readWakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (readWakeFd_ >= 0) writeWakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (writeWakeFd_ < 0) SetConstructionError(static_cast<std::uint32_t>(errno));
}

FdStream::~FdStream() {
    if (fd_ >= 0) ::close(fd_);
    if (readWakeFd_ >= 0) ::close(readWakeFd_);
    if (writeWakeFd_ >= 0) ::close(writeWakeFd_);
}

bool FdStream::CloseDevice() {
    const int fd = fd_;
    fd_ = -1;
    // The descriptor is released even when close() reports an error; it must not be retried.
    return ::close(fd) == 0 || errno == EINTR;
}

long FdStream::ReadSome(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, count);
        if (got > 0) return static_cast<long>(got);
        if (got == 0) return ZeroRead();
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

long FdStream::ZeroRead() {
    errno = HangupError();
    return -1;
}

bool FdStream::HungUp() {
    pollfd probe{fd_, POLLIN, 0};
    if (::poll(&probe, 1, 0) <= 0 || (probe.revents & kTrouble) == 0) return false;
    errno = HangupError();
    return true;
}

long FdStream::WriteSome(const void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t put = ::write(fd_, buffer, count);
        if (put >= 0) return static_cast<long>(put);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

TimedStream::WaitResult FdStream::WaitReadable(const Deadline& deadline, const WakeTicket& ticket) {
    return WaitFor(POLLIN, readWakeFd_, deadline, ticket);
}

TimedStream::WaitResult FdStream::WaitWritable(const Deadline& deadline, const WakeTicket& ticket) {
    return WaitFor(POLLOUT, writeWakeFd_, deadline, ticket);
}

TimedStream::WaitResult FdStream::WaitFor(short events, int wakeFd, const Deadline& deadline,
                                          const WakeTicket& ticket) {
    for (;;) {
        if (ticket.Fired()) return WaitResult::kWoken;
        pollfd fds[2] = {{fd_, events, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, deadline.PollTimeoutMs());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return WaitResult::kFailed;
        }
        if ((fds[0].revents & events) != 0) return WaitResult::kReady;
        if ((fds[0].revents & kTrouble) != 0) {
            errno = HangupError();
            return WaitResult::kFailed;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            // A wake-up meant for a wait that has ended already is stale: drop it and go on.
            DrainEventFd(wakeFd);
            if (ticket.Fired()) return WaitResult::kWoken;
        }
        if (deadline.Passed()) return WaitResult::kTimedOut;
    }
}

bool FdStream::QueuedInput(std::size_t* count) {
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) != 0) return false;
    *count = queued > 0 ? static_cast<std::size_t>(queued) : 0;
    if (*count > 0) return true;
    // Nothing queued: make sure the line has not hung up, so that a reader that only asks
    // for queued bytes learns of a lost connection instead of polling it for ever.
    pollfd probe{fd_, POLLIN, 0};
    if (::poll(&probe, 1, 0) <= 0) return true;
    if ((probe.revents & kTrouble) != 0) {
        errno = HangupError();
        return false;
    }
    return (probe.revents & POLLIN) == 0 || !PeerGone();
}

void FdStream::SignalWake() {
    const std::uint64_t one = 1;
    // Both waits look at their own tickets, so one signal on each is enough.
    [[maybe_unused]] ssize_t ignored = ::write(readWakeFd_, &one, sizeof one);
    ignored = ::write(writeWakeFd_, &one, sizeof one);
}

}  // namespace hydrel::platform
