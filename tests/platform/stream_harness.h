#pragma once
// One byte stream under test, opened, with the other end of its line in the test's hand: a
// loopback pair, a pseudo-terminal with the test holding the master, or a TCP connection to
// a listening socket of the test. The same contract tests run against each.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_stream.h"

namespace hydrel::platform::testing {

class StreamHarness {
public:
    virtual ~StreamHarness() = default;
    virtual ByteStream& Stream() = 0;
    // Sends bytes from the far end towards the stream.
    virtual void PeerWrite(const std::string& bytes) = 0;
    // Collects up to `count` bytes that reached the far end, waiting up to `timeoutMs`.
    virtual std::string PeerRead(std::size_t count, int timeoutMs) = 0;
    // Ends the far end's connection (hang-up); a no-op where the line has no such thing.
    virtual void PeerHangUp() = 0;
    virtual bool HangUpIsAnError() const = 0;
    // Empty when the harness could set up its line; else what went wrong.
    const std::string& SetupError() const { return setupError_; }

protected:
    std::string setupError_;
};

enum class Transport { kLoopback, kPseudoTerminal, kTcp };

std::unique_ptr<StreamHarness> MakeHarness(Transport transport);
const char* TransportName(Transport transport);

// Blocks until the stream reports at least `count` queued bytes or a second has passed.
bool WaitForQueued(ByteStream& stream, std::size_t count);

}  // namespace hydrel::platform::testing
