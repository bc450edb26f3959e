#pragma once
// The byte stream the instrument link talks through: a serial port, a TCP connection to a
// device server, or one end of an in-process loopback pair with a simulated instrument on the
// other end. All of them keep the serial port's time-out arithmetic, so the link behaves the
// same whatever carries its bytes.
//
// Conventions every implementation keeps:
// - Operations return true on success and false on failure; they never throw. LastError() is
//   0 after every successful operation, kErrorInvalidHandle when the stream is not open,
//   kErrorInvalidParameter for a bad argument, and the errno value of any other failure.
// - Read waits at most multiplier x bytes + constant milliseconds (the read time-outs). A
//   time-out is no failure: the read succeeds with the bytes that did arrive. Write likewise.
// - One thread reads and one thread writes at a time; any thread may purge, close or wake.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/latency_timer.h"

namespace hydrel::platform {

// Last-error codes with fixed numbers: the link's error handling compares against them.
inline constexpr std::uint32_t kErrorInvalidHandle = 6;      // the stream is not open
inline constexpr std::uint32_t kErrorInvalidParameter = 87;  // an argument out of its range

// "No limit" in a time-out field; with it the read time-outs select the special read modes.
inline constexpr std::uint32_t kTimeoutMaximum = 0xFFFFFFFFu;

// Parity codes of the line settings.
inline constexpr std::uint8_t kParityNone = 0;
inline constexpr std::uint8_t kParityOdd = 1;
inline constexpr std::uint8_t kParityEven = 2;
inline constexpr std::uint8_t kParityMark = 3;
inline constexpr std::uint8_t kParitySpace = 4;

// Stop-bit codes of the line settings.
inline constexpr std::uint8_t kStopBitsOne = 0;
inline constexpr std::uint8_t kStopBitsOneAndHalf = 1;  // not available on this platform
inline constexpr std::uint8_t kStopBitsTwo = 2;

// Flow-control codes of the line settings.
inline constexpr std::uint8_t kFlowXonXoff = 0;
inline constexpr std::uint8_t kFlowHardware = 1;
inline constexpr std::uint8_t kFlowNone = 2;

// Event modes of EnableCommEvent: what makes a waiting ReadWait return.
inline constexpr std::uint8_t kEventAnyCharacter = 0;
inline constexpr std::uint8_t kEventLineFeed = 1;
inline constexpr std::uint8_t kEventChosenCharacter = 2;

// Stamp modes of EnableCommEvent: when the receive time is taken.
inline constexpr std::uint8_t kStampNever = 0;
inline constexpr std::uint8_t kStampAtEvent = 1;   // at each event of modes 1 and 2
inline constexpr std::uint8_t kStampByReader = 2;  // when ReadWait takes the event

struct LineSettings {
    std::uint32_t baudRate = 9600;
    std::uint8_t byteSize = 8;
    std::uint8_t parity = kParityNone;
    std::uint8_t stopBits = kStopBitsOne;
    std::uint8_t flowControl = kFlowNone;
};

struct ReadTimeouts {
    std::uint32_t interval = 0;  // longest gap between two bytes; 0 = not used
    std::uint32_t multiplier = 2;
    std::uint32_t constant = 1000;
};

struct WriteTimeouts {
    std::uint32_t multiplier = 2;
    std::uint32_t constant = 1000;
};

class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Opens the stream by name: a device path for a serial port, "address:port" for TCP.
    // Fails with kErrorInvalidHandle when the stream is already open (the open connection is
    // kept). Applies the stored line settings and time-outs.
    virtual bool Open(const std::string& name) = 0;
    // Ends waits of other threads, drops DTR, discards pending bytes and closes. True when
    // already closed.
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual std::string PortName() const = 0;

    // Applies the line settings and sets both time-out sets with the per-byte multiplier of
    // the baud rate. The flow control in force is the one stored before the call: a changed
    // flow control takes effect at the following Configure. Rates below 50 Bd fail.
    virtual bool Configure(std::uint32_t baudRate, std::uint8_t byteSize, std::uint8_t parity,
                           std::uint8_t stopBits, std::uint8_t flowControl,
                           std::uint32_t readConstantMs, std::uint32_t writeConstantMs) = 0;
    virtual LineSettings GetLineSettings() const = 0;
    virtual bool SetReadTimeouts(std::uint32_t intervalMs, std::uint32_t multiplierMs,
                                 std::uint32_t constantMs) = 0;
    virtual bool SetWriteTimeouts(std::uint32_t multiplierMs, std::uint32_t constantMs) = 0;
    virtual ReadTimeouts GetReadTimeouts() const = 0;
    virtual WriteTimeouts GetWriteTimeouts() const = 0;

    // Reads up to `count` bytes within the read time-outs; `bytesRead` tells how many came.
    virtual bool Read(void* buffer, std::size_t count, std::size_t* bytesRead) = 0;
    // Writes `count` bytes within the write time-outs; `bytesWritten` tells how many left.
    virtual bool Write(const void* buffer, std::size_t count, std::size_t* bytesWritten) = 0;
    // With the comm event enabled: waits up to `timeoutMs` for data (false on time-out or when
    // woken), then reads what is queued, at most `maximum` bytes. Without it: reads what is
    // queued and never waits.
    virtual bool ReadWait(void* buffer, std::size_t maximum, std::uint32_t timeoutMs,
                          std::size_t* bytesRead) = 0;
    // Reads up to 512 bytes within the read time-outs; empty when the read failed.
    virtual std::string ReadText() = 0;

    // Bytes received and not yet read.
    virtual bool BytesQueued(std::size_t* count) = 0;
    // Discards received bytes; a read waiting in another thread ends with an error.
    virtual bool PurgeRx() = 0;
    // Discards bytes not yet sent; a write waiting in another thread ends with an error.
    virtual bool PurgeTx() = 0;
    // Discards input until the line stays quiet for one pass or `maximumMs` has passed.
    virtual void Drain(std::uint32_t maximumMs) = 0;
    // Waits until the written bytes have left (or the time is up).
    virtual bool WaitUntilSent(std::uint32_t timeoutMs) = 0;

    // False where the line cannot carry a break (TCP): the link then uses its soft break.
    virtual bool SupportsBreak() const = 0;
    virtual bool SetBreak(bool on) = 0;
    // Holds the line in the break state for `durationMs`.
    virtual bool SendBreak(std::uint32_t durationMs) = 0;
    virtual bool SetDtr(bool on) = 0;
    virtual bool SetRts(bool on) = 0;

    // The port options the program's settings hand over, kept across Close and Open.
    //
    // The latency timer of a USB serial adapter (ms, clamped to 1-255; 0 leaves the adapter's
    // own). Written at once when the stream has a name, and again at every Open. Only a
    // serial port of the FTDI kind has one; the others succeed without doing anything. A
    // refusal (no right to write it) fails this call but never an Open: it is timing only.
    virtual bool SetLatencyTimer(int latencyMs) = 0;
    // How the latest latency write went.
    virtual LatencyResult LatencyTimerResult() const = 0;
    // RTS control: on raises RTS while the port is configured without the hardware handshake
    // (which drives RTS itself); off keeps it low. Applied at once when open and at every
    // Configure.
    virtual bool SetRtsControl(bool on) = 0;
    virtual bool RtsControl() const = 0;

    // Lets ReadWait wait for data (event modes above). `characters` gives the event character
    // of mode 2 (its first byte). Raises DTR and discards pending bytes.
    virtual bool EnableCommEvent(std::uint8_t eventMode, std::uint8_t stampMode,
                                 const std::uint8_t* characters, std::size_t count) = 0;
    // Stops waiting: a ReadWait blocked in another thread returns false at once.
    virtual bool DisableCommEvent() = 0;
    virtual bool CommEventEnabled() const = 0;
    // Ends a Read or ReadWait waiting in another thread now (ReadWait returns false, Read
    // fails with ECANCELED) without changing anything else; calls begun later are unaffected.
    virtual void InterruptReader() = 0;
    // Time of the last receive event (see the stamp modes).
    virtual std::chrono::system_clock::time_point ReceiveTime() const = 0;

    virtual std::uint32_t LastError() const = 0;
};

}  // namespace hydrel::platform
