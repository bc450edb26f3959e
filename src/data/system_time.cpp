#include "data/system_time.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "data/byte_order.h"
#include "data/calendar.h"

namespace hydrel {
namespace {

constexpr std::int64_t kTicksPerMillisecond = 10'000;  // file times count 100 ns
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// File time of 1970-01-01 00:00, where calendar seconds begin.
constexpr FileTime kFileTimeOf1970 = 116'444'736'000'000'000;
constexpr std::uint16_t kMillisecondsPerSecond = 1000;
constexpr double kMillisecondsPerDay = 86'400'000.0;

// Text of fields that are no real date, whatever the format asked for.
constexpr const char* kInvalidDateText = "Invalid DateTime";
// Enough for any date format; a format that produces more is cut to nothing.
constexpr std::size_t kMaxFormattedLength = 4096;

std::int64_t FileTimeOrZero(const CSystemTime& time) {
    return static_cast<std::int64_t>(time.ToFileTime().value_or(0));
}

// Moves `time` by `count` units of `ticksPerUnit` file-time ticks; false when the fields are no
// real date or the result leaves the range of file times.
bool AddTicks(CSystemTime& time, std::int64_t count, std::int64_t ticksPerUnit) {
    const std::optional<FileTime> start = time.ToFileTime();
    if (!start) return false;
    std::int64_t delta = 0;
    std::int64_t result = 0;
    if (__builtin_mul_overflow(count, ticksPerUnit, &delta)) return false;
    if (__builtin_add_overflow(static_cast<std::int64_t>(*start), delta, &result)) return false;
    if (result < 0) return false;
    const auto fileTime = static_cast<FileTime>(result);
    time.SetFromFileTime(&fileTime);
    return true;
}

std::tm TmFromFields(const CalendarFields& fields) {
    const std::int64_t days = calendar::DaysFromCivil(fields.wYear, fields.wMonth, fields.wDay);
    std::tm tm{};
    tm.tm_year = fields.wYear - 1900;
    tm.tm_mon = fields.wMonth - 1;
    tm.tm_mday = fields.wDay;
    tm.tm_hour = fields.wHour;
    tm.tm_min = fields.wMinute;
    tm.tm_sec = fields.wSecond;
    tm.tm_wday = static_cast<int>(calendar::DayOfWeek(days));
    tm.tm_yday = static_cast<int>(days - calendar::DaysFromCivil(fields.wYear, 1, 1));
    return tm;
}

// strftime into a string. A trailing blank in the pattern tells an empty result apart from a
// buffer that was too small.
std::string FormatTm(const std::tm& tm, const char* format) {
    const std::string pattern = std::string(format) + " ";
    std::string buffer(64 + 4 * pattern.size(), '\0');
    while (buffer.size() <= kMaxFormattedLength) {
        const std::size_t length =
            std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &tm);
        if (length > 0) return buffer.substr(0, length - 1);
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

// Clock bytes hold two BCD digits; anything above 0x99 reads as 0x99 and nibbles above 9 are
// taken at face value (0x1F is 25), as the instrument software always has.
constexpr std::uint8_t kBcdMax = 0x99;
constexpr unsigned kClockValueMax = 99;
// Two-digit clock years from 90 on belong to the 1990s, the others to 2000-2089.
constexpr unsigned kFirstYearOf1900s = 90;

inline unsigned DecodeBcd(std::uint32_t byte) {
    const unsigned clamped = std::min<unsigned>(byte & 0xFF, kBcdMax);
    return (clamped >> 4) * 10 + (clamped & 0x0F);
}

inline std::uint8_t EncodeBcd(unsigned value) {
    value = std::min(value, kClockValueMax);
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

enum ClockByte { kMinuteByte = 0, kSecondByte, kDayByte, kHourByte, kYearByte, kMonthByte };

ClockBytes InvalidClock() {
    ClockBytes clock;
    clock.fill(kBcdMax);
    return clock;
}

}  // namespace

CSystemTime::CSystemTime(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                         std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                         std::uint16_t ms) {
    wYear = year;
    wMonth = month;
    wDay = day;
    wHour = hour;
    wMinute = minute;
    wSecond = second;
    wMilliseconds = ms;
    if (calendar::IsRealDate(*this)) {
        wDayOfWeek = static_cast<std::uint16_t>(
            calendar::DayOfWeek(calendar::DaysFromCivil(year, month, day)));
    }
}

int CSystemTime::Clear() {
    static_cast<CalendarFields&>(*this) = CalendarFields{};
    return 0;
}

int CSystemTime::Compare(const CSystemTime& other) const {
    const std::uint16_t mine[] = {wYear, wMonth, wDay, wHour, wMinute, wSecond, wMilliseconds};
    const std::uint16_t theirs[] = {other.wYear,   other.wMonth,  other.wDay,         other.wHour,
                                    other.wMinute, other.wSecond, other.wMilliseconds};
    for (std::size_t i = 0; i < std::size(mine); ++i) {
        if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

bool CSystemTime::IsEmpty() const { return Compare(CSystemTime{}) == 0; }

double CSystemTime::GetDate() const { return ToOleDate().date; }

double CSystemTime::GetDateMs() const {
    // The whole seconds go through the calendar conversion; the milliseconds are added as a
    // fraction of a day, which keeps them exact enough to come back by SetFromDate.
    const OleDate seconds = ToOleDate();
    if (!seconds.valid) return 0.0;
    return seconds.date + wMilliseconds * kOleMillisecond;
}

void CSystemTime::SetFromFileTime(const FileTime* fileTime) {
    const std::optional<CalendarFields> fields =
        fileTime ? calendar::FileTimeToFields(*fileTime) : std::nullopt;
    if (!fields) {
        Clear();
        return;
    }
    static_cast<CalendarFields&>(*this) = *fields;
}

void CSystemTime::SetFromSystemTime(const CalendarFields* fields) {
    if (!fields) {
        Clear();
        return;
    }
    static_cast<CalendarFields&>(*this) = *fields;
}

void CSystemTime::SetFromOleDate(OleDate date) {
    if (!date.valid) {
        Clear();
        return;
    }
    SetFromDateNoMs(date.date);
}

void CSystemTime::SetFromTimeT(const std::int64_t* seconds) {
    std::tm tm{};
    const auto time = seconds ? static_cast<std::time_t>(*seconds) : std::time_t{0};
    if (!seconds || !localtime_r(&time, &tm) || tm.tm_year < -1900 ||
        tm.tm_year > std::numeric_limits<std::uint16_t>::max() - 1900) {
        Clear();
        return;
    }
    wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
    wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
    wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    wDay = static_cast<std::uint16_t>(tm.tm_mday);
    wHour = static_cast<std::uint16_t>(tm.tm_hour);
    wMinute = static_cast<std::uint16_t>(tm.tm_min);
    // A leap second shows as second 60 in some zones; the calendar has none.
    wSecond = static_cast<std::uint16_t>(std::min(tm.tm_sec, 59));
    wMilliseconds = 0;
}

void CSystemTime::Assign(const CSystemTime* other) { SetFromSystemTime(other); }

void CSystemTime::SetFromDate(double date) {
    // The millisecond part of the day, taken apart unit by unit so that the whole days, hours
    // and minutes do not eat the precision of the fraction.
    double part = date - std::trunc(date);
    part = part * 24 - std::trunc(part * 24);
    part = part * 60 - std::trunc(part * 60);
    part = part * 60 - std::trunc(part * 60);
    const double milliseconds = part * 1000;
    const double rounded = milliseconds + 0.5;
    if (rounded < 1 || rounded > kMillisecondsPerSecond) {
        // Within half a millisecond of a whole second: the nearest second is the answer.
        SetFromDateNoMs(date);
        return;
    }
    // Remove the unrounded milliseconds so that the whole-second conversion, which rounds to
    // the nearest second, cannot round up into the next second.
    SetFromDateNoMs(date - milliseconds / kMillisecondsPerDay);
    wMilliseconds = static_cast<std::uint16_t>(rounded);
    if (wMilliseconds >= kMillisecondsPerSecond) {
        // 999.5 ms or more of a second is the next whole second.
        wMilliseconds = 0;
        AddSeconds(1);
    }
}

void CSystemTime::SetFromDateNoMs(double date) {
    const std::optional<CalendarFields> fields = calendar::OleDateToFields(date);
    if (!fields) {
        Clear();
        return;
    }
    static_cast<CalendarFields&>(*this) = *fields;
}

std::optional<std::int64_t> CSystemTime::ToTimeT() const {
    // Calendar seconds start in 1970; earlier local times are refused rather than negative.
    constexpr std::uint16_t kFirstYear = 1970;
    if (wYear < kFirstYear || !calendar::IsRealDate(*this)) return std::nullopt;
    std::tm tm = TmFromFields(*this);
    tm.tm_isdst = -1;  // daylight saving as the zone has it on that day
    const std::time_t seconds = std::mktime(&tm);
    if (seconds < 0) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

OleDate CSystemTime::ToOleDate() const {
    if (!calendar::IsRealDate(*this)) return {};
    return {*calendar::FieldsToOleDate(*this), true};
}

std::optional<FileTime> CSystemTime::ToFileTime() const {
    return calendar::FieldsToFileTime(*this);
}

void CSystemTime::SetToNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const FileTime fileTime = kFileTimeOf1970 +
                              static_cast<FileTime>(now.tv_sec) * kTicksPerSecond +
                              static_cast<FileTime>(now.tv_nsec) / 100;
    SetFromFileTime(&fileTime);
}

bool CSystemTime::SetComputerClock() const {
    // Plain clock_settime: without the right to set the clock the call is refused and the
    // refusal is the answer. No privilege is raised for it.
    const std::optional<FileTime> fileTime = ToFileTime();
    if (!fileTime || *fileTime < kFileTimeOf1970) return false;
    const FileTime sinceEpoch = *fileTime - kFileTimeOf1970;
    timespec time{};
    time.tv_sec = static_cast<time_t>(sinceEpoch / kTicksPerSecond);
    time.tv_nsec = static_cast<long>(sinceEpoch % kTicksPerSecond * 100);
    return clock_settime(CLOCK_REALTIME, &time) == 0;
}

CSystemTime& CSystemTime::operator=(OleDate date) {
    SetFromOleDate(date);
    return *this;
}

std::int64_t CSystemTime::DiffMs(const CSystemTime& other) const {
    return (FileTimeOrZero(*this) - FileTimeOrZero(other)) / kTicksPerMillisecond;
}

std::int64_t CSystemTime::DiffSeconds(const CSystemTime& other) const {
    return (FileTimeOrZero(*this) - FileTimeOrZero(other)) / kTicksPerSecond;
}

bool CSystemTime::AddMs(std::int64_t ms) { return AddTicks(*this, ms, kTicksPerMillisecond); }

bool CSystemTime::AddSeconds(std::int64_t seconds) {
    return AddTicks(*this, seconds, kTicksPerSecond);
}

std::string CSystemTime::Format(const char* format) const {
    if (!calendar::IsRealDate(*this)) return kInvalidDateText;
    const std::tm tm = TmFromFields(*this);
    if (format) return FormatTm(tm, format);
    // The locale's short date, then the time with milliseconds.
    char milliseconds[16];
    std::snprintf(milliseconds, sizeof milliseconds, ".%3.3d", wMilliseconds);
    return FormatTm(tm, "%x %H:%M:%S") + milliseconds;
}

long CSystemTime::SelfCheck() {
    return SelfCheckSpan(CSystemTime(1999, 1, 1), CSystemTime(2100, 1, 1), 1);
}

long CSystemTime::SelfCheckSpan(const CSystemTime& first, const CSystemTime& end,
                                std::int64_t stepMs) {
    const std::optional<FileTime> from = first.ToFileTime();
    const std::optional<FileTime> to = end.ToFileTime();
    std::int64_t step = 0;
    if (!from || !to || stepMs <= 0 ||
        __builtin_mul_overflow(stepMs, kTicksPerMillisecond, &step)) {
        return 0;
    }
    long mismatches = 0;
    for (FileTime tick = *from; tick < *to; tick += static_cast<FileTime>(step)) {
        CSystemTime expected;
        expected.SetFromFileTime(&tick);
        SetFromSystemTime(&expected);
        SetFromDate(GetDateMs());
        if (Compare(expected) != 0) ++mismatches;
        if (*to - tick <= static_cast<FileTime>(step)) break;
    }
    return mismatches;
}

void DecodeClock(std::uint16_t milliseconds, std::uint32_t bytes0to3, std::uint16_t bytes4to5,
                 CalendarFields& out) {
    const unsigned year = DecodeBcd(bytes4to5);
    out.wYear = static_cast<std::uint16_t>(year < kFirstYearOf1900s ? 2000 + year : 1900 + year);
    out.wMonth = static_cast<std::uint16_t>(DecodeBcd(bytes4to5 >> 8));
    out.wDay = static_cast<std::uint16_t>(DecodeBcd(bytes0to3 >> 16));
    out.wHour = static_cast<std::uint16_t>(DecodeBcd(bytes0to3 >> 24));
    out.wMinute = static_cast<std::uint16_t>(DecodeBcd(bytes0to3));
    out.wSecond = static_cast<std::uint16_t>(DecodeBcd(bytes0to3 >> 8));
    out.wMilliseconds = milliseconds;
}

void DecodeClock(const std::uint8_t* clock, std::uint16_t milliseconds, CalendarFields& out) {
    DecodeClock(milliseconds, ReadU32(clock), ReadU16(clock + kYearByte), out);
}

double DecodeClockToDate(std::uint32_t bytes0to3, std::uint16_t bytes4to5) {
    CalendarFields fields;
    DecodeClock(0, bytes0to3, bytes4to5, fields);
    if (!calendar::IsRealDate(fields)) return 0.0;
    return *calendar::FieldsToOleDate(fields);
}

double DecodeClockToDate(const std::uint8_t* clock) {
    return DecodeClockToDate(ReadU32(clock), ReadU16(clock + kYearByte));
}

ClockBytes EncodeClock(const CalendarFields& fields) {
    ClockBytes clock;
    clock[kMinuteByte] = EncodeBcd(fields.wMinute);
    clock[kSecondByte] = EncodeBcd(fields.wSecond);
    clock[kDayByte] = EncodeBcd(fields.wDay);
    clock[kHourByte] = EncodeBcd(fields.wHour);
    clock[kYearByte] = EncodeBcd(fields.wYear % 100);
    clock[kMonthByte] = EncodeBcd(fields.wMonth);
    return clock;
}

ClockBytes EncodeDateToClock(double date, bool invalid) {
    if (invalid) return InvalidClock();
    const std::optional<CalendarFields> fields = calendar::OleDateToFields(date);
    return fields ? EncodeClock(*fields) : InvalidClock();
}

void CTickCount::Start() { start_ = Now(); }

std::uint32_t CTickCount::Elapsed() const { return Now() - start_; }

std::uint32_t CTickCount::Now() {
    // A 32-bit millisecond counter that wraps after 49.7 days, like the tick counts the
    // time-outs were written for; unsigned subtraction survives one wrap.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

}  // namespace hydrel
