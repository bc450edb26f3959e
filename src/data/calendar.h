#pragma once
// Pure calendar arithmetic behind CSystemTime: civil dates as day counts, OLE automation dates
// and file times. No time zone is involved anywhere here.

#include <cstdint>
#include <optional>

#include "data/system_time.h"

namespace hydrel::calendar {

struct CivilDate {
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

bool IsLeapYear(std::int64_t year);
unsigned DaysInMonth(std::int64_t year, unsigned month);  // 0 for a month outside 1-12

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12; day may run past the month).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
CivilDate CivilFromDays(std::int64_t days);
unsigned DayOfWeek(std::int64_t days);  // 0 = Sunday

// Year to second of `fields` as an OLE date. Days and times past their range carry over into
// the next unit (31 February is 3 March); only a month outside 1-12 or a year outside the OLE
// range fails. Whether the fields were a real date is decided by converting back.
std::optional<double> FieldsToOleDate(const CalendarFields& fields);
// Calendar fields of an OLE date rounded to the nearest second; wMilliseconds 0, the day of
// the week set. Fails outside 0100-01-01 to 9999-12-31 and for values that are no number.
std::optional<CalendarFields> OleDateToFields(double date);
// True when the fields convert to an OLE date and back to the same year to second.
bool IsRealDate(const CalendarFields& fields);

// File time of fields that form a real date between 1601 and 30827, milliseconds included.
std::optional<FileTime> FieldsToFileTime(const CalendarFields& fields);
// Fields of a file time; fails for times with the top bit set.
std::optional<CalendarFields> FileTimeToFields(FileTime fileTime);

}  // namespace hydrel::calendar
