#pragma once
// Every time-out, pause and buffer size of the instrument link, in one place. Times are in
// milliseconds. Where a value scales with the line speed the formula is given as a function.

#include <cstddef>
#include <cstdint>

namespace hydrel::link {

// --- Settings and their defaults ---------------------------------------------------------------

// Base time-out T of every command; the document replaces it by its CommTimeout setting.
inline constexpr std::uint32_t kDefaultCommTimeoutMs = 1000;
// Length of a hardware break.
inline constexpr std::uint32_t kDefaultBreakDurationMs = 500;
// Read time-out of the acquisition loop, and the base of the pause and stop waits.
inline constexpr std::uint32_t kDefaultStopWaitMs = 4000;
// Size of the acquisition receive, parse and transfer buffers (each gets kBufferSlack more).
inline constexpr std::uint32_t kDefaultBufferSize = 8192;
inline constexpr std::uint32_t kBufferSlack = 10;

// --- Command exchange ---------------------------------------------------------------------------

// Every byte received while waiting for an answer is kept up to this many.
inline constexpr std::size_t kReplyBufferBytes = 8192;
// "II" and the two-byte 0x00 0x00 leave as two bytes this far apart, so a sleeping instrument
// wakes on the first byte and still reads the second.
inline constexpr std::uint32_t kSplitCommandPauseMs = 50;
// The reply time-out grows by ten times the transfer time of the reply and its acknowledge:
// (reply bytes + 2) x this / baud.
inline constexpr std::uint32_t kReplyTimeFactor = 100000;
// A "WAKEUP" banner counts only within this many bytes of an attempt: past that, the bytes
// are the reply's payload (a configuration record may carry any text, even "WAKEUP").
inline constexpr std::size_t kWakeupSearchBytes = 16;

// --- Pausing and stopping the acquisition thread ------------------------------------------------

// A command waits stop wait + this for the loop to report that it has paused.
inline constexpr std::uint32_t kPauseExtraMs = 5000;
// Disconnect and stop wait stop wait + this for the loop to end.
inline constexpr std::uint32_t kStopExtraMs = 1000;
// A paused loop looks at its running flag again after this long.
inline constexpr std::uint32_t kPausedPollMs = 1000;
// While a command waits for the pause (or a stop for the end of the thread) the loop's read is
// woken this often, so that a read begun just after a wake-up does not hold the line for a
// whole read time-out.
inline constexpr std::uint32_t kReaderWakeIntervalMs = 20;
// While the line is gone (the port hung up) the acquisition loop looks again this often rather
// than spinning on reads that fail at once.
inline constexpr std::uint32_t kLineLostRetryMs = 100;

// --- Waking the instrument -------------------------------------------------------------------

// Soft break: the token follows the '@' preamble after this / baud + kSoftBreakGapMs.
inline constexpr std::uint32_t kSoftBreakGapFactor = 100000;
inline constexpr std::uint32_t kSoftBreakGapMs = 100;
// Wake-up method 2 waits this long between the soft and the hardware break.
inline constexpr std::uint32_t kBreakSequenceGapMs = 500;
// The banner must come within this / baud + kWakeupAnswerMs + T.
inline constexpr std::uint32_t kWakeupAnswerFactor = 1000000;
inline constexpr std::uint32_t kWakeupAnswerMs = 2000;
// After a wake-up the instrument is left this long to settle before "II".
inline constexpr std::uint32_t kSettleAfterWakeupMs = 1000;

// --- Mode changes ---------------------------------------------------------------------------

// "MC" gets T + this.
inline constexpr std::uint32_t kConfirmCommandExtraMs = 1000;
// After a confirmation the instrument needs this long, and this / baud more, before "II".
inline constexpr std::uint32_t kSettleAfterConfirmMs = 1000;
inline constexpr std::uint32_t kSettleAfterConfirmFactor = 1000000;
// "II" after "RM" gets T + this.
inline constexpr std::uint32_t kDataRetrievalStateExtraMs = 2000;
// Attempts of SetCommandMode and SetDataRetMode.
inline constexpr int kModeAttempts = 3;

// --- Line speed ---------------------------------------------------------------------------------

// During the baud search T and the port's read and write constants drop to this.
inline constexpr std::uint32_t kBaudSearchTimeoutMs = 100;
// After a silent candidate in the first pass the line is drained for at most this long.
inline constexpr std::uint32_t kBaudSearchDrainMs = 2000;
// "BR" is sent this long after the last exchange, and the port follows this long after it.
inline constexpr std::uint32_t kBeforeBaudChangeMs = 200;
inline constexpr std::uint32_t kAfterBaudChangeMs = 1000;
// "ST" after a refused "SB" gets T + this.
inline constexpr std::uint32_t kStartAfterStoreExtraMs = 2000;

// --- Connecting ---------------------------------------------------------------------------------

// Between the wake-up banner and "ID".
inline constexpr std::uint32_t kBannerToIdMs = 500;
// "ID" and "RP" get T + this.
inline constexpr std::uint32_t kIdentificationExtraMs = 1000;
// How long "Unable to read configuration.\rSetting defaults..." stays in the progress window.
inline constexpr std::uint32_t kDefaultsNoticeMs = 1000;

// --- Configuration, clock and status ------------------------------------------------------------

// Record reads ("GA", "GC", "GP", "GH", "GT") get T + this.
inline constexpr std::uint32_t kRecordReadExtraMs = 1000;
// "RC" gets T + this, "SC" T + kSetClockExtraMs.
inline constexpr std::uint32_t kGetClockExtraMs = 1500;
inline constexpr std::uint32_t kSetClockExtraMs = 2000;
// Pause before the 514-byte "CC".
inline constexpr std::uint32_t kBeforeWriteConfigMs = 10;
// "RC" is answered this long after the computer's clock was read: 8 bytes of 10 bits at the
// line speed (kClockTransferBits / baud seconds) plus a fixed delay.
inline constexpr double kClockTransferBits = 80.0;
inline constexpr double kClockFixedDelaySeconds = 0.000412;
// SetClock adds a second when the last reading's fraction is this far ahead of now.
inline constexpr double kClockFractionLimitSeconds = 0.5;

}  // namespace hydrel::link
