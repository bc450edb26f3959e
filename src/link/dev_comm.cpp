#include "link/dev_comm.h"

#include <chrono>
#include <thread>
#include <utility>

#include "link/link_errors.h"
#include "platform/comm_timeouts.h"

namespace hydrel::link {
namespace {

void RealSleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

CDevComm::CDevComm(std::unique_ptr<platform::ByteStream> port)
    : port_(std::move(port)), sleeper_(RealSleep) {
    SetBuffers(kDefaultBufferSize, kDefaultEventMode, kDefaultEventCharacter);
}

CDevComm::~CDevComm() {
    if (port_) port_->Close();
}

// --- Port -------------------------------------------------------------------------------------

void CDevComm::SetPort(std::unique_ptr<platform::ByteStream> port) {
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

// --- Acquisition thread -----------------------------------------------------------------------

void CDevComm::SetBuffers(std::uint32_t size, std::uint8_t eventMode, std::uint8_t eventCharacter) {
    eventMode_ = eventMode;
    eventCharacter_ = eventCharacter;
    bufferSize_ = size;
    transferBuffer_.assign(size + kBufferSlack, 0);
}

}  // namespace hydrel::link
