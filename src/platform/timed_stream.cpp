/*
 * Implements timed reads and writes, line configuration, purging, breaks, modem lines and a
 * receive-event mode on top of device operations such as OpenDevice, ReadSome, WriteSome and
 * WaitReadable. The shared mutex device_ is held exclusively by Open and Close and shared by the
 * other device calls, while settingsMutex_ guards the name, line settings, time-outs, latency and
 * event values. Close and the purges bump the wake counters and call SignalWake so that blocked
 * waits end and the exclusive lock becomes free. Most calls record their outcome in lastError_
 * through Succeed, Fail or FailWithErrno.
 */
#include "platform/timed_stream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

#include "platform/comm_timeouts.h"

namespace hydrel::platform {
namespace {

// Drain listens this long per pass before it looks whether anything arrived.
constexpr auto kDrainPass = std::chrono::milliseconds(100);
// WaitUntilSent looks at the output queue this often.
constexpr auto kSentPoll = std::chrono::milliseconds(1);
// ReadText reads at most this much, as the terminal and sensor dialogs expect.
constexpr std::size_t kReadTextBytes = 512;
// The character modem line 1 waits for.
constexpr std::uint8_t kLineFeed = 10;
// Data bits a character can have.
constexpr std::uint8_t kFewestDataBits = 5;
constexpr std::uint8_t kMostDataBits = 8;

// Only ranges are checked: a rate of at least kMinimumBaudRate, 5 to 8 data bits, a parity code up
// to kParitySpace, and one or two stop bits; flow control is not checked.
bool ValidLineSettings(const LineSettings& line) {
    if (line.baudRate < kMinimumBaudRate) return false;
    if (line.byteSize < kFewestDataBits || line.byteSize > kMostDataBits) return false;
    if (line.parity > kParitySpace) return false;
    // One and a half stop bits cannot be set on this platform's serial ports.
    return line.stopBits == kStopBitsOne || line.stopBits == kStopBitsTwo;
}

}  // namespace

TimedStream::TimedStream() = default;
TimedStream::~TimedStream() = default;

// A code stored here makes every later Open fail with it before the device is touched.
void TimedStream::SetConstructionError(std::uint32_t code) {
    constructionError_ = code;
    lastError_ = code;
}

bool TimedStream::Open(const std::string& name) {
    std::unique_lock lock(device_);
    // Opening an open stream fails with kErrorInvalidHandle instead of reopening it.
    if (DeviceOpen()) return Fail(kErrorInvalidHandle);
    if (constructionError_ != 0) return Fail(constructionError_);
    LineSettings line;
    std::uint32_t readConstant = 0;
    std::uint32_t writeConstant = 0;
    {
        // The settings are copied here so that ConfigureLocked, which takes settingsMutex_ itself,
        // gets a consistent snapshot.
        std::lock_guard settings(settingsMutex_);
        name_ = name;
        line = line_;
        readConstant = readTimeouts_.constant;
        writeConstant = writeTimeouts_.constant;
    }
    const std::uint32_t error = OpenDevice(name);
    if (error != 0) return Fail(error);
    // A new connection starts outside event mode, whatever the previous one left.
    commEventRunning_ = false;
    // The stored line and constants are applied again and the multipliers recomputed from the baud
    // rate. On failure the code is saved first, then the device is closed so the stream is not
    // left open half-configured.
    if (!ConfigureLocked(line, readConstant, writeConstant)) {
        const std::uint32_t code = lastError_;
        CloseDevice();
        return Fail(code);
    }
    // The adapter forgets its latency when it is plugged in again, so every Open sets it.
    ApplyLatency(name);
    return Succeed();
}

bool TimedStream::Close() {
    // Every wait of another thread ends first, so that the lock below becomes free.
    closing_ = true;
    commEventRunning_ = false;
    stampMode_ = kStampNever;
    WakeReaders();
    WakeWriters();
    std::unique_lock lock(device_);
    closing_ = false;
    if (!DeviceOpen()) return Succeed();
    // DTR drops and both queues are purged before the device closes; failures of these steps are
    // ignored.
    SetModemLine(ModemLine::kDtr, false);
    DiscardInput();
    DiscardOutput();
    if (!CloseDevice()) return FailWithErrno();
    return Succeed();
}

bool TimedStream::IsOpen() const {
    std::shared_lock lock(device_);
    return DeviceOpen();
}

std::string TimedStream::PortName() const {
    std::lock_guard settings(settingsMutex_);
    return name_;
}

bool TimedStream::Configure(std::uint32_t baudRate, std::uint8_t byteSize, std::uint8_t parity,
                            std::uint8_t stopBits, std::uint8_t flowControl,
                            std::uint32_t readConstantMs, std::uint32_t writeConstantMs) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    const LineSettings requested{baudRate, byteSize, parity, stopBits, flowControl};
    return ConfigureLocked(requested, readConstantMs, writeConstantMs);
}

bool TimedStream::ConfigureLocked(const LineSettings& requested, std::uint32_t readConstantMs,
                                  std::uint32_t writeConstantMs) {
    if (!ValidLineSettings(requested)) return Fail(kErrorInvalidParameter);
    // The flow control in force is the one stored before this call; the new value is only
    // stored, and so takes effect at the next Configure.
    LineSettings applied = requested;
    {
        std::lock_guard settings(settingsMutex_);
        applied.flowControl = line_.flowControl;
    }
    if (!ApplyLineSettings(applied)) return FailWithErrno();
    // DTR is on while the port is configured; RTS follows the RTS control unless the
    // handshake drives it.
    // Lines without modem control (pseudo-terminals, TCP) simply lack them.
    SetModemLine(ModemLine::kDtr, true);
    std::lock_guard settings(settingsMutex_);
    // RTS is set while settingsMutex_ is held, so SetRtsControl cannot change rtsControl_ in
    // between.
    if (applied.flowControl != kFlowHardware) SetModemLine(ModemLine::kRts, rtsControl_);
    // Both multipliers come from ByteTimeMs of the requested rate, so the time-outs scale with the
    // time a byte takes on the line, while the constants are taken as given.
    const std::uint32_t multiplier = ByteTimeMs(requested.baudRate);
    line_ = requested;
    readTimeouts_.multiplier = multiplier;
    readTimeouts_.constant = readConstantMs;
    writeTimeouts_.multiplier = multiplier;
    writeTimeouts_.constant = writeConstantMs;
    return Succeed();
}

LineSettings TimedStream::GetLineSettings() const {
    std::lock_guard settings(settingsMutex_);
    return line_;
}

bool TimedStream::SetReadTimeouts(std::uint32_t intervalMs, std::uint32_t multiplierMs,
                                  std::uint32_t constantMs) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    std::lock_guard settings(settingsMutex_);
    // All three read values are replaced, the multiplier computed by Configure included; the next
    // Configure overwrites the multipliers again.
    readTimeouts_ = ReadTimeouts{intervalMs, multiplierMs, constantMs};
    return Succeed();
}

bool TimedStream::SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    std::lock_guard settings(settingsMutex_);
    writeTimeouts_ = WriteTimeouts{multiplierMs, constantMs};
    return Succeed();
}

ReadTimeouts TimedStream::GetReadTimeouts() const {
    std::lock_guard settings(settingsMutex_);
    return readTimeouts_;
}

WriteTimeouts TimedStream::GetWriteTimeouts() const {
    std::lock_guard settings(settingsMutex_);
    return writeTimeouts_;
}

bool TimedStream::Read(void* buffer, std::size_t count, std::size_t* bytesRead) {
    if (bytesRead == nullptr || (buffer == nullptr && count > 0)) {
        return Fail(kErrorInvalidParameter);
    }
    *bytesRead = 0;
    std::shared_lock lock(device_);
    const WakeTicket ticket(readWakes_);
    if (!Usable()) return false;
    return ReadLocked(static_cast<std::uint8_t*>(buffer), count, bytesRead, ticket);
}

bool TimedStream::ReadLocked(std::uint8_t* buffer, std::size_t count, std::size_t* bytesRead,
                             const WakeTicket& ticket) {
    *bytesRead = 0;
    if (count == 0) return Succeed();
    // An immediate plan takes only what is queued, and a first-byte plan waits up to plan.total
    // for any data. Every other plan loops below until count, the total deadline or the gap after
    // the last byte runs out.
    const ReadPlan plan = PlanRead(GetReadTimeouts(), count);
    if (plan.kind == ReadKind::kImmediate) return TakeAvailable(buffer, count, bytesRead);
    if (plan.kind == ReadKind::kFirstByteWithin) {
        return ReadFirstByteWithin(buffer, count, bytesRead, *plan.total, ticket);
    }
    // Without a total, only the interval can end the wait, and only after a byte has arrived;
    // until then the read waits until woken.
    const Deadline total = plan.total ? Deadline::After(*plan.total) : Deadline::Never();
    Deadline::Clock::time_point lastByte{};
    for (;;) {
        const long got = ReadSome(buffer + *bytesRead, count - *bytesRead);
        if (got < 0) return FailWithErrno();
        if (got > 0) {
            *bytesRead += static_cast<std::size_t>(got);
            lastByte = Deadline::Clock::now();
            if (*bytesRead == count) return Succeed();
        }
        Deadline until = total;
        // The interval counts from the last byte received: with an interval of 50 ms and a byte at
        // t = 1000 ms, the wait ends by t = 1050 ms unless the total deadline comes first.
        if (plan.interval && *bytesRead > 0) {
            until = until.EarlierOf(Deadline::At(lastByte + *plan.interval));
        }
        const WaitResult result = WaitReadable(until, ticket);
        // A time-out returns true, with the short count left in *bytesRead.
        if (result != WaitResult::kReady) return EndWait(result);
    }
}

bool TimedStream::ReadFirstByteWithin(std::uint8_t* buffer, std::size_t count,
                                      std::size_t* bytesRead, std::chrono::milliseconds limit,
                                      const WakeTicket& ticket) {
    const Deadline until = Deadline::After(limit);
    for (;;) {
        // Data already queued is returned at once; only when nothing is there does it wait, and
        // any data after a wake-up ends the call.
        if (!TakeAvailable(buffer, count, bytesRead)) return false;
        if (*bytesRead > 0) return true;
        const WaitResult result = WaitReadable(until, ticket);
        if (result != WaitResult::kReady) return EndWait(result);
    }
}

bool TimedStream::TakeAvailable(std::uint8_t* buffer, std::size_t count, std::size_t* bytesRead) {
    *bytesRead = 0;
    while (*bytesRead < count) {
        const long got = ReadSome(buffer + *bytesRead, count - *bytesRead);
        if (got < 0) return FailWithErrno();
        // A return of 0 means nothing more is queued, so the loop stops instead of waiting.
        if (got == 0) break;
        *bytesRead += static_cast<std::size_t>(got);
    }
    return Succeed();
}

bool TimedStream::EndWait(WaitResult result) {
    switch (result) {
        case WaitResult::kTimedOut:
            return Succeed();  // a time-out ends the transfer short, it is no error
        case WaitResult::kWoken:
            return Fail(ECANCELED);  // purged or closed by another thread
        case WaitResult::kFailed:
            return FailWithErrno();
        case WaitResult::kReady:
            break;
    }
    return Succeed();
}

bool TimedStream::Write(const void* buffer, std::size_t count, std::size_t* bytesWritten) {
    if (bytesWritten == nullptr || (buffer == nullptr && count > 0)) {
        return Fail(kErrorInvalidParameter);
    }
    *bytesWritten = 0;
    std::shared_lock lock(device_);
    const WakeTicket ticket(writeWakes_);
    if (!Usable()) return false;
    return WriteLocked(static_cast<const std::uint8_t*>(buffer), count, bytesWritten, ticket);
}

bool TimedStream::WriteLocked(const std::uint8_t* buffer, std::size_t count,
                              std::size_t* bytesWritten, const WakeTicket& ticket) {
    // The deadline covers the whole call, not each chunk; without a limit the write continues
    // until all is sent, it fails or it is woken.
    const auto limit = WriteLimit(GetWriteTimeouts(), count);
    const Deadline until = limit ? Deadline::After(*limit) : Deadline::Never();
    std::size_t done = 0;
    while (done < count) {
        const long put = WriteSome(buffer + done, count - done);
        if (put < 0) return FailWithErrno();
        // WriteSome returns 0 when the device takes nothing now; the loop then waits for room.
        done += static_cast<std::size_t>(put);
        if (done == count) break;
        const WaitResult result = WaitWritable(until, ticket);
        if (result == WaitResult::kReady) continue;
        // A time-out reports what left; a failed write reports nothing written.
        if (result == WaitResult::kTimedOut) *bytesWritten = done;
        return EndWait(result);
    }
    *bytesWritten = done;
    return Succeed();
}

bool TimedStream::ReadWait(void* buffer, std::size_t maximum, std::uint32_t timeoutMs,
                           std::size_t* bytesRead) {
    if (bytesRead == nullptr || (buffer == nullptr && maximum > 0)) {
        return Fail(kErrorInvalidParameter);
    }
    *bytesRead = 0;
    std::shared_lock lock(device_);
    const WakeTicket ticket(readWakes_);
    if (!Usable()) return false;
    // In event mode the call first waits up to timeoutMs for input; outside it, the call does not
    // wait for data to start arriving.
    if (commEventRunning_) {
        const WaitResult result =
            WaitReadable(Deadline::After(std::chrono::milliseconds(timeoutMs)), ticket);
        // A time-out (or a wake-up by DisableCommEvent) is "no data": false, error untouched.
        if (result == WaitResult::kTimedOut || result == WaitResult::kWoken) return false;
        if (result == WaitResult::kFailed) return FailWithErrno();
        // The time is stamped when data is found, before it is read.
        StampReceiveTime();
    }
    std::size_t queued = 0;
    if (!QueuedInput(&queued)) return FailWithErrno();
    // Only what is queued is read, up to maximum: with 300 bytes queued and a maximum of 256, 256
    // are read and 44 stay for the next call.
    if (queued == 0 || maximum == 0) return Succeed();
    if (!ReadLocked(static_cast<std::uint8_t*>(buffer), std::min(queued, maximum), bytesRead,
                    ticket)) {
        // After a failed read the error is saved, the input is purged and that error is reported,
        // so the next call starts on fresh data.
        const std::uint32_t code = lastError_;
        DiscardInput();
        return Fail(code);
    }
    return true;
}

void TimedStream::StampReceiveTime() {
    const std::uint8_t stamp = stampMode_;
    // kStampAtEvent stamps only when the event mode is not kEventAnyCharacter, and kStampByReader
    // always stamps; any other mode leaves receiveTime_ as it was.
    const bool atEvent = stamp == kStampAtEvent && eventMode_ != kEventAnyCharacter;
    if (!atEvent && stamp != kStampByReader) return;
    std::lock_guard settings(settingsMutex_);
    receiveTime_ = std::chrono::system_clock::now();
}

std::string TimedStream::ReadText() {
    std::array<char, kReadTextBytes> text{};
    std::size_t got = 0;
    // An empty string comes back both on failure and on a time-out with nothing read; LastError
    // tells the two apart.
    if (!Read(text.data(), text.size(), &got)) return {};
    return std::string(text.data(), got);
}

bool TimedStream::BytesQueued(std::size_t* count) {
    if (count == nullptr) return Fail(kErrorInvalidParameter);
    *count = 0;
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    if (!QueuedInput(count)) return FailWithErrno();
    return Succeed();
}

bool TimedStream::PurgeRx() {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    const bool discarded = DiscardInput();
    // errno is saved before the wake-up, and readers are woken even when the purge failed.
    const int error = errno;
    WakeReaders();
    return discarded ? Succeed() : FailWithErrno(error);
}

bool TimedStream::PurgeTx() {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    const bool discarded = DiscardOutput();
    const int error = errno;
    WakeWriters();
    return discarded ? Succeed() : FailWithErrno(error);
}

void TimedStream::Drain(std::uint32_t maximumMs) {
    const auto start = Deadline::Clock::now();
    const auto limit = std::chrono::milliseconds(maximumMs);
    std::size_t queued = 0;
    do {
        // Sleeps before each check. With maximumMs 250 and a peer that never stops sending, passes
        // end at about 100, 200 and 300 ms; after the third the elapsed time exceeds the limit.
        std::this_thread::sleep_for(kDrainPass);
        queued = 0;
        // Errors of these two calls are ignored; a failed BytesQueued leaves queued at 0, which
        // ends the loop.
        BytesQueued(&queued);
        PurgeRx();
    } while (queued != 0 && Deadline::Clock::now() - start <= limit);
}

bool TimedStream::WaitUntilSent(std::uint32_t timeoutMs) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    const Deadline until = Deadline::After(std::chrono::milliseconds(timeoutMs));
    for (;;) {
        std::size_t pending = 0;
        if (!PendingOutput(&pending)) return FailWithErrno();
        if (pending == 0) return Succeed();
        // The queue is checked before the deadline, so a queue found empty at the deadline still
        // counts as sent.
        if (until.Passed()) return Fail(ETIMEDOUT);
        std::this_thread::sleep_for(kSentPoll);
    }
}

bool TimedStream::SupportsBreak() const { return DeviceSupportsBreak(); }

bool TimedStream::SetBreak(bool on) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    // Devices without break support fail with ENOTSUP before SetBreakState is reached.
    if (!DeviceSupportsBreak()) return Fail(ENOTSUP);
    return SetBreakState(on) ? Succeed() : FailWithErrno();
}

bool TimedStream::SendBreak(std::uint32_t durationMs) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    if (!DeviceSupportsBreak()) return Fail(ENOTSUP);
    if (!SetBreakState(true)) return FailWithErrno();
    // The duration matters to the devices: some wake only on a break of several seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
    return SetBreakState(false) ? Succeed() : FailWithErrno();
}

bool TimedStream::SetDtr(bool on) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    return SetModemLine(ModemLine::kDtr, on) ? Succeed() : FailWithErrno();
}

bool TimedStream::SetRts(bool on) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    return SetModemLine(ModemLine::kRts, on) ? Succeed() : FailWithErrno();
}

// This base has no latency timer: each request reports kNotFtdi, which ApplyLatency counts as
// success.
LatencyResult TimedStream::WriteLatency(const std::string&, int) {
    return {LatencyOutcome::kNotFtdi, 0};
}

bool TimedStream::ApplyLatency(const std::string& name) {
    int latency = 0;
    {
        std::lock_guard settings(settingsMutex_);
        latency = latencyMs_;
    }
    // A latency of 0 or an empty port name skips the device and records kNotFtdi.
    const LatencyResult result = latency > 0 && !name.empty()
                                     ? WriteLatency(name, latency)
                                     : LatencyResult{LatencyOutcome::kNotFtdi, 0};
    std::lock_guard settings(settingsMutex_);
    latencyResult_ = result;
    return result.outcome == LatencyOutcome::kSet || result.outcome == LatencyOutcome::kNotFtdi;
}

bool TimedStream::SetLatencyTimer(int latencyMs) {
    {
        std::lock_guard settings(settingsMutex_);
        // Positive values pass through ClampLatency; 0 or below turns the setting off.
        latencyMs_ = latencyMs > 0 ? ClampLatency(latencyMs) : 0;
    }
    // Applied at once when a port name is known; Open applies it again each time.
    if (ApplyLatency(PortName())) return Succeed();
    return Fail(static_cast<std::uint32_t>(LatencyTimerResult().error));
}

LatencyResult TimedStream::LatencyTimerResult() const {
    std::lock_guard settings(settingsMutex_);
    return latencyResult_;
}

bool TimedStream::SetRtsControl(bool on) {
    std::shared_lock lock(device_);
    std::lock_guard settings(settingsMutex_);
    rtsControl_ = on;
    // The value is always stored. It reaches the line only when the device is open, not closing
    // and not under hardware flow control; otherwise ConfigureLocked applies it later.
    if (!DeviceOpen() || closing_ || line_.flowControl == kFlowHardware) return Succeed();
    return SetModemLine(ModemLine::kRts, on) ? Succeed() : FailWithErrno();
}

bool TimedStream::RtsControl() const {
    std::lock_guard settings(settingsMutex_);
    return rtsControl_;
}

bool TimedStream::EnableCommEvent(std::uint8_t eventMode, std::uint8_t stampMode,
                                  const std::uint8_t* characters, std::size_t count) {
    std::shared_lock lock(device_);
    if (!Usable()) return false;
    if (eventMode > kEventChosenCharacter) return Fail(kErrorInvalidParameter);
    if (eventMode == kEventChosenCharacter && (characters == nullptr || count == 0)) {
        return Fail(kErrorInvalidParameter);
    }
    {
        std::lock_guard settings(settingsMutex_);
        // kEventChosenCharacter keeps only the first of the given characters; modes other than
        // line feed and chosen character store 0.
        eventCharacter_ = eventMode == kEventLineFeed          ? kLineFeed
                          : eventMode == kEventChosenCharacter ? characters[0]
                                                               : 0;
    }
    eventMode_ = eventMode;
    stampMode_ = stampMode;
    commEventRunning_ = true;
    // Raising DTR may fail on lines without modem control; that is no reason to refuse.
    SetModemLine(ModemLine::kDtr, true);
    // Both queues are purged so that event mode starts without old data; if the input purge fails,
    // the output purge is skipped.
    const bool purged = DiscardInput() && DiscardOutput();
    const int error = errno;
    WakeReaders();
    WakeWriters();
    if (!purged) {
        // A failed purge switches event mode off again, though readers and writers have already
        // been woken.
        commEventRunning_ = false;
        return FailWithErrno(error);
    }
    return Succeed();
}

bool TimedStream::DisableCommEvent() {
    // exchange makes a call without event mode running return at once, without waking anyone.
    if (!commEventRunning_.exchange(false)) return Succeed();
    stampMode_ = kStampNever;
    WakeReaders();
    return Succeed();
}

bool TimedStream::CommEventEnabled() const { return commEventRunning_; }

void TimedStream::InterruptReader() { WakeReaders(); }

std::chrono::system_clock::time_point TimedStream::ReceiveTime() const {
    std::lock_guard settings(settingsMutex_);
    return receiveTime_;
}

std::uint8_t TimedStream::EventCharacter() const {
    std::lock_guard settings(settingsMutex_);
    return eventCharacter_;
}

std::uint32_t TimedStream::LastError() const { return lastError_; }

void TimedStream::WakeReaders() {
    ++readWakes_;
    SignalWake();
}

void TimedStream::WakeWriters() {
    ++writeWakes_;
    SignalWake();
}

bool TimedStream::Usable() {
    // A stream in the middle of Close counts as unusable, so calls that get the shared lock while
    // Close waits for it fail at once with kErrorInvalidHandle.
    if (closing_ || !DeviceOpen()) return Fail(kErrorInvalidHandle);
    return true;
}

bool TimedStream::Succeed() {
    lastError_ = 0;
    return true;
}

bool TimedStream::Fail(std::uint32_t code) {
    lastError_ = code;
    return false;
}

bool TimedStream::FailWithErrno() { return FailWithErrno(errno); }

bool TimedStream::FailWithErrno(int error) {
    // An errno of 0 or below becomes EIO, so a failure never records 0, which would read as
    // success.
    return Fail(error > 0 ? static_cast<std::uint32_t>(error) : static_cast<std::uint32_t>(EIO));
}

}  // namespace hydrel::platform
