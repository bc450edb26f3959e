#pragma once
// The primitives shared by the transports that are file descriptors (serial ports and TCP
// sockets): non-blocking transfers, waits in poll() that another thread can end through an
// eventfd, and the queued-byte count.

#include <cstddef>

#include "platform/timed_stream.h"

namespace hydrel::platform {

class FdStream : public TimedStream {
protected:
    FdStream();
    ~FdStream() override;

    int Descriptor() const { return fd_; }
    // Takes ownership of an open descriptor (set non-blocking by the caller).
    void Adopt(int fd) { fd_ = fd; }

    bool CloseDevice() override;
    bool DeviceOpen() const override { return fd_ >= 0; }
    long ReadSome(void* buffer, std::size_t count) override;
    long WriteSome(const void* buffer, std::size_t count) override;
    WaitResult WaitReadable(const Deadline& deadline, const WakeTicket& ticket) override;
    WaitResult WaitWritable(const Deadline& deadline, const WakeTicket& ticket) override;
    bool QueuedInput(std::size_t* count) override;
    void SignalWake() override;

    // The error a hung-up line or a closed connection reports.
    virtual int HangupError() const = 0;
    // read() returned 0: for a connection that is its end (-1, errno set); a terminal set to
    // return at once also returns 0 when it merely has nothing, so it looks closer.
    virtual long ZeroRead();
    // True (errno set) when poll() says the line has hung up.
    bool HungUp();
    // Called when the descriptor reads as readable but holds no bytes: true (errno set) when
    // that means the peer has gone.
    virtual bool PeerGone() { return false; }

private:
    WaitResult WaitFor(short events, int wakeFd, const Deadline& deadline,
                       const WakeTicket& ticket);

    int fd_ = -1;
    int readWakeFd_ = -1;   // eventfd that ends a read wait
    int writeWakeFd_ = -1;  // eventfd that ends a write wait
};

}  // namespace hydrel::platform
