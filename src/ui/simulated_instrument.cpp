#include "ui/simulated_instrument.h"

#include "sim/in_process_instrument.h"

namespace hydrel::ui {

bool IsSimulatedPort(std::string_view portName) { return portName == kSimulatedPortName; }

SimulatedInstrument::SimulatedInstrument() = default;
SimulatedInstrument::~SimulatedInstrument() = default;

std::unique_ptr<platform::ByteStream> SimulatedInstrument::TakePort() {
    if (!instrument_) instrument_ = std::make_unique<sim::InProcessInstrument>();
    return instrument_->TakeHostEnd();
}

}  // namespace hydrel::ui
