/*
 * Runs one in-process simulated instrument and hands out port handles onto its single host-side
 * line. The first TakePort creates the instrument and the line with the options set by then. Every
 * later handle wraps that same shared line and the same shared drop flag. Each handle forwards its
 * ByteStream calls to the line, except that Open, Read, Write, ReadWait and BytesQueued fail once
 * DropLine has set the flag, which nothing here clears. TurnOver, BaudRate and ReceivedCommands
 * reach the instrument once it exists; before that they use the stored options, 0 or an empty
 * list.
 */
#include "ui/simulated_instrument.h"

#include "sim/in_process_instrument.h"

namespace hydrel::ui {
namespace {

// A handle on the instrument's one line. The link replaces its port at every connection; each
// handle reaches the same line, so the instrument (its clock, its recorder, its deployment)
// stays the same from one connection to the next.
class LineHandle final : public platform::ByteStream {
public:
    // Both pointers are shared with SimulatedInstrument, so each handle holds its own share of the
    // line and sees a DropLine made after it was taken.
    LineHandle(std::shared_ptr<platform::ByteStream> line,
               std::shared_ptr<const std::atomic<bool>> dropped)
        : line_(std::move(line)), dropped_(std::move(dropped)) {}

    // Once dropped, Open fails without reaching the line.
    bool Open(const std::string& name) override { return !Dropped() && line_->Open(name); }
    // Close, the purges and the other control calls still reach the line after a drop; only Open,
    // data transfer and BytesQueued are cut off.
    bool Close() override { return line_->Close(); }
    bool IsOpen() const override { return line_->IsOpen(); }
    std::string PortName() const override { return line_->PortName(); }
    bool Configure(std::uint32_t baudRate, std::uint8_t byteSize, std::uint8_t parity,
                   std::uint8_t stopBits, std::uint8_t flowControl, std::uint32_t readConstantMs,
                   std::uint32_t writeConstantMs) override {
        return line_->Configure(baudRate, byteSize, parity, stopBits, flowControl, readConstantMs,
                                writeConstantMs);
    }
    platform::LineSettings GetLineSettings() const override { return line_->GetLineSettings(); }
    bool SetReadTimeouts(std::uint32_t intervalMs, std::uint32_t multiplierMs,
                         std::uint32_t constantMs) override {
        return line_->SetReadTimeouts(intervalMs, multiplierMs, constantMs);
    }
    bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) override {
        return line_->SetWriteTimeouts(multiplierMs, constantMs);
    }
    platform::ReadTimeouts GetReadTimeouts() const override { return line_->GetReadTimeouts(); }
    platform::WriteTimeouts GetWriteTimeouts() const override { return line_->GetWriteTimeouts(); }
    bool Read(void* buffer, std::size_t count, std::size_t* bytesRead) override {
        return !Dropped() && line_->Read(buffer, count, bytesRead);
    }
    bool Write(const void* buffer, std::size_t count, std::size_t* bytesWritten) override {
        return !Dropped() && line_->Write(buffer, count, bytesWritten);
    }
    bool ReadWait(void* buffer, std::size_t maximum, std::uint32_t timeoutMs,
                  std::size_t* bytesRead) override {
        // bytesRead is zeroed before the drop check, so a refused call leaves 0 in it rather than
        // an earlier count.
        if (bytesRead != nullptr) *bytesRead = 0;
        return !Dropped() && line_->ReadWait(buffer, maximum, timeoutMs, bytesRead);
    }
    std::string ReadText() override { return line_->ReadText(); }
    // A dead line refuses even the question of what it holds, as a vanished device does.
    bool BytesQueued(std::size_t* count) override {
        return !Dropped() && line_->BytesQueued(count);
    }
    bool PurgeRx() override { return line_->PurgeRx(); }
    bool PurgeTx() override { return line_->PurgeTx(); }
    void Drain(std::uint32_t maximumMs) override { line_->Drain(maximumMs); }
    bool WaitUntilSent(std::uint32_t timeoutMs) override { return line_->WaitUntilSent(timeoutMs); }
    bool SupportsBreak() const override { return line_->SupportsBreak(); }
    bool SetBreak(bool on) override { return line_->SetBreak(on); }
    bool SendBreak(std::uint32_t durationMs) override { return line_->SendBreak(durationMs); }
    bool SetDtr(bool on) override { return line_->SetDtr(on); }
    bool SetRts(bool on) override { return line_->SetRts(on); }
    bool SetLatencyTimer(int latencyMs) override { return line_->SetLatencyTimer(latencyMs); }
    platform::LatencyResult LatencyTimerResult() const override {
        return line_->LatencyTimerResult();
    }
    bool SetRtsControl(bool on) override { return line_->SetRtsControl(on); }
    bool RtsControl() const override { return line_->RtsControl(); }
    bool EnableCommEvent(std::uint8_t eventMode, std::uint8_t stampMode,
                         const std::uint8_t* characters, std::size_t count) override {
        return line_->EnableCommEvent(eventMode, stampMode, characters, count);
    }
    bool DisableCommEvent() override { return line_->DisableCommEvent(); }
    bool CommEventEnabled() const override { return line_->CommEventEnabled(); }
    void InterruptReader() override { line_->InterruptReader(); }
    std::chrono::system_clock::time_point ReceiveTime() const override {
        return line_->ReceiveTime();
    }
    std::uint32_t LastError() const override { return line_->LastError(); }

private:
    // Read on every gated call, so a drop takes effect on the next such call of every handle.
    bool Dropped() const { return dropped_->load(); }

    std::shared_ptr<platform::ByteStream> line_;
    std::shared_ptr<const std::atomic<bool>> dropped_;
};

}  // namespace

// An exact, case-sensitive comparison with kSimulatedPortName.
bool IsSimulatedPort(std::string_view portName) { return portName == kSimulatedPortName; }

SimulatedInstrument::SimulatedInstrument() = default;
SimulatedInstrument::~SimulatedInstrument() = default;

std::unique_ptr<platform::ByteStream> SimulatedInstrument::TakePort() {
    // options_ is read only here, so SetOptions after the first TakePort does not reach the
    // running instrument.
    if (!instrument_) {
        instrument_ = std::make_unique<sim::InProcessInstrument>(options_);
        // TakeHostEnd is called once, and line_ keeps that end for all later handles.
        line_ = instrument_->TakeHostEnd();
    }
    // Each call returns a new handle, and earlier handles go on reaching the same line.
    return std::make_unique<LineHandle>(line_, dropped_);
}

void SimulatedInstrument::TurnOver(bool zDown) {
    // Also writes the option, so a turn made before the first TakePort is in the options the
    // instrument starts with. When bench is null, only a running instrument is turned.
    if (options_.bench) options_.bench->magnetometer.zDown = zDown;
    if (instrument_) instrument_->With([zDown](sim::Instrument& i) { i.TurnOver(zDown); });
}

std::uint32_t SimulatedInstrument::BaudRate() const {
    if (!instrument_) return 0;
    // 0 before the first TakePort; after that, the instrument itself is asked.
    return instrument_->With([](sim::Instrument& i) { return i.BaudRate(); });
}

// The flag is never reset here, so a drop also holds for handles taken later.
void SimulatedInstrument::DropLine() { dropped_->store(true); }

std::vector<std::string> SimulatedInstrument::ReceivedCommands() const {
    // An empty list until the first TakePort has created the instrument.
    return instrument_ ? instrument_->Log().Commands() : std::vector<std::string>{};
}

}  // namespace hydrel::ui
