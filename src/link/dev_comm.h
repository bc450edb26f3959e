#pragma once
// The device communication base of every instrument link: the port it talks through, the
// people and the main window it reports to, its error code and text, and the acquisition
// that reads a measuring instrument's stream.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_timing.h"
#include "link/message_sink.h"
#include "link/user_interface.h"
#include "platform/byte_stream.h"

namespace hydrel::link {

// Event mode and character the constructor sets: wait for the record sync byte.
inline constexpr std::uint8_t kDefaultEventMode = platform::kEventChosenCharacter;
inline constexpr std::uint8_t kDefaultEventCharacter = 0xA5;

class CDevComm {
public:
    explicit CDevComm(std::unique_ptr<platform::ByteStream> port = nullptr);
    virtual ~CDevComm();
    CDevComm(const CDevComm&) = delete;
    CDevComm& operator=(const CDevComm&) = delete;

    // --- Port -------------------------------------------------------------------------------
    // Replaces the transport (the old one is closed first). May be null: every exchange fails
    // then as on a port that cannot be opened.
    void SetPort(std::unique_ptr<platform::ByteStream> port);
    platform::ByteStream* Port() { return port_.get(); }
    const platform::ByteStream* Port() const { return port_.get(); }
    // The name Connect opens the port by (a device path, or "address:port" for TCP).
    void SetPortName(std::string name) { portName_ = std::move(name); }
    const std::string& PortName() const { return portName_; }
    bool PortOpen() const;
    // The port's line speed (its stored setting when closed); 0 without a port.
    std::uint32_t BaudRate() const;
    // Applies `baud` with the other line settings and the read and write constants unchanged.
    // Rates below the lowest usable rate fail (they would make the time-outs meaningless).
    bool ConfigurePort(std::uint32_t baud);

    // --- People and the main window -----------------------------------------------------------
    // Not owned; null selects a silent implementation.
    void SetUserInterface(UserInterface* ui);
    UserInterface& Ui() { return *ui_; }
    void SetMessageSink(MessageSink* sink) { sink_ = sink; }
    MessageSink* Sink() const { return sink_; }

    // --- Errors -------------------------------------------------------------------------------
    std::uint32_t ErrorCode() const { return errorCode_; }
    const std::string& ErrorText() const { return errorText_; }
    void SetError(std::uint32_t code, std::string text);
    void ClearError();
    bool ShowErrors() const { return showErrors_; }
    void SetShowErrors(bool on) { showErrors_ = on; }
    // Shows the error text in a message box when show errors is set.
    void ShowError();

    // --- Waiting ------------------------------------------------------------------------------
    // Every pause of the link goes through here; tests may shorten the settling pauses.
    void SetSleeper(std::function<void(std::uint32_t)> sleeper);
    void SleepMs(std::uint32_t ms) const;

    // --- Acquisition ---------------------------------------------------------------------------
    // Sizes the acquisition buffers and the transfer buffer to `size` + kBufferSlack bytes and
    // stores the event mode and character the acquisition waits with.
    void SetBuffers(std::uint32_t size, std::uint8_t eventMode, std::uint8_t eventCharacter);
    std::uint32_t BufferSize() const { return bufferSize_; }
    std::uint8_t EventMode() const { return eventMode_; }
    std::uint8_t EventCharacter() const { return eventCharacter_; }
    std::int32_t DeviceIndex() const { return deviceIndex_; }
    void SetDeviceIndex(std::int32_t index) { deviceIndex_ = index; }

    // Scratch buffer of the replies of the configuration and recorder commands.
    std::vector<std::uint8_t>& TransferBuffer() { return transferBuffer_; }

private:
    std::unique_ptr<platform::ByteStream> port_;
    std::string portName_;
    SilentUserInterface silentUi_;
    UserInterface* ui_ = &silentUi_;
    MessageSink* sink_ = nullptr;
    std::function<void(std::uint32_t)> sleeper_;

    bool showErrors_ = true;
    std::uint32_t errorCode_ = 0;
    std::string errorText_;

    std::uint8_t eventCharacter_ = kDefaultEventCharacter;
    std::uint8_t eventMode_ = kDefaultEventMode;
    std::uint32_t bufferSize_ = kDefaultBufferSize;
    std::vector<std::uint8_t> transferBuffer_;
    std::int32_t deviceIndex_ = -1;
};

}  // namespace hydrel::link
