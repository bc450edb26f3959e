/*
 * Converts between calendar fields, day counts since 1970-01-01, OLE automation dates (whole days
 * since 1899-12-30 plus the time of day as a fraction) and file times (100 ns ticks since
 * 1601-01-01). Every conversion goes through DaysFromCivil and CivilFromDays, which work in
 * 400-year eras of 146097 days, so any year maps without loops, negative day counts included. The
 * OLE conversion lets overflowing day and time fields carry into the day count, while the
 * file-time conversion refuses them. IsRealDate gives the strict check without a round trip.
 */
#include "data/calendar.h"

#include <cmath>
#include <limits>

namespace hydrel::calendar {
namespace {

// Day 0 of OLE dates is 1899-12-30: 25569 days before 1970-01-01.
constexpr std::int64_t kOleDaysBefore1970 = 25569;
// Day 0 of file times is 1601-01-01: 134774 days before 1970-01-01.
constexpr std::int64_t kFileTimeDaysBefore1970 = 134774;
constexpr std::int64_t kTicksPerSecond = 10'000'000;  // file times count 100 ns
constexpr std::int64_t kTicksPerMillisecond = 10'000;

// OLE dates span the years 100 to 9999; file times the years 1601 to 30827.
constexpr std::int64_t kFirstOleYear = 100;
constexpr std::int64_t kLastOleYear = 9999;
constexpr std::int64_t kFirstFileTimeYear = 1601;
constexpr std::int64_t kLastFileTimeYear = 30827;

// 1970-01-01 was a Thursday.
constexpr unsigned kDayOfWeek1970 = 4;

// Rounds the quotient towards minus infinity, whereas C++ division truncates towards zero.
// FloorDiv(-1, 400) is -1, not 0, so days before 1970 and years before 0 land in the right era.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Expects a 1970-based day count and a second of the day within 0..86399. Hour, minute and second
// are split from that single count.
CalendarFields FieldsFromDayAndSecond(std::int64_t days, std::int64_t second) {
    const CivilDate date = CivilFromDays(days);
    CalendarFields fields;
    fields.wYear = static_cast<std::uint16_t>(date.year);
    fields.wMonth = static_cast<std::uint16_t>(date.month);
    fields.wDay = static_cast<std::uint16_t>(date.day);
    fields.wDayOfWeek = static_cast<std::uint16_t>(DayOfWeek(days));
    fields.wHour = static_cast<std::uint16_t>(second / 3600);
    fields.wMinute = static_cast<std::uint16_t>(second / 60 % 60);
    fields.wSecond = static_cast<std::uint16_t>(second % 60);
    return fields;
}

std::int64_t SecondOfDay(const CalendarFields& fields) {
    return std::int64_t{fields.wHour} * 3600 + std::int64_t{fields.wMinute} * 60 + fields.wSecond;
}

}  // namespace

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

// Civil-from-days and days-from-civil over 400-year eras that begin on 1 March, so that the
// leap day is the last day of each shifted year.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // January and February count as the last months of the previous year, so 2024-02-29 is
    // computed in shifted year 2023.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
    // (153*m+2)/5 is the number of days before shifted month m. For June (m=3) it gives 461/5 =
    // 92, which is 31+30+31 for March to May.
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + std::int64_t{day} - 1;
    // One leap day per four years, minus one per century; no 400-year term is needed because
    // yearOfEra stays below 400.
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the day of 1970-01-01 counted from 0000-03-01, so the result becomes 1970-based.
    return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // The subtracted and added terms remove the era's leap days before dividing by 365, so the
    // division lands on the right year even on a leap day.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // This is the inverse of the month formula above. Day 92 of a shifted year gives 462/153 = 3,
    // which is June, and the day below becomes 92 - 92 + 1 = 1.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = static_cast<unsigned>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    date.month = static_cast<unsigned>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // Shifted months 10 and 11 are January and February of the next calendar year, which undoes
    // the shift made in DaysFromCivil.
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

unsigned DayOfWeek(std::int64_t days) {
    // The remainder is negative for days before 1970. Day -5 gives -1 and is corrected to 6,
    // Saturday 1969-12-27.
    const std::int64_t week = (days + kDayOfWeek1970) % 7;
    return static_cast<unsigned>(week < 0 ? week + 7 : week);
}

std::optional<double> FieldsToOleDate(const CalendarFields& fields) {
    if (fields.wMonth < 1 || fields.wMonth > 12) return std::nullopt;
    if (fields.wYear < kFirstOleYear || fields.wYear > kLastOleYear) return std::nullopt;
    // Starting from day 1 of the month and adding wDay-1 lets a day past the month's end roll on.
    // For 2023, 31 February becomes 1 February + 30 days = 3 March.
    const std::int64_t days = DaysFromCivil(fields.wYear, fields.wMonth, 1) +
                              std::int64_t{fields.wDay} - 1 + kOleDaysBefore1970;
    // Hours, minutes and seconds past their range also carry, because they are added to one total
    // before it is split back into day and fraction.
    const std::int64_t total = days * kSecondsPerDay + SecondOfDay(fields);
    const std::int64_t day = FloorDiv(total, kSecondsPerDay);
    const double time = static_cast<double>(total - day * kSecondsPerDay) / kSecondsPerDay;
    // Before day 0 the integer part counts backwards while the fraction still runs forwards
    // through the day: -1.25 is 1899-12-29 06:00.
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

std::optional<CalendarFields> OleDateToFields(double date) {
    if (!std::isfinite(date)) return std::nullopt;
    const double whole = std::trunc(date);
    // Only the whole day is checked here. A fraction on 9999-12-31 may still round up into year
    // 10000, which the check after the conversion refuses.
    if (whole < static_cast<double>(DaysFromCivil(kFirstOleYear, 1, 1) + kOleDaysBefore1970) ||
        whole > static_cast<double>(DaysFromCivil(kLastOleYear, 12, 31) + kOleDaysBefore1970)) {
        return std::nullopt;
    }
    std::int64_t days = static_cast<std::int64_t>(whole) - kOleDaysBefore1970;
    // Nearest second, halves upwards: a time a hair below a whole second is that second.
    std::int64_t second = std::llround(std::fabs(date - whole) * kSecondsPerDay);
    // A fraction that rounds to a full 86400 s becomes midnight of the following day.
    if (second >= kSecondsPerDay) {
        ++days;
        second -= kSecondsPerDay;
    }
    CalendarFields fields = FieldsFromDayAndSecond(days, second);
    if (fields.wYear > kLastOleYear) return std::nullopt;
    return fields;
}

bool IsRealDate(const CalendarFields& fields) {
    // Field by field: exactly the dates that convert to an OLE date and back unchanged (any
    // field out of its range moves the date on), without the two conversions. The data file
    // reader asks this for every record.
    return fields.wYear >= kFirstOleYear && fields.wYear <= kLastOleYear && fields.wMonth >= 1 &&
           fields.wMonth <= 12 && fields.wDay >= 1 &&
           fields.wDay <= DaysInMonth(fields.wYear, fields.wMonth) && fields.wHour < 24 &&
           fields.wMinute < 60 && fields.wSecond < 60;
}

std::optional<FileTime> FieldsToFileTime(const CalendarFields& fields) {
    // Unlike the OLE conversion, nothing carries here: every field must lie within its range.
    if (fields.wYear < kFirstFileTimeYear || fields.wYear > kLastFileTimeYear) return std::nullopt;
    // For a month outside 1-12, DaysInMonth returns 0, so every wDay fails this test.
    if (fields.wDay < 1 || fields.wDay > DaysInMonth(fields.wYear, fields.wMonth)) {
        return std::nullopt;
    }
    if (fields.wHour > 23 || fields.wMinute > 59 || fields.wSecond > 59 ||
        fields.wMilliseconds > 999) {
        return std::nullopt;
    }
    const std::int64_t days =
        DaysFromCivil(fields.wYear, fields.wMonth, fields.wDay) + kFileTimeDaysBefore1970;
    const std::int64_t seconds = days * kSecondsPerDay + SecondOfDay(fields);
    // Ticks are seconds times 10^7 plus milliseconds times 10^4. The year limit of 30827 keeps the
    // product below the int64 maximum.
    return static_cast<FileTime>(seconds * kTicksPerSecond +
                                 std::int64_t{fields.wMilliseconds} * kTicksPerMillisecond);
}

std::optional<CalendarFields> FileTimeToFields(FileTime fileTime) {
    // A value above the int64 maximum would turn negative after the cast.
    if (fileTime > static_cast<FileTime>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    const auto ticks = static_cast<std::int64_t>(fileTime);
    const std::int64_t seconds = ticks / kTicksPerSecond;
    // Plain division is enough here because the tick count is never negative at this point.
    const std::int64_t days = seconds / kSecondsPerDay - kFileTimeDaysBefore1970;
    CalendarFields fields = FieldsFromDayAndSecond(days, seconds % kSecondsPerDay);
    fields.wMilliseconds =
        static_cast<std::uint16_t>(ticks % kTicksPerSecond / kTicksPerMillisecond);
    return fields;
}

}  // namespace hydrel::calendar
