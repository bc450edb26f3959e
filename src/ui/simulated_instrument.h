#pragma once
// The port "Simulated instrument": the same simulated instrument that hydrel-sim runs, inside
// this program behind the byte-stream interface, so that every workflow can be tried without
// hardware. It starts when the port is first opened and runs until the program ends.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_stream.h"
#include "sim/instrument_options.h"

namespace hydrel::sim {
class InProcessInstrument;
}

namespace hydrel::ui {

inline constexpr std::string_view kSimulatedPortName = "Simulated instrument";

bool IsSimulatedPort(std::string_view portName);

class SimulatedInstrument {
public:
    SimulatedInstrument();
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    // What the instrument plays (on deck for its calibrations, for example); taken when the
    // port is first opened, ignored afterwards.
    void SetOptions(sim::InstrumentOptions options) { options_ = std::move(options); }
    // On deck: turns the instrument over (Z axis down or up) for the next rotation.
    void TurnOver(bool zDown);
    // The instrument's line speed now (0 before the port was first opened).
    std::uint32_t BaudRate() const;

    // A handle on the program's end of the line to the instrument, closed (open it under any
    // name). Every handle reaches the same line and the same instrument; the link uses one at
    // a time.
    std::unique_ptr<platform::ByteStream> TakePort();
    // The line goes dead as a pulled cable or an unplugged adapter does: every handle fails
    // from now on (for trying the program's handling of a lost port).
    void DropLine();
    // The commands the instrument received, oldest first (none before the port was opened).
    std::vector<std::string> ReceivedCommands() const;

private:
    sim::InstrumentOptions options_;
    std::unique_ptr<sim::InProcessInstrument> instrument_;
    std::shared_ptr<platform::ByteStream> line_;
    std::shared_ptr<std::atomic<bool>> dropped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace hydrel::ui
