#pragma once
// The instrument's end of a line: whatever carries the bytes between the simulated instrument
// and the program (an in-process pair, a pseudo-terminal, a TCP connection), and what the
// instrument can observe of the program's end of it.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hydrel::sim {

class SimTransport {
public:
    virtual ~SimTransport() = default;

    // Waits up to `timeoutMs` for bytes from the program and returns how many were read (0 on
    // time-out, or when a break or Wake ended the wait).
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t maximum, int timeoutMs) = 0;
    // Sends all bytes to the program (dropped when nobody listens); false on a line failure.
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
    // The line speed the program's end is set to, where the transport can see it.
    virtual std::optional<std::uint32_t> ProgramBaud() const = 0;
    // Hardware breaks the program has begun so far (0 where breaks cannot be carried).
    virtual std::uint64_t BreaksReceived() const = 0;
    // Ends a Read waiting in another thread.
    virtual void Wake() = 0;
};

}  // namespace hydrel::sim
