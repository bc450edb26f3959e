/*
 * Tests CSystemTime, a broken-down date and time with a day of week, through each conversion it
 * offers: OLE dates counted in days from 1899-12-30, 100-nanosecond file times from 1601, calendar
 * seconds from 1970, formatting, arithmetic and comparison. Field combinations that are no real
 * date must make every conversion fail rather than produce a date. The fixture sets the time zone
 * to UTC before its tests run, so the local-time conversions give the same fields on any machine.
 * The clock-byte tests cover the BCD clock of instrument records and need no fixture.
 */
#include "data/system_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "data/calendar.h"

namespace hydrel {
namespace {

constexpr double kMs = 1.0 / 86'400'000.0;  // one millisecond as a day fraction

// The tests read local time as UTC whatever the machine is set to.
class SystemTimeTest : public ::testing::Test {
protected:
    // setenv and tzset are POSIX. Running them once before the suite's first test means every
    // local-time call in it sees UTC.
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// Checks every field but the day of week, which the tests check on their own where it matters.
void ExpectFields(const CSystemTime& t, int year, int month, int day, int hour, int minute,
                  int second, int ms) {
    EXPECT_EQ(t.wYear, year);
    EXPECT_EQ(t.wMonth, month);
    EXPECT_EQ(t.wDay, day);
    EXPECT_EQ(t.wHour, hour);
    EXPECT_EQ(t.wMinute, minute);
    EXPECT_EQ(t.wSecond, second);
    EXPECT_EQ(t.wMilliseconds, ms);
}

struct OleCase {
    CSystemTime time;
    double date;
    int dayOfWeek;
};

TEST_F(SystemTimeTest, WellKnownOleDatesConvertBothWays) {
    // The day of week counts from 0 for Sunday, so day 0, Saturday 1899-12-30, is 6. Day 2 is
    // 1900-01-01 and day 61 is 1900-03-01. -1.25 is day -1 plus a quarter day forward, 1899-12-29
    // 06:00.
    const OleCase cases[] = {
        {CSystemTime(1899, 12, 30), 0.0, 6},       {CSystemTime(1900, 1, 1), 2.0, 1},
        {CSystemTime(1900, 3, 1), 61.0, 4},  // 1900 has no 29 February
        {CSystemTime(1970, 1, 1), 25569.0, 4},     {CSystemTime(2000, 1, 1), 36526.0, 6},
        {CSystemTime(2000, 2, 29), 36585.0, 2},    {CSystemTime(2000, 3, 1), 36586.0, 3},
        {CSystemTime(2000, 1, 1, 12), 36526.5, 6}, {CSystemTime(2000, 1, 1, 18), 36526.75, 6},
        {CSystemTime(1899, 12, 29, 6), -1.25, 5},  // before day 0 the time still runs forward
    };
    // Each date goes three ways: through GetDate, through ToOleDate, and back through
    // SetFromDateNoMs, which must also set the day of week.
    for (const OleCase& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_DOUBLE_EQ(c.time.GetDate(), c.date);
        const OleDate ole = c.time.ToOleDate();
        EXPECT_TRUE(ole.valid);
        EXPECT_DOUBLE_EQ(ole.date, c.date);
        CSystemTime back;
        back.SetFromDateNoMs(c.date);
        EXPECT_EQ(back, c.time);
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
    }
}

// Each case breaks one field: 31 February, hour 24, minute or second 60, month 0 or 13, day 0, 29
// February of 2100 (a century year not divisible by 400), 31 April, or the default-constructed
// time.
TEST_F(SystemTimeTest, FieldsThatAreNoRealDateAreInvalid) {
    const CSystemTime cases[] = {
        CSystemTime(2021, 2, 31),       CSystemTime(2021, 3, 5, 24),
        CSystemTime(2021, 3, 5, 0, 60), CSystemTime(2021, 3, 5, 0, 0, 60),
        CSystemTime(2021, 0, 5),        CSystemTime(2021, 13, 5),
        CSystemTime(2021, 4, 0),        CSystemTime(2100, 2, 29),
        CSystemTime(2021, 4, 31),       CSystemTime(),
    };
    for (const CSystemTime& t : cases) {
        SCOPED_TRACE(testing::Message() << t.wYear << "-" << t.wMonth << "-" << t.wDay << " "
                                        << t.wHour << ":" << t.wMinute << ":" << t.wSecond);
        EXPECT_FALSE(t.ToOleDate().valid);
        EXPECT_EQ(t.GetDate(), 0.0);
        EXPECT_EQ(t.GetDateMs(), 0.0);
        EXPECT_FALSE(t.ToFileTime());
        EXPECT_EQ(t.Format("%Y"), "Invalid DateTime");
        EXPECT_EQ(t.Format(), "Invalid DateTime");
    }
    // Leap days of years divisible by 400 or only by 4 stay valid, up to their last second.
    EXPECT_TRUE(CSystemTime(2000, 2, 29).ToOleDate().valid);
    EXPECT_TRUE(CSystemTime(2024, 2, 29, 23, 59, 59).ToOleDate().valid);
}

TEST_F(SystemTimeTest, RealDatesAreThoseThatSurviveTheRoundTrip) {
    // The field-by-field check must agree with converting to an OLE date and back, also at the
    // limits of the years such a date can hold.
    const CSystemTime cases[] = {
        CSystemTime(99, 12, 31),
        CSystemTime(100, 1, 1),
        CSystemTime(9999, 12, 31, 23, 59, 59),
        CSystemTime(10000, 1, 1),
        CSystemTime(2021, 2, 29),
        CSystemTime(2024, 2, 29),
        CSystemTime(2021, 3, 5, 24),
        CSystemTime(2021, 12, 31, 23, 59, 60),
    };
    // roundTrip stays false when ToOleDate refuses the fields, so IsRealDate must refuse them too.
    for (const CSystemTime& t : cases) {
        SCOPED_TRACE(testing::Message() << t.wYear << "-" << t.wMonth << "-" << t.wDay);
        bool roundTrip = false;
        if (const auto ole = t.ToOleDate(); ole.valid) {
            CSystemTime back;
            back.SetFromDateNoMs(ole.date);
            roundTrip = back.wYear == t.wYear && back.wMonth == t.wMonth && back.wDay == t.wDay &&
                        back.wHour == t.wHour && back.wMinute == t.wMinute &&
                        back.wSecond == t.wSecond;
        }
        EXPECT_EQ(calendar::IsRealDate(t), roundTrip);
    }
    // The round trip holds for years 100 to 9999. Both ends of that range are inside, and the days
    // just beyond them are out.
    EXPECT_FALSE(calendar::IsRealDate(CSystemTime(99, 12, 31)));
    EXPECT_TRUE(calendar::IsRealDate(CSystemTime(100, 1, 1)));
    EXPECT_TRUE(calendar::IsRealDate(CSystemTime(9999, 12, 31, 23, 59, 59)));
    EXPECT_FALSE(calendar::IsRealDate(CSystemTime(10000, 1, 1)));
}

// Rounding is to the nearest whole second. 600 ms past noon gives 12:00:01 and 400 ms gives
// 12:00:00. 300 ms before 2000-01-01 00:00 rounds forward into that day.
TEST_F(SystemTimeTest, WholeSecondConversionRoundsToTheNearestSecond) {
    CSystemTime t;
    t.SetFromDateNoMs(0.5 + 600 * kMs);
    ExpectFields(t, 1899, 12, 30, 12, 0, 1, 0);
    t.SetFromDateNoMs(0.5 + 400 * kMs);
    ExpectFields(t, 1899, 12, 30, 12, 0, 0, 0);
    t.SetFromDateNoMs(36526.0 - 300 * kMs);  // just before midnight rounds into the next day
    ExpectFields(t, 2000, 1, 1, 0, 0, 0, 0);

    // Assigning an OleDate rounds the same way when its flag is set. A cleared flag empties the
    // time, as do NaN and a date past the year 9999.
    t = OleDate{36526.5 + 700 * kMs, true};
    ExpectFields(t, 2000, 1, 1, 12, 0, 1, 0);
    EXPECT_EQ(t.wDayOfWeek, 6);
    t = OleDate{36526.5, false};
    EXPECT_TRUE(t.IsEmpty());
    t.SetFromDateNoMs(std::nan(""));
    EXPECT_TRUE(t.IsEmpty());
    t.SetFromDateNoMs(1e9);  // beyond the year 9999
    EXPECT_TRUE(t.IsEmpty());
}

// Milliseconds are rounded to the nearest one: 0.3 ms gives 0, and 999.7 ms reaches 1000, which
// carries into the next second.
TEST_F(SystemTimeTest, SetFromDateKeepsMilliseconds) {
    CSystemTime t;
    t.SetFromDate(0.5 + 45 * kMs);
    ExpectFields(t, 1899, 12, 30, 12, 0, 0, 45);
    t.SetFromDate(0.5 + 0.3 * kMs);
    ExpectFields(t, 1899, 12, 30, 12, 0, 0, 0);
    t.SetFromDate(36526.5 + 999 * kMs);
    ExpectFields(t, 2000, 1, 1, 12, 0, 0, 999);
    t.SetFromDate(36526.5 + 999.7 * kMs);
    ExpectFields(t, 2000, 1, 1, 12, 0, 1, 0);
    // At 999.5 ms the millisecond part carries into the next second rather than reading 1000.
    for (int second = 0; second < 2000; ++second) {
        // 36891 is 2000-12-31. Floating rounding can land each 0.9995 s just below or at 999.5 ms,
        // so both outcomes are accepted, but never a field of 1000.
        const double date = 36891.0 + (second + 0.9995) / 86400.0;  // 2000-12-31
        t.SetFromDate(date);
        ASSERT_LT(t.wMilliseconds, 1000);
        const bool carried = t.wMilliseconds == 0 && t.wSecond == (second + 1) % 60;
        const bool kept = t.wMilliseconds == 999 && t.wSecond == second % 60;
        ASSERT_TRUE(carried || kept) << second;
    }
    // 0.4 ms before the end of 2000 rounds up through second, minute, hour, day, month and year.
    t.SetFromDate(36891.0 + 86399.9996 / 86400.0);  // into the next year
    ExpectFields(t, 2001, 1, 1, 0, 0, 0, 0);
}

TEST_F(SystemTimeTest, DateWithMillisecondsComesBackUnchanged) {
    CSystemTime scratch;
    // Every millisecond around a leap day's midnight, then a coarse sweep of the whole range
    // with a step that visits every millisecond value of the second.
    EXPECT_EQ(scratch.SelfCheckSpan(CSystemTime(2000, 2, 28, 23, 59, 50),
                                    CSystemTime(2000, 2, 29, 0, 0, 10), 1),
              0);
    EXPECT_EQ(scratch.SelfCheckSpan(CSystemTime(2000, 2, 29, 23, 59, 50),
                                    CSystemTime(2000, 3, 1, 0, 0, 10), 1),
              0);
    // 99991111 ms leaves 111 ms over whole seconds. 111 shares no factor with 1000, so successive
    // steps pass through all 1000 millisecond values.
    EXPECT_EQ(scratch.SelfCheckSpan(CSystemTime(1999, 1, 1), CSystemTime(2100, 1, 1), 99'991'111),
              0);
    // GetDate leaves the milliseconds out, so GetDateMs must add exactly 45 / 86400000 of a day to
    // it.
    CSystemTime t(2021, 3, 5, 14, 7, 9, 45);
    EXPECT_DOUBLE_EQ(t.GetDateMs(), t.GetDate() + 45 * kMs);
}

// One millisecond is 10000 ticks and one day is 864000000000 ticks. 1601-01-01 is tick 0.
TEST_F(SystemTimeTest, FileTimesCount100NanosecondsFrom1601) {
    EXPECT_EQ(CSystemTime(1970, 1, 1).ToFileTime(), FileTime{116444736000000000});
    EXPECT_EQ(CSystemTime(1601, 1, 1).ToFileTime(), FileTime{0});
    EXPECT_EQ(CSystemTime(2000, 1, 1).ToFileTime(), FileTime{125911584000000000});
    EXPECT_EQ(CSystemTime(2000, 1, 1, 0, 0, 0, 1).ToFileTime(), FileTime{125911584000010000});

    CSystemTime t;
    // 2000-01-01 plus 59 days is 29 February. The 9999 ticks past 123 ms make less than a
    // millisecond and are dropped, and the day is Tuesday.
    const FileTime leapDay = 125911584000000000 + 59ull * 864000000000 + 123 * 10000 + 9999;
    t.SetFromFileTime(&leapDay);
    ExpectFields(t, 2000, 2, 29, 0, 0, 0, 123);
    EXPECT_EQ(t.wDayOfWeek, 2);

    // Dates before 1601 and a millisecond field of 1000 give no file time. A count of 2^63 ticks
    // and a null pointer both empty the time.
    EXPECT_FALSE(CSystemTime(1600, 12, 31).ToFileTime());
    EXPECT_FALSE(CSystemTime(2021, 3, 5, 0, 0, 0, 1000).ToFileTime());
    const FileTime tooLarge = FileTime{1} << 63;
    t.SetFromFileTime(&tooLarge);
    EXPECT_TRUE(t.IsEmpty());
    t = CSystemTime(2021, 3, 5);
    t.SetFromFileTime(nullptr);
    EXPECT_TRUE(t.IsEmpty());
}

// Each step crosses a boundary: into 2000, into a leap day, across 28 February of 2100 (which has
// no leap day), back into 29 February, and back across a year end.
TEST_F(SystemTimeTest, ArithmeticCrossesMonthYearAndLeapBoundaries) {
    CSystemTime t(1999, 12, 31, 23, 59, 59, 999);
    EXPECT_TRUE(t.AddMs(1));
    ExpectFields(t, 2000, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(t.wDayOfWeek, 6);

    t = CSystemTime(2000, 2, 28, 23, 59, 59);
    EXPECT_TRUE(t.AddSeconds(1));
    ExpectFields(t, 2000, 2, 29, 0, 0, 0, 0);

    t = CSystemTime(2100, 2, 28, 12);
    EXPECT_TRUE(t.AddSeconds(86400));
    ExpectFields(t, 2100, 3, 1, 12, 0, 0, 0);

    t = CSystemTime(2000, 3, 1);
    EXPECT_TRUE(t.AddMs(-1));
    ExpectFields(t, 2000, 2, 29, 23, 59, 59, 999);

    t = CSystemTime(2021, 1, 31, 10);
    EXPECT_TRUE(t.AddSeconds(-31 * 86400));
    ExpectFields(t, 2020, 12, 31, 10, 0, 0, 0);

    // Stepping before 1601-01-01 fails and leaves the fields as they were. An invalid start and an
    // addition of the largest int64 count also fail.
    t = CSystemTime(1601, 1, 1);
    EXPECT_FALSE(t.AddMs(-1));
    ExpectFields(t, 1601, 1, 1, 0, 0, 0, 0);
    t = CSystemTime(2021, 2, 31);
    EXPECT_FALSE(t.AddSeconds(1));
    EXPECT_FALSE(CSystemTime(2021, 3, 5).AddSeconds(std::numeric_limits<std::int64_t>::max()));
}

// Differences drop any remainder toward zero, so -1.5 s gives -1. 2000 has 366 days.
TEST_F(SystemTimeTest, DifferencesTruncateTowardZero) {
    const CSystemTime later(2021, 3, 5, 0, 0, 1, 0);
    const CSystemTime earlier(2021, 3, 5, 0, 0, 0, 1);
    EXPECT_EQ(later.DiffMs(earlier), 999);
    EXPECT_EQ(earlier.DiffMs(later), -999);
    EXPECT_EQ(later.DiffSeconds(earlier), 0);
    EXPECT_EQ(CSystemTime(2021, 3, 5, 0, 0, 0, 500).DiffSeconds(CSystemTime(2021, 3, 5, 0, 0, 2)),
              -1);
    EXPECT_EQ(CSystemTime(2001, 1, 1).DiffSeconds(CSystemTime(2000, 1, 1)), 366 * 86400);
}

// Ordering runs from year down to milliseconds, and the day of week plays no part in it.
TEST_F(SystemTimeTest, CompareIgnoresTheDayOfWeek) {
    CSystemTime a(2021, 3, 5, 14, 7, 9, 45);
    CSystemTime b = a;
    b.wDayOfWeek = 3;
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_TRUE(a == b);

    // Each field outranks all that follow it.
    EXPECT_EQ(CSystemTime(2021, 1, 1).Compare(CSystemTime(2020, 12, 31, 23, 59, 59, 999)), 1);
    EXPECT_EQ(CSystemTime(2021, 3, 5, 14, 7, 9, 44).Compare(a), -1);
    EXPECT_TRUE(CSystemTime(2021, 3, 5, 14, 7, 10) > a);
    EXPECT_TRUE(CSystemTime(2021, 3, 5, 14, 6, 59, 999) < a);
    EXPECT_TRUE(CSystemTime(2021, 3, 5, 15) != a);

    // Clear returns 0 and empties the time. Assign copies the day of week too, and a null source
    // empties the time.
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.Clear(), 0);
    EXPECT_TRUE(a.IsEmpty());
    a.Assign(&b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.wDayOfWeek, 3);
    a.Assign(nullptr);
    EXPECT_TRUE(a.IsEmpty());
    a.SetFromSystemTime(&b);
    EXPECT_EQ(a, b);
}

// Under UTC and the process locale, the default format is month/day/two-digit year followed by
// time with milliseconds. A given pattern takes date directives: 2021-03-05 is day 31 + 28 + 5 =
// 064. A pattern longer than 300 characters still expands in full.
TEST_F(SystemTimeTest, FormatUsesDateDirectivesAndTheLocaleShortDate) {
    const CSystemTime t(2021, 3, 5, 14, 7, 9, 45);
    EXPECT_EQ(t.Format(), "03/05/21 14:07:09.045");
    EXPECT_EQ(CSystemTime(1999, 12, 31, 23, 59, 59, 999).Format(), "12/31/99 23:59:59.999");
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2021-03-05 14:07:09");
    EXPECT_EQ(t.Format("%A %j"), "Friday 064");
    EXPECT_EQ(t.Format(""), "");
    EXPECT_EQ(t.Format(std::string(300, 'x').append("%Y").c_str()),
              std::string(300, 'x').append("2021"));
}

// Calendar seconds are read as local time, which the fixture makes UTC. 951782400 is 2000-02-29
// 00:00, so 3661 s later is 01:01:01. Dates before 1970 and invalid fields give no seconds, and a
// null pointer empties the time.
TEST_F(SystemTimeTest, CalendarSecondsAreLocalTime) {
    CSystemTime t;
    const std::int64_t epoch = 0;
    t.SetFromTimeT(&epoch);
    ExpectFields(t, 1970, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(t.wDayOfWeek, 4);

    const std::int64_t leapDay = 951782400 + 3661;
    t.SetFromTimeT(&leapDay);
    ExpectFields(t, 2000, 2, 29, 1, 1, 1, 0);
    EXPECT_EQ(t.ToTimeT(), leapDay);

    EXPECT_FALSE(CSystemTime(1969, 12, 31, 23, 59, 59).ToTimeT());
    EXPECT_FALSE(CSystemTime(2021, 2, 31).ToTimeT());
    t.SetFromTimeT(nullptr);
    EXPECT_TRUE(t.IsEmpty());
}

// SetToNow and std::time are read a moment apart, so up to 2 seconds of difference are allowed.
TEST_F(SystemTimeTest, NowIsTheCurrentUtcTime) {
    CSystemTime now;
    now.SetToNow();
    ASSERT_TRUE(now.ToOleDate().valid);
    CSystemTime fromClock;
    const std::int64_t seconds = std::time(nullptr);
    fromClock.SetFromTimeT(&seconds);
    EXPECT_LE(std::llabs(now.DiffSeconds(fromClock)), 2);
}

// A date that is no real date and a date before 1970 are refused.
TEST_F(SystemTimeTest, ComputerClockRefusesFieldsThatAreNoDate) {
    EXPECT_FALSE(CSystemTime(2021, 2, 31).SetComputerClock());
    EXPECT_FALSE(CSystemTime(1969, 12, 31).SetComputerClock());
}

// Clock bytes in record order: minute, second, day, hour, year, month.
TEST(ClockBytesTest, DecodesBcdFieldsWithTheCenturyRule) {
    // The bytes give 1995-12-31 23:45:12. The milliseconds come from the second argument, and the
    // day of week is not written.
    const std::uint8_t clock[6] = {0x45, 0x12, 0x31, 0x23, 0x95, 0x12};
    CalendarFields fields;
    fields.wDayOfWeek = 5;
    DecodeClock(clock, 678, fields);
    EXPECT_EQ(fields.wYear, 1995);
    EXPECT_EQ(fields.wMonth, 12);
    EXPECT_EQ(fields.wDay, 31);
    EXPECT_EQ(fields.wHour, 23);
    EXPECT_EQ(fields.wMinute, 45);
    EXPECT_EQ(fields.wSecond, 12);
    EXPECT_EQ(fields.wMilliseconds, 678);
    EXPECT_EQ(fields.wDayOfWeek, 5);  // left as the caller had it

    CalendarFields fromWords;
    fromWords.wDayOfWeek = 5;
    // The word form packs the same six bytes low byte first. 0x23311245 holds minute, second, day
    // and hour, and 0x1295 holds year and month.
    DecodeClock(678, 0x23311245, 0x1295, fromWords);
    EXPECT_EQ(CSystemTime(fromWords), CSystemTime(fields));
    EXPECT_DOUBLE_EQ(DecodeClockToDate(clock), CSystemTime(1995, 12, 31, 23, 45, 12).GetDate());
    EXPECT_DOUBLE_EQ(DecodeClockToDate(0x23311245, 0x1295), DecodeClockToDate(clock));

    struct YearCase {
        std::uint8_t byte;
        int year;
    };
    // Two-digit years below 90 are this century's, 90-99 the 1990s.
    for (const YearCase c : {YearCase{0x05, 2005}, YearCase{0x00, 2000}, YearCase{0x89, 2089},
                             YearCase{0x90, 1990}, YearCase{0x99, 1999}, YearCase{0xC3, 1999}}) {
        // Only the year byte varies. 0xC3 is clamped to 99, which the century rule reads as 1999.
        const std::uint8_t bytes[6] = {0x00, 0x00, 0x01, 0x00, c.byte, 0x01};
        DecodeClock(bytes, 0, fields);
        EXPECT_EQ(fields.wYear, c.year) << int{c.byte};
    }
}

TEST(ClockBytesTest, ClampsBytesAndSkipsNibbleChecks) {
    const std::uint8_t clock[6] = {0xA5, 0x1F, 0xFF, 0x9A, 0x21, 0x03};
    CalendarFields fields;
    DecodeClock(clock, 0, fields);
    EXPECT_EQ(fields.wMinute, 99);  // 0xA5 is above 0x99
    EXPECT_EQ(fields.wSecond, 25);  // 0x1F: 1 * 10 + 15
    EXPECT_EQ(fields.wDay, 99);
    EXPECT_EQ(fields.wHour, 99);
    // The clamped fields of 99 make no date, so the result is 0.0.
    EXPECT_EQ(DecodeClockToDate(clock), 0.0);
}

// DecodeClock copies the fields as they are, month 0 included. DecodeClockToDate checks them and
// gives 0.0 for month 0, 31 February or hour 24.
TEST(ClockBytesTest, MonthZeroDecodesButIsNoDate) {
    const std::uint8_t clock[6] = {0x00, 0x00, 0x15, 0x10, 0x21, 0x00};
    CalendarFields fields;
    DecodeClock(clock, 0, fields);
    EXPECT_EQ(fields.wMonth, 0);
    EXPECT_EQ(DecodeClockToDate(clock), 0.0);
    const std::uint8_t february31[6] = {0x00, 0x00, 0x31, 0x10, 0x21, 0x02};
    EXPECT_EQ(DecodeClockToDate(february31), 0.0);
    const std::uint8_t hour24[6] = {0x00, 0x00, 0x15, 0x24, 0x21, 0x03};
    EXPECT_EQ(DecodeClockToDate(hour24), 0.0);
}

// Each field becomes two BCD digits. The year keeps its last two digits, so 2105 gives 0x05, and a
// field above 99, such as hour 150, gives 0x99.
TEST(ClockBytesTest, EncodesTwoDigitBcdLimitedTo99) {
    EXPECT_EQ(EncodeClock(CSystemTime(2021, 3, 5, 14, 7, 9)),
              (ClockBytes{0x07, 0x09, 0x05, 0x14, 0x21, 0x03}));
    CSystemTime odd(2105, 12, 31);
    odd.wHour = 150;
    EXPECT_EQ(EncodeClock(odd), (ClockBytes{0x00, 0x00, 0x31, 0x99, 0x05, 0x12}));

    const double date = CSystemTime(1995, 6, 30, 8, 59, 58).GetDate();
    EXPECT_EQ(EncodeDateToClock(date, false), (ClockBytes{0x59, 0x58, 0x30, 0x08, 0x95, 0x06}));
    // A true second argument and a NaN date both give six 0x99 bytes.
    const ClockBytes invalid{0x99, 0x99, 0x99, 0x99, 0x99, 0x99};
    EXPECT_EQ(EncodeDateToClock(date, true), invalid);
    EXPECT_EQ(EncodeDateToClock(std::nan(""), false), invalid);

    // Encoding and decoding again must return the same 1995 date, which the 90-99 century rule
    // maps back into the 1990s.
    const ClockBytes round = EncodeDateToClock(date, false);
    EXPECT_DOUBLE_EQ(DecodeClockToDate(round.data()), date);
}

}  // namespace
}  // namespace hydrel
