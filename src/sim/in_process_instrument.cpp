/*
 * Wires a simulated instrument to a fresh loopback pair. Commands are logged into log_, and the
 * device end goes to the runner thread. The host end waits until TakeHostEnd hands it out.
 */
#include "sim/in_process_instrument.h"

namespace hydrel::sim {

InProcessInstrument::InProcessInstrument(InstrumentOptions options, FaultPlan faults,
                                         RunnerOptions runner)
    : instrument_(clock_, std::move(options), std::move(faults)) {
    instrument_.SetCommandLog(&log_);
    platform::LoopbackEnds ends = platform::MakeLoopbackPair();
    host_ = std::move(ends.host);
    transport_ = std::make_unique<LoopbackTransport>(std::move(ends.device));
    runner_ = std::make_unique<SimRunner>(instrument_, *transport_, runner);
    runner_->Start();
}

InProcessInstrument::~InProcessInstrument() { runner_->Stop(); }

}  // namespace hydrel::sim
