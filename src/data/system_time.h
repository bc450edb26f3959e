#pragma once
// Calendar time values: the one time type of the program, the instrument's BCD clock bytes and
// an elapsed-time counter. All times are naive calendar times; only the operations that name
// local time or UTC touch a time zone.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace hydrel {

// The eight calendar fields, in the order the instrument software has always kept them.
struct CalendarFields {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;  // 0 = Sunday; ignored by comparisons
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// 100-nanosecond ticks since 1601-01-01 00:00.
using FileTime = std::uint64_t;

// An OLE automation date (days since 1899-12-30 00:00, the fraction is the time of day)
// paired with a validity flag.
struct OleDate {
    double date = 0.0;
    bool valid = false;
};

inline constexpr double kOleSecond = 1.0 / 86400.0;
inline constexpr double kOleMillisecond = kOleSecond / 1000.0;

class CSystemTime : public CalendarFields {
public:
    CSystemTime() = default;
    explicit CSystemTime(const CalendarFields& fields) : CalendarFields(fields) {}
    CSystemTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour = 0,
                std::uint16_t minute = 0, std::uint16_t second = 0, std::uint16_t ms = 0);

    int Clear();
    int Compare(const CSystemTime& other) const;  // -1, 0, +1; wDayOfWeek takes no part
    bool IsEmpty() const;

    double GetDate() const;    // year to second; 0.0 for fields that are no real date
    double GetDateMs() const;  // including the milliseconds; 0.0 as GetDate

    void SetFromFileTime(const FileTime* fileTime);
    void SetFromSystemTime(const CalendarFields* fields);
    void SetFromOleDate(OleDate date);
    void SetFromTimeT(const std::int64_t* seconds);  // local calendar time
    void Assign(const CSystemTime* other);
    void SetFromDate(double date);      // keeps milliseconds
    void SetFromDateNoMs(double date);  // whole seconds

    // Calendar seconds of the fields read as local time; nullopt when the platform cannot
    // convert them (years before 1970, fields out of range).
    std::optional<std::int64_t> ToTimeT() const;
    OleDate ToOleDate() const;
    // File time of the fields; nullopt when they are no real date.
    std::optional<FileTime> ToFileTime() const;

    void SetToNow();  // the computer's current UTC time, milliseconds included
    // Sets the computer's clock (UTC) to this value. Never raises privileges: a refusal is
    // reported as false.
    bool SetComputerClock() const;

    // Assignment from an OLE date with validity flag; calendar seconds and file times have
    // their setters only, since both are plain integers.
    CSystemTime& operator=(OleDate date);

    bool operator==(const CSystemTime& other) const { return Compare(other) == 0; }
    bool operator!=(const CSystemTime& other) const { return Compare(other) != 0; }
    bool operator>(const CSystemTime& other) const { return Compare(other) > 0; }
    bool operator<(const CSystemTime& other) const { return Compare(other) < 0; }

    // Differences of the file times, truncated toward zero; fields that are no real date count
    // as file time 0.
    std::int64_t DiffMs(const CSystemTime& other) const;       // this minus other
    std::int64_t DiffSeconds(const CSystemTime& other) const;  // this minus other
    bool AddMs(std::int64_t ms);
    bool AddSeconds(std::int64_t seconds);

    // With a format: strftime directives over year to second, "Invalid DateTime" for fields
    // that are no real date. Without (nullptr): the locale's short date, " %H:%M:%S" and
    // ".%3.3d" of the milliseconds.
    std::string Format(const char* format = nullptr) const;

    // Sweeps every millisecond of 1999-2099 through the OLE date conversions; a development
    // check, never called in normal operation. Returns the number of mismatches.
    long SelfCheck();
    // The same sweep from `first` up to (not including) `end` in steps of `stepMs`; leaves this
    // value at the last time checked.
    long SelfCheckSpan(const CSystemTime& first, const CSystemTime& end, std::int64_t stepMs);
};

// The instrument clock: six BCD bytes in the order minute, second, day, hour, year, month.
using ClockBytes = std::array<std::uint8_t, 6>;

// Decodes clock bytes 0-3 (one little-endian 32-bit word) and 4-5 (one 16-bit word) without
// validity checks; bytes above 0x99 read as 0x99. wDayOfWeek of `out` is left unchanged.
void DecodeClock(std::uint16_t milliseconds, std::uint32_t bytes0to3, std::uint16_t bytes4to5,
                 CalendarFields& out);
// The same from six bytes in record order.
void DecodeClock(const std::uint8_t* clock, std::uint16_t milliseconds, CalendarFields& out);
// OLE date of the clock, or 0.0 when the bytes do not form a valid date.
double DecodeClockToDate(std::uint32_t bytes0to3, std::uint16_t bytes4to5);
double DecodeClockToDate(const std::uint8_t* clock);

ClockBytes EncodeClock(const CalendarFields& fields);
// Every byte 0x99 (the invalid clock) when `invalid` is set or the date cannot be converted.
ClockBytes EncodeDateToClock(double date, bool invalid);

// Elapsed milliseconds on the computer's 32-bit tick counter; survives one wrap.
class CTickCount {
public:
    virtual ~CTickCount() = default;
    void Start();
    std::uint32_t Elapsed() const;
    static std::uint32_t Now();

private:
    std::uint32_t start_ = 0;
};

}  // namespace hydrel
