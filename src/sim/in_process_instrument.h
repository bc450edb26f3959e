#pragma once
// A simulated instrument running in a thread of the test process, on the device end of a
// loopback pair. The link under test takes the other end and talks to it as to a serial port:
// same time-outs, same breaks, same rates, no device and no pseudo-terminal needed.
//
//   InProcessInstrument sim;
//   auto port = sim.TakeHostEnd();   // a platform::ByteStream for the link
//   ... run the link ...
//   EXPECT_EQ(sim.Log().Commands(), ...);

#include <memory>

#include "platform/loopback_stream.h"
#include "sim/command_log.h"
#include "sim/instrument.h"
#include "sim/loopback_transport.h"
#include "sim/sim_clock.h"
#include "sim/sim_runner.h"

namespace hydrel::sim {

class InProcessInstrument {
public:
    explicit InProcessInstrument(InstrumentOptions options = {}, FaultPlan faults = {},
                                 RunnerOptions runner = {});
    ~InProcessInstrument();
    InProcessInstrument(const InProcessInstrument&) = delete;
    InProcessInstrument& operator=(const InProcessInstrument&) = delete;

    // The program's end of the line, closed; open it under any name. Only the first call gets
    // it.
    std::unique_ptr<platform::LoopbackEnd> TakeHostEnd() { return std::move(host_); }

    // Calls `f` with the instrument while its thread keeps its hands off it.
    template <typename F>
    auto With(F&& f) {
        return runner_->With(std::forward<F>(f));
    }
    CommandLog& Log() { return log_; }

private:
    SteadyClock clock_;
    CommandLog log_;
    Instrument instrument_;
    std::unique_ptr<platform::LoopbackEnd> host_;
    std::unique_ptr<LoopbackTransport> transport_;
    std::unique_ptr<SimRunner> runner_;
};

}  // namespace hydrel::sim
