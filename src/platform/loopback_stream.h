#pragma once
// Two byte streams joined like the two ends of a serial cable, inside one process: what one
// end writes the other reads. A simulated instrument sits on one end and the link on the
// other, so the whole protocol runs in tests without a device and without real time. Each end
// keeps the time-out arithmetic of a serial port, and sees what the other end does to the
// line (rate, DTR, RTS, break), as an instrument would.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/timed_stream.h"

namespace hydrel::platform {

// Bytes one end holds unread before the writer must wait, like a driver's receive queue.
inline constexpr std::size_t kLoopbackCapacity = 65536;

struct LoopbackLine;
struct LoopbackEnds;

// Makes two connected ends; either may be handed to its own owner. Both start closed.
LoopbackEnds MakeLoopbackPair(std::size_t capacity = kLoopbackCapacity);

class LoopbackEnd final : public TimedStream {
public:
    ~LoopbackEnd() override;

    // The line settings the other end has put into force (its rate decides whether an
    // instrument on this end would understand it).
    LineSettings PeerLineSettings() const;
    bool PeerOpen() const;
    bool PeerDtr() const;
    bool PeerRts() const;
    // True while the other end holds the line in the break state.
    bool BreakActive() const;
    // Breaks the other end has begun so far. A break also ends a ReadWait of this end.
    std::uint64_t BreaksReceived() const;

protected:
    std::uint32_t OpenDevice(const std::string& name) override;
    bool CloseDevice() override;
    bool DeviceOpen() const override;
    bool ApplyLineSettings(const LineSettings& settings) override;
    long ReadSome(void* buffer, std::size_t count) override;
    long WriteSome(const void* buffer, std::size_t count) override;
    WaitResult WaitReadable(const Deadline& deadline, const WakeTicket& ticket) override;
    WaitResult WaitWritable(const Deadline& deadline, const WakeTicket& ticket) override;
    bool QueuedInput(std::size_t* count) override;
    bool PendingOutput(std::size_t* count) override;
    bool DiscardInput() override;
    bool DiscardOutput() override { return true; }
    bool DeviceSupportsBreak() const override { return true; }
    bool SetBreakState(bool on) override;
    bool SetModemLine(ModemLine line, bool on) override;
    void SignalWake() override;

private:
    friend LoopbackEnds MakeLoopbackPair(std::size_t capacity);
    LoopbackEnd(std::shared_ptr<LoopbackLine> line, int side);

    std::shared_ptr<LoopbackLine> line_;
    int side_;
};

struct LoopbackEnds {
    std::unique_ptr<LoopbackEnd> host;    // the computer's side
    std::unique_ptr<LoopbackEnd> device;  // the instrument's side
};

}  // namespace hydrel::platform
