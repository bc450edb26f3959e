#include "link/dev_comm.h"

#include <chrono>
#include <thread>
#include <utility>

#include "link/link_errors.h"
#include "platform/comm_timeouts.h"

namespace hydrel::link {
namespace {

constexpr std::string_view kTextEnableCommEventFailed = "EnableCommEvent failed!";
constexpr std::string_view kTextThreadFailed = "Unable to start data acquisition thread!";

void RealSleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

CDevComm::CDevComm(std::unique_ptr<platform::ByteStream> port)
    : port_(std::move(port)), sleeper_(RealSleep) {
    SetBuffers(kDefaultBufferSize, kDefaultEventMode, kDefaultEventCharacter);
}

CDevComm::~CDevComm() {
    StopAcquisition();
    if (port_) port_->Close();
}

// --- Port -------------------------------------------------------------------------------------

void CDevComm::SetPort(std::unique_ptr<platform::ByteStream> port) {
    StopAcquisition();
    if (port_) port_->Close();
    port_ = std::move(port);
}

bool CDevComm::PortOpen() const { return port_ && port_->IsOpen(); }

std::uint32_t CDevComm::BaudRate() const { return port_ ? port_->GetLineSettings().baudRate : 0; }

bool CDevComm::ConfigurePort(std::uint32_t baud) {
    if (!port_ || baud < platform::kMinimumBaudRate) return false;
    const platform::LineSettings line = port_->GetLineSettings();
    return port_->Configure(baud, line.byteSize, line.parity, line.stopBits, line.flowControl,
                            port_->GetReadTimeouts().constant, port_->GetWriteTimeouts().constant);
}

// --- People -----------------------------------------------------------------------------------

void CDevComm::SetUserInterface(UserInterface* ui) { ui_ = ui ? ui : &silentUi_; }

// --- Errors -----------------------------------------------------------------------------------

void CDevComm::SetError(std::uint32_t code, std::string text) {
    errorCode_ = code;
    errorText_ = std::move(text);
}

void CDevComm::ClearError() {
    errorCode_ = 0;
    errorText_.clear();
}

void CDevComm::ShowError() {
    if (showErrors_ && !errorText_.empty()) ui_->MessageBox(errorText_, MessageButtons::kOk);
}

// --- Waiting ----------------------------------------------------------------------------------

void CDevComm::SetSleeper(std::function<void(std::uint32_t)> sleeper) {
    sleeper_ = sleeper ? std::move(sleeper) : RealSleep;
}

void CDevComm::SleepMs(std::uint32_t ms) const {
    if (ms > 0) sleeper_(ms);
}

// --- Acquisition thread ---------------------------------------------------------------------

void CDevComm::SetBuffers(std::uint32_t size, std::uint8_t eventMode, std::uint8_t eventCharacter) {
    eventMode_ = eventMode;
    eventCharacter_ = eventCharacter;
    stopWaitMs_ = kDefaultStopWaitMs;
    bufferSize_ = size;
    receiveBuffer_.assign(size + kBufferSlack, 0);
    parseBuffer_.assign(size + kBufferSlack, 0);
    transferBuffer_.assign(size + kBufferSlack, 0);
}

bool CDevComm::StartAcquisition() {
    if (running_.load()) return true;
    pauseRequest_ = false;
    lineLost_ = false;
    if (!port_ ||
        !port_->EnableCommEvent(eventMode_, platform::kStampByReader, &eventCharacter_, 1)) {
        errorText_ = kTextEnableCommEventFailed;
        running_ = false;
        if (port_) port_->DisableCommEvent();
        return false;
    }
    JoinThread();  // a thread that has ended on its own is still to be joined
    running_ = true;
    threadEnded_.Reset();
    try {
        thread_ = std::thread([this] {
            AcquisitionLoop();
            threadEnded_.Set();
        });
    } catch (const std::system_error&) {
        errorText_ = kTextThreadFailed;
        running_ = false;
        port_->DisableCommEvent();
        return false;
    }
    return true;
}

bool CDevComm::StopAcquisition() {
    running_ = false;
    pauseRequest_ = false;
    resumeEvent_.Set();
    // The loop's reads are poll-based waits that a wake-up ends: the thread ends within one
    // round, so it is always joined and never left reading a port that is about to close.
    if (thread_.joinable()) {
        while (!threadEnded_.WaitFor(std::chrono::milliseconds(kReaderWakeIntervalMs))) {
            if (port_) port_->InterruptReader();
        }
    }
    JoinThread();
    return true;
}

void CDevComm::JoinThread() {
    if (thread_.joinable()) thread_.join();
}

CDevComm::PauseOutcome CDevComm::PauseAcquisition() {
    if (!running_.load()) return PauseOutcome::kNotRunning;
    if (pauseRequest_.load()) return PauseOutcome::kAlreadyPaused;
    resumeEvent_.Reset();
    pauseRequest_ = true;
    pausedEvent_.Reset();
    // Waking the loop's read lets it see the request now rather than after its read time-out.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(stopWaitMs_ + kPauseExtraMs);
    while (!pausedEvent_.WaitFor(std::chrono::milliseconds(kReaderWakeIntervalMs))) {
        if (!running_.load()) return PauseOutcome::kPaused;  // the thread has ended meanwhile
        if (std::chrono::steady_clock::now() >= deadline) return PauseOutcome::kTimedOut;
        if (port_) port_->InterruptReader();
    }
    return PauseOutcome::kPaused;
}

void CDevComm::ResumeAcquisition(PauseOutcome outcome) {
    if (outcome != PauseOutcome::kPaused && outcome != PauseOutcome::kTimedOut) return;
    pauseRequest_ = false;
    resumeEvent_.Set();
}

bool CDevComm::ServePauseRequest() {
    if (!pauseRequest_.load()) return false;
    pausedEvent_.Set();
    resumeEvent_.WaitFor(std::chrono::milliseconds(kPausedPollMs));
    return true;
}

void CDevComm::AcquisitionLoop() {
    // The input was purged when the comm event was enabled, before the thread started: a
    // purge here would race with bytes that arrive once StartAcquisition has returned.
    while (running_.load()) {
        if (ServePauseRequest()) continue;
        std::size_t received = 0;
        const bool ok = port_->ReadWait(receiveBuffer_.data(), bufferSize_, stopWaitMs_, &received);
        if (!running_.load()) break;
        // A pause requested during the read: the block read is still processed below, and the
        // pause is served at the top of the next round, after the line is no longer read.
        if (!ok && LineGone()) {
            lineLost_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kLineLostRetryMs));
            continue;
        }
        if (!ok || received == 0) continue;
        lineLost_ = false;
        ProcessBlock(receiveBuffer_.data(), received, port_->ReceiveTime());
    }
    port_->DisableCommEvent();
}

bool CDevComm::LineGone() {
    // A read that timed out leaves a line that still answers; a hung-up one refuses even this.
    std::size_t queued = 0;
    return !port_->BytesQueued(&queued);
}

void CDevComm::ProcessBlock(const std::uint8_t*, std::size_t,
                            std::chrono::system_clock::time_point) {}

}  // namespace hydrel::link
