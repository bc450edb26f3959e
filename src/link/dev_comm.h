#pragma once
// The device communication base of every instrument link: the port it talks through, the
// people and the main window it reports to, its error code and text, and the acquisition
// thread that reads a measuring instrument's stream, with the protocol by which a command
// pauses that thread to use the line itself.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/link_timing.h"
#include "link/manual_reset_event.h"
#include "link/message_sink.h"
#include "link/user_interface.h"
#include "platform/byte_stream.h"

namespace hydrel::link {

// Event mode and character the constructor sets: wait for the record sync byte.
inline constexpr std::uint8_t kDefaultEventMode = platform::kEventChosenCharacter;
inline constexpr std::uint8_t kDefaultEventCharacter = 0xA5;

class CDevComm {
public:
    // Outcome of a request to pause the acquisition thread.
    enum class PauseOutcome {
        kNotRunning,     // no thread: nothing to pause, nothing to resume
        kAlreadyPaused,  // paused by an outer operation: leave the resume to it
        kPaused,         // paused here: resume afterwards
        kTimedOut,       // the thread did not pause in time: the line must not be used
    };

    explicit CDevComm(std::unique_ptr<platform::ByteStream> port = nullptr);
    // A derived link must stop the acquisition in its own destructor: the thread calls its
    // ProcessBlock.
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

    // --- Acquisition thread -------------------------------------------------------------------
    // Stores mode and character, sets the stop wait back to its default and sizes the receive,
    // parse and transfer buffers to `size` + kBufferSlack bytes.
    void SetBuffers(std::uint32_t size, std::uint8_t eventMode, std::uint8_t eventCharacter);
    std::uint32_t BufferSize() const { return bufferSize_; }
    std::uint8_t EventMode() const { return eventMode_; }
    std::uint8_t EventCharacter() const { return eventCharacter_; }
    std::uint32_t StopWaitMs() const { return stopWaitMs_; }
    void SetStopWaitMs(std::uint32_t ms) { stopWaitMs_ = ms; }
    std::int32_t DeviceIndex() const { return deviceIndex_; }
    void SetDeviceIndex(std::int32_t index) { deviceIndex_ = index; }

    // Starts the thread (true when it already runs). Failure leaves the error text.
    bool StartAcquisition();
    // Ends the thread: clears running and the pause request, wakes a read in progress and
    // waits for the thread to end, so that it never reads a port that is closing. True.
    bool StopAcquisition();
    bool AcquisitionRunning() const { return running_.load(); }
    // True while the acquisition loop finds the line gone: the port hung up (a USB adapter
    // unplugged, a device server or a simulated instrument gone).
    bool LineLost() const { return lineLost_.load(); }
    // The pause protocol: clear resume, set the pause request, clear paused, wait up to stop
    // wait + kPauseExtraMs for the loop to report that it has paused.
    PauseOutcome PauseAcquisition();
    // Ends a pause begun with kPaused (after kTimedOut the request is withdrawn).
    void ResumeAcquisition(PauseOutcome outcome);
    bool PauseRequested() const { return pauseRequest_.load(); }

    // Held while a record is taken into the record objects and while they are copied for
    // display. Re-entrant: the recording writers take it again from inside.
    std::recursive_mutex& RecordLock() { return recordLock_; }

    // Scratch buffer of the replies of the configuration and recorder commands.
    std::vector<std::uint8_t>& TransferBuffer() { return transferBuffer_; }

protected:
    // The thread body: reads blocks and hands them to ProcessBlock, pausing when asked, until
    // running is cleared.
    virtual void AcquisitionLoop();
    // One block read by the loop, with the time the port took it.
    virtual void ProcessBlock(const std::uint8_t* data, std::size_t size,
                              std::chrono::system_clock::time_point received);
    // For the loop: when a pause is requested, reports paused and waits up to kPausedPollMs
    // for the resume. True when a pause was served (the loop starts its next round).
    bool ServePauseRequest();
    bool Running() const { return running_.load(); }
    std::vector<std::uint8_t>& ReceiveBuffer() { return receiveBuffer_; }
    std::vector<std::uint8_t>& ParseBuffer() { return parseBuffer_; }

private:
    void JoinThread();
    // Whether the port has hung up.
    bool LineGone();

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
    std::uint32_t stopWaitMs_ = kDefaultStopWaitMs;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> pauseRequest_{false};
    std::atomic<bool> lineLost_{false};
    ManualResetEvent resumeEvent_;
    ManualResetEvent pausedEvent_;
    ManualResetEvent threadEnded_;
    std::uint32_t bufferSize_ = kDefaultBufferSize;
    std::vector<std::uint8_t> receiveBuffer_;
    std::vector<std::uint8_t> parseBuffer_;
    std::vector<std::uint8_t> transferBuffer_;
    std::recursive_mutex recordLock_;
    std::int32_t deviceIndex_ = -1;
};

// Pauses the acquisition thread for the lifetime of the object, the way every command does.
class AcquisitionPause {
public:
    explicit AcquisitionPause(CDevComm& link) : link_(link), outcome_(link.PauseAcquisition()) {}
    ~AcquisitionPause() { link_.ResumeAcquisition(outcome_); }
    AcquisitionPause(const AcquisitionPause&) = delete;
    AcquisitionPause& operator=(const AcquisitionPause&) = delete;

    // False when the thread did not pause in time: the line belongs to it and must not be used.
    bool LineFree() const { return outcome_ != CDevComm::PauseOutcome::kTimedOut; }
    CDevComm::PauseOutcome Outcome() const { return outcome_; }

private:
    CDevComm& link_;
    CDevComm::PauseOutcome outcome_;
};

}  // namespace hydrel::link
