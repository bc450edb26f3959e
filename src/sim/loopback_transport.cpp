/*
 * Adapts the device end of an in-process loopback pair to the simulator's transport interface. The
 * constructor opens the end and sets its write timeout and any-character event, and the destructor
 * closes it. Reads, writes, the program's baud rate, the break count and waking all pass straight
 * to the device end.
 */
#include "sim/loopback_transport.h"

namespace hydrel::sim {
namespace {

// Writes to a program that reads slowly wait this long before the bytes count as lost.
constexpr std::uint32_t kWriteConstantMs = 5000;

}  // namespace

LoopbackTransport::LoopbackTransport(std::unique_ptr<platform::LoopbackEnd> device)
    : device_(std::move(device)) {
    device_->Open("simulated instrument");
    device_->SetWriteTimeouts(0, kWriteConstantMs);
    device_->EnableCommEvent(platform::kEventAnyCharacter, platform::kStampNever, nullptr, 0);
}

LoopbackTransport::~LoopbackTransport() { device_->Close(); }

std::size_t LoopbackTransport::Read(std::uint8_t* buffer, std::size_t maximum, int timeoutMs) {
    std::size_t n = 0;
    // A negative timeout is clamped to 0 before the unsigned conversion, and a failed wait reports
    // zero bytes, the same as no data.
    if (!device_->ReadWait(buffer, maximum, static_cast<std::uint32_t>(std::max(timeoutMs, 0)),
                           &n)) {
        return 0;
    }
    return n;
}

bool LoopbackTransport::Write(const std::uint8_t* data, std::size_t size) {
    std::size_t written = 0;
    // A partial write counts as a failure.
    return device_->Write(data, size, &written) && written == size;
}

std::optional<std::uint32_t> LoopbackTransport::ProgramBaud() const {
    if (!device_->PeerOpen()) return std::nullopt;
    return device_->PeerLineSettings().baudRate;
}

std::uint64_t LoopbackTransport::BreaksReceived() const { return device_->BreaksReceived(); }

void LoopbackTransport::Wake() { device_->InterruptReader(); }

}  // namespace hydrel::sim
