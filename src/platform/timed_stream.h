#pragma once
// The behaviour every byte stream shares: the time-out arithmetic of reads and writes, the
// comm-event wait of ReadWait, line-setting checks, the last-error code, and the rules that
// keep one thread from using a device another thread is closing. A transport supplies only
// the primitives below.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "platform/byte_stream.h"
#include "platform/deadline.h"

namespace hydrel::platform {

class TimedStream : public ByteStream {
public:
    TimedStream(const TimedStream&) = delete;
    TimedStream& operator=(const TimedStream&) = delete;

    bool Open(const std::string& name) final;
    bool Close() final;
    bool IsOpen() const final;
    std::string PortName() const final;

    bool Configure(std::uint32_t baudRate, std::uint8_t byteSize, std::uint8_t parity,
                   std::uint8_t stopBits, std::uint8_t flowControl, std::uint32_t readConstantMs,
                   std::uint32_t writeConstantMs) final;
    LineSettings GetLineSettings() const final;
    bool SetReadTimeouts(std::uint32_t intervalMs, std::uint32_t multiplierMs,
                         std::uint32_t constantMs) final;
    bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) final;
    ReadTimeouts GetReadTimeouts() const final;
    WriteTimeouts GetWriteTimeouts() const final;

    bool Read(void* buffer, std::size_t count, std::size_t* bytesRead) final;
    bool Write(const void* buffer, std::size_t count, std::size_t* bytesWritten) final;
    bool ReadWait(void* buffer, std::size_t maximum, std::uint32_t timeoutMs,
                  std::size_t* bytesRead) final;
    std::string ReadText() final;

    bool BytesQueued(std::size_t* count) final;
    bool PurgeRx() final;
    bool PurgeTx() final;
    void Drain(std::uint32_t maximumMs) final;
    bool WaitUntilSent(std::uint32_t timeoutMs) final;

    bool SupportsBreak() const final;
    bool SetBreak(bool on) final;
    bool SendBreak(std::uint32_t durationMs) final;
    bool SetDtr(bool on) final;
    bool SetRts(bool on) final;
    bool SetLatencyTimer(int latencyMs) final;
    LatencyResult LatencyTimerResult() const final;
    bool SetRtsControl(bool on) final;
    bool RtsControl() const final;

    bool EnableCommEvent(std::uint8_t eventMode, std::uint8_t stampMode,
                         const std::uint8_t* characters, std::size_t count) final;
    bool DisableCommEvent() final;
    bool CommEventEnabled() const final;
    void InterruptReader() final;
    std::chrono::system_clock::time_point ReceiveTime() const final;

    std::uint32_t LastError() const final;

    // The event character of modes 1 and 2 (0 in mode 0). Waits return on any arriving data
    // whatever the mode: every reader of those modes reassembles lines itself.
    std::uint8_t EventCharacter() const;

protected:
    TimedStream();
    // A transport's destructor must call Close() itself: the primitives are gone by the time
    // this destructor runs.
    ~TimedStream() override;

    enum class WaitResult { kReady, kTimedOut, kWoken, kFailed };
    enum class ModemLine { kDtr, kRts };

    // Taken by every wait at its start; fires when another thread purges, closes or disables
    // the comm event, which ends that wait (and only waits begun before).
    class WakeTicket {
    public:
        explicit WakeTicket(const std::atomic<std::uint64_t>& counter)
            : counter_(&counter), seen_(counter.load()) {}
        bool Fired() const { return counter_->load() != seen_; }

    private:
        const std::atomic<std::uint64_t>* counter_;
        std::uint64_t seen_;
    };

    // The primitives. Unless said otherwise they return false (or -1) and leave errno set on
    // failure. All are called with the device lock held (exclusively for OpenDevice and
    // CloseDevice), and only while the device is open except OpenDevice.
    //
    // Opens the named device; returns 0 or the last-error code to report.
    virtual std::uint32_t OpenDevice(const std::string& name) = 0;
    virtual bool CloseDevice() = 0;
    virtual bool DeviceOpen() const = 0;
    // Puts the line settings into force (the flow control given is the one to apply).
    virtual bool ApplyLineSettings(const LineSettings& settings) = 0;
    // Bytes taken now without waiting: > 0, 0 when none are there, -1 on failure (a closed
    // connection or a hung-up line is a failure).
    virtual long ReadSome(void* buffer, std::size_t count) = 0;
    // Bytes accepted now without waiting: >= 0, or -1 on failure.
    virtual long WriteSome(const void* buffer, std::size_t count) = 0;
    virtual WaitResult WaitReadable(const Deadline& deadline, const WakeTicket& ticket) = 0;
    virtual WaitResult WaitWritable(const Deadline& deadline, const WakeTicket& ticket) = 0;
    virtual bool QueuedInput(std::size_t* count) = 0;
    virtual bool PendingOutput(std::size_t* count) = 0;
    virtual bool DiscardInput() = 0;
    virtual bool DiscardOutput() = 0;
    virtual bool DeviceSupportsBreak() const = 0;
    virtual bool SetBreakState(bool on) = 0;
    virtual bool SetModemLine(ModemLine line, bool on) = 0;
    // Writes the latency timer of the adapter behind the device `name`. Transports without
    // such an adapter have none to set.
    virtual LatencyResult WriteLatency(const std::string& name, int latencyMs);
    // Makes every wait in progress look at its ticket again. Called without the device lock.
    virtual void SignalWake() = 0;

    // For transports whose construction can fail (e.g. no wake-up descriptor): the code is
    // reported by LastError() and by every Open.
    void SetConstructionError(std::uint32_t code);

    // Record the outcome in the last-error code and return it.
    bool Succeed();
    bool Fail(std::uint32_t code);

private:
    bool ConfigureLocked(const LineSettings& requested, std::uint32_t readConstantMs,
                         std::uint32_t writeConstantMs);
    bool ReadLocked(std::uint8_t* buffer, std::size_t count, std::size_t* bytesRead,
                    const WakeTicket& ticket);
    bool ReadFirstByteWithin(std::uint8_t* buffer, std::size_t count, std::size_t* bytesRead,
                             std::chrono::milliseconds limit, const WakeTicket& ticket);
    // Takes what is there now, without waiting.
    bool TakeAvailable(std::uint8_t* buffer, std::size_t count, std::size_t* bytesRead);
    bool WriteLocked(const std::uint8_t* buffer, std::size_t count, std::size_t* bytesWritten,
                     const WakeTicket& ticket);
    bool EndWait(WaitResult result);
    // Writes the stored latency for `name` and keeps the outcome; true unless it failed.
    bool ApplyLatency(const std::string& name);
    void StampReceiveTime();
    void WakeReaders();
    void WakeWriters();

    // Checks that the stream is open and not being closed; records 6 otherwise.
    bool Usable();
    bool FailWithErrno();
    bool FailWithErrno(int error);

    mutable std::shared_mutex device_;  // shared by transfers, exclusive for open and close
    std::atomic<bool> closing_{false};
    std::atomic<std::uint64_t> readWakes_{0};
    std::atomic<std::uint64_t> writeWakes_{0};

    mutable std::mutex settingsMutex_;  // guards the fields below
    std::string name_;
    LineSettings line_;
    ReadTimeouts readTimeouts_;
    WriteTimeouts writeTimeouts_;
    std::chrono::system_clock::time_point receiveTime_{};
    std::uint8_t eventCharacter_ = 0;
    int latencyMs_ = 0;  // 0: the adapter keeps its own
    LatencyResult latencyResult_{LatencyOutcome::kNotFtdi, 0};
    bool rtsControl_ = false;

    std::atomic<bool> commEventRunning_{false};
    std::atomic<std::uint8_t> eventMode_{kEventAnyCharacter};
    std::atomic<std::uint8_t> stampMode_{kStampNever};
    std::atomic<std::uint32_t> lastError_{0};
    std::uint32_t constructionError_ = 0;
};

}  // namespace hydrel::platform
