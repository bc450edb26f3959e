#pragma once
// The simulated instrument on the device end of an in-process loopback pair: the fast,
// deterministic line for tests of the link. The device end shows the program's rate and
// breaks, as a serial line does.

#include <memory>

#include "platform/loopback_stream.h"
#include "sim/sim_transport.h"

namespace hydrel::sim {

class LoopbackTransport final : public SimTransport {
public:
    // Takes the device end and opens it.
    explicit LoopbackTransport(std::unique_ptr<platform::LoopbackEnd> device);
    ~LoopbackTransport() override;

    std::size_t Read(std::uint8_t* buffer, std::size_t maximum, int timeoutMs) override;
    bool Write(const std::uint8_t* data, std::size_t size) override;
    std::optional<std::uint32_t> ProgramBaud() const override;
    std::uint64_t BreaksReceived() const override;
    void Wake() override;

private:
    std::unique_ptr<platform::LoopbackEnd> device_;
};

}  // namespace hydrel::sim
