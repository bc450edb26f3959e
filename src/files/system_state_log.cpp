// The system state log: one line per event found in the error and status words of the records.

#include "files/system_state_log.h"

#include <cstdio>

#include "data/byte_order.h"
#include "data/calendar.h"
#include "data/record_ids.h"

namespace hydrel {
namespace {

// Where the clock and the codes sit in the records the log watches.
constexpr std::size_t kClockOffset = 4;
constexpr std::size_t kClockBytes = 6;

// Records with the common sensor header: error int16 at 10, battery at 14, status at 25.
constexpr std::size_t kHeaderError = 10;
constexpr std::size_t kHeaderBattery = 14;
constexpr std::size_t kHeaderStatus = 25;
// High-resolution profiles: the sub-second count at 10 moves the error word to 12.
constexpr std::size_t kHighResSubSecond = 10;
constexpr std::size_t kHighResError = 12;
// Velocimeter system data: battery at 10, error byte at 22, status byte at 23.
constexpr std::size_t kSystemBattery = 10;
constexpr std::size_t kSystemError = 22;
constexpr std::size_t kSystemStatus = 23;

// Error word bits.
constexpr std::uint16_t kCompassFailure = 1u << 0;
constexpr std::uint16_t kMeasurementFailure = 1u << 1;
constexpr std::uint16_t kSensorFailure = 1u << 2;
constexpr std::uint16_t kTagBitError = 1u << 3;
constexpr std::uint16_t kFlashFailure = 1u << 4;
constexpr std::uint16_t kCtReadFailure = 1u << 6;

// Status byte bits.
constexpr std::uint8_t kOrientationDown = 1u << 0;
constexpr std::uint8_t kPitchOutOfRange = 1u << 2;
constexpr std::uint8_t kRollOutOfRange = 1u << 3;
constexpr std::uint8_t kWakeupMask = 0x30;
constexpr std::uint8_t kWakeupBadPower = 0x00;
constexpr std::uint8_t kWakeupPowerOn = 0x10;
constexpr std::uint8_t kWakeupBreak = 0x20;
constexpr std::uint8_t kWakeupRtcAlarm = 0x30;

// Below 8.0 V the instrument may no longer sample regularly.
constexpr std::uint16_t kLowBatteryTenths = 80;

// Level column, 15 characters each.
constexpr std::string_view kInfo = "    Info       ";
constexpr std::string_view kWarning = "    Warning    ";
constexpr std::string_view kError = "    Error      ";

constexpr std::string_view kHeaderTitle = "Date and Time";
constexpr std::string_view kHeaderColumns = "    Ecode Scode Level      Description";

// The file is a text file: every line ends with CR LF on disk.
constexpr std::string_view kLineEnd = "\r\n";

bool HasCommonHeader(std::uint8_t id) {
    switch (id) {
        case record_id::kVelocity:
        case record_id::kLongProfile:
        case record_id::kProfile:
        case record_id::kLongProfile3Beams:
        case record_id::kProfileVariant:
        case record_id::kAmplitudeProfile:
        case record_id::kVelocityExtended:
        case record_id::kDiagnostics:
        case record_id::kVelocityLongHeader:
            return true;
        default:
            return false;
    }
}

// The calendar range of OLE dates, which is what a record time must fall into.
constexpr std::uint16_t kFirstYear = 100;
constexpr std::uint16_t kLastYear = 9999;
constexpr std::uint16_t kHoursPerDay = 24;
constexpr std::uint16_t kMinutesPerHour = 60;
constexpr std::uint16_t kSecondsPerMinute = 60;

// True when the fields name a real calendar second (no 31 February, no hour 24). Checked on
// every record, so by the fields themselves rather than through a date conversion.
bool IsRealTime(const CalendarFields& t) {
    return t.wYear >= kFirstYear && t.wYear <= kLastYear && t.wMonth >= 1 && t.wMonth <= 12 &&
           t.wDay >= 1 && t.wDay <= calendar::DaysInMonth(t.wYear, t.wMonth) &&
           t.wHour < kHoursPerDay && t.wMinute < kMinutesPerHour && t.wSecond < kSecondsPerMinute;
}

CSystemTime ClockTime(const std::uint8_t* record, std::uint16_t milliseconds) {
    CSystemTime time;
    DecodeClock(record + kClockOffset, milliseconds, time);
    return time;
}

// The line prefix: the time, then the error word and the status byte in hexadecimal.
std::string LinePrefix(const StateLogEntry& entry) {
    char codes[32];
    std::snprintf(codes, sizeof codes, "%6.2x%6.2x", static_cast<unsigned>(entry.error),
                  static_cast<unsigned>(entry.status));
    return entry.time.Format() + codes;
}

}  // namespace

std::optional<StateLogEntry> CSystemStateLog::DecodeRecord(const std::uint8_t* record,
                                                           std::size_t length) {
    if (record == nullptr || length < kClockOffset + kClockBytes) return std::nullopt;
    const std::uint8_t id = record[1];
    StateLogEntry entry;
    if (HasCommonHeader(id) || id == record_id::kHighResProfile ||
        id == record_id::kHighResSubRecord) {
        if (length <= kHeaderStatus) return std::nullopt;
        const bool highRes = !HasCommonHeader(id);
        const std::uint16_t ms = highRes ? ReadU16(record + kHighResSubSecond) : 0;
        entry.time = ClockTime(record, ms);
        entry.error = ReadU16(record + (highRes ? kHighResError : kHeaderError));
        entry.status = record[kHeaderStatus];
        entry.battery = ReadU16(record + kHeaderBattery);
        return entry;
    }
    if (id == record_id::kVelocimeterSystem) {
        if (length <= kSystemStatus) return std::nullopt;
        entry.time = ClockTime(record, 0);
        entry.error = record[kSystemError];
        entry.status = record[kSystemStatus];
        entry.battery = ReadU16(record + kSystemBattery);
        return entry;
    }
    return std::nullopt;
}

void CSystemStateLog::Reset() {
    events_found_ = false;
    first_seen_ = false;
    rtc_alarm_seen_ = false;
    previous_wakeup_ = 0;
    previous_error_ = 0;
    previous_status_ = 0;
    first_status_ = 0;
    last_ = StateLogEntry{};
}

void CSystemStateLog::Open(const CSystemTime& now, std::string& out) {
    Reset();
    std::string title(kHeaderTitle);
    const std::size_t width = now.Format().size();
    if (title.size() < width) title.resize(width, ' ');
    out += title;
    out += kHeaderColumns;
    out += kLineEnd;
}

void CSystemStateLog::Open(std::string& out) {
    CSystemTime now;
    now.SetToNow();
    Open(now, out);
}

void CSystemStateLog::LogRecord(const std::uint8_t* record, std::size_t length, OleDate spanEnd,
                                std::string& out) {
    if (const std::optional<StateLogEntry> entry = DecodeRecord(record, length)) {
        Log(*entry, spanEnd, out);
    }
}

void CSystemStateLog::WriteLine(const std::string& prefix, std::string_view level,
                                std::string_view text, std::string& out) const {
    out += prefix;
    out += level;
    out += text;
    out += kLineEnd;
}

void CSystemStateLog::Log(const StateLogEntry& entry, OleDate spanEnd, std::string& out) {
    // A record without a real clock, or one after the chosen span, says nothing reliable.
    if (!IsRealTime(entry.time)) return;
    if (spanEnd.valid && entry.time.GetDateMs() > spanEnd.date) return;

    // Most records log nothing: the prefix is built only for the first line that needs it.
    std::string prefix;
    bool events = false;
    auto line = [&](std::string_view level, std::string_view text, bool suspicious) {
        if (prefix.empty()) prefix = LinePrefix(entry);
        WriteLine(prefix, level, text, out);
        events = events || suspicious;
    };

    const bool first = !first_seen_;
    if (first) line(kInfo, "First measurement", false);

    const std::uint16_t error = entry.error;
    if (error & kCompassFailure) line(kError, "Compass failure", true);
    if (error & kMeasurementFailure) line(kError, "Measurement failure", true);
    if (error & kSensorFailure) line(kError, "Sensor failure", true);
    if (error & kTagBitError) line(kError, "Tag bit error", true);
    if (error & kFlashFailure) line(kError, "Flash failure", true);
    // A CT sensor that stays silent is reported once, when it starts failing.
    if ((error & kCtReadFailure) && !(previous_error_ & kCtReadFailure)) {
        line(kError, "CT sensor read failure", true);
    }

    const std::uint8_t status = entry.status;
    const bool swivo = type_ == InstrumentType::Swivo;
    if (!first && ((status ^ previous_status_) & kOrientationDown)) {
        if (status & kOrientationDown) {
            line(kWarning,
                 swivo ? "Orientation changed to Down (probe pointing Up)"
                       : "Orientation changed to Down",
                 true);
        } else {
            line(kWarning,
                 swivo ? "Orientation changed to Up (probe pointing Down)"
                       : "Orientation changed to Up",
                 true);
        }
    }
    if (status & kPitchOutOfRange) line(kError, "Pitch out of range", true);
    if (status & kRollOutOfRange) line(kError, "Roll out of range", true);

    // Wake-up cause. A deployment normally wakes on its RTC alarm: the first alarm is not
    // reported, and a later one only after another kind of wake-up came between.
    const std::uint8_t wakeup = status & kWakeupMask;
    bool report = false;
    if (!(first && (wakeup == kWakeupBreak || wakeup == kWakeupRtcAlarm))) {
        report = wakeup != previous_wakeup_ && rtc_alarm_seen_;
    }
    switch (wakeup) {
        case kWakeupBadPower:
            line(kError, "Wakeup state: Bad Power", true);
            break;
        case kWakeupPowerOn:
            line(kWarning, "Wakeup state: Power On", false);
            break;
        case kWakeupBreak:
            if (report) line(kWarning, "Wakeup state: Break", true);
            break;
        default:  // RTC alarm
            if (report) line(kInfo, "Wakeup state: RTC Alarm", true);
            break;
    }
    previous_wakeup_ = wakeup;
    if (wakeup == kWakeupRtcAlarm) rtc_alarm_seen_ = true;

    // The Longra runs from a different supply and never reports a low battery.
    if (entry.battery < kLowBatteryTenths && type_ != InstrumentType::Longra) {
        line(kWarning, "Battery depleted (may cause irregular sampling)", false);
    }

    if (first) first_status_ = status;
    previous_error_ = error;
    previous_status_ = status;
    first_seen_ = true;
    events_found_ = events_found_ || events;
    last_ = entry;
}

bool CSystemStateLog::Close(std::string& out) {
    if (first_seen_) WriteLine(LinePrefix(last_), kInfo, "Last measurement", out);
    return events_found_;
}

}  // namespace hydrel
