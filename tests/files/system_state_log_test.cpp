// The system state log: the events it finds in the error and status words, and their lines.

#include "files/system_state_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/byte_order.h"

namespace hydrel {
namespace {

// Type byte and size of the velocity record the tests build.
constexpr std::uint8_t kVelocity = 0x01;
constexpr std::size_t kVelocityBytes = 42;  // three beams

// Two decimal digits packed into one byte: 14 gives 0x14.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); }

// A velocity record of 5 March 2021 at 14:07:`second` with the given codes.
std::vector<std::uint8_t> VelocityRecord(int second, std::uint16_t error, std::uint8_t status,
                                         std::uint16_t battery = 120) {
    // Byte 0 is 0xA5, byte 1 the type and the word at 2 half the byte count; the error word is at
    // 10, the battery word at 14 and the status byte at 25, every other byte zero.
    std::vector<std::uint8_t> record(kVelocityBytes, 0);
    record[0] = 0xA5;
    record[1] = kVelocity;
    WriteU16(record.data() + 2, kVelocityBytes / 2);
    // Clock bytes: minute, second, day, hour, year, month.
    record[4] = Bcd(7);
    record[5] = Bcd(second);
    record[6] = Bcd(5);
    record[7] = Bcd(14);
    record[8] = Bcd(21);
    record[9] = Bcd(3);
    WriteU16(record.data() + 10, error);
    WriteU16(record.data() + 14, battery);
    record[25] = status;
    return record;
}

// Logs records of the given status bytes, one second apart, and returns the descriptions of
// the lines written (the text after the level column).
struct LogRun {
    CSystemStateLog log;
    std::string out;

    explicit LogRun(InstrumentType type = InstrumentType::Hydrel) : log(type) {}

    // Each call stamps the next second, starting at 14:07:00, and passes an empty OleDate as span
    // end, which logs every record.
    void Feed(std::uint16_t error, std::uint8_t status, std::uint16_t battery = 120) {
        const auto record = VelocityRecord(second++, error, status, battery);
        log.LogRecord(record.data(), record.size(), OleDate{}, out);
    }

    // Each line ends in CR LF; the fixed 48 columns before the description are cut off.
    std::vector<std::string> Descriptions() const {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            // time (21) + error (6) + status (6) + level (15)
            result.push_back(out.substr(start + 48, end - start - 48));
        }
        return result;
    }

    // Starts at 0 and rises by one with each record fed.
    int second = 0;
};

using Lines = std::vector<std::string>;

TEST(SystemStateLog, HeaderLineIsAsWideAsTheTimeColumn) {
    CSystemStateLog log;
    std::string out;
    log.Open(CSystemTime(2021, 3, 5, 14, 7, 9, 45), out);
    // "03/05/21 14:07:09.045" is 21 characters in the C locale.
    EXPECT_EQ(out, "Date and Time            Ecode Scode Level      Description\r\n");
}

TEST(SystemStateLog, LineLayout) {
    LogRun run;
    // The first record logs First measurement and, for error bit 0x01, Compass failure, both with
    // its own time and codes; the error prints as two lower-case hex digits right-aligned in six
    // columns.
    run.Feed(0x0001, 0x31);
    EXPECT_EQ(run.out,
              "03/05/21 14:07:00.000    01    31    Info       First measurement\r\n"
              "03/05/21 14:07:00.000    01    31    Error      Compass failure\r\n");
    // Status bit 0 falling between 0x31 and 0x04 reports the orientation as Up, and a four-digit
    // error fills its column.
    run.Feed(0x1ab0, 0x04);
    EXPECT_NE(run.out.find("03/05/21 14:07:01.000  1ab0    04    Warning    "
                           "Orientation changed to Up\r\n"),
              std::string::npos);
}

TEST(SystemStateLog, FirstRtcAlarmCountsAsSeenThoughNotLogged) {
    LogRun run;
    // A first record with high nibble 3 logs no wakeup line but counts as an RTC alarm seen, so
    // the later 0x21 is reported as Break.
    run.Feed(0, 0x31);
    run.Feed(0, 0x21);
    EXPECT_EQ(run.Descriptions(), (Lines{"First measurement", "Wakeup state: Break"}));
}

TEST(SystemStateLog, LaterRtcAlarmIsLoggedOnlyAfterAnotherWakeup) {
    LogRun run;
    // The repeated 0x30 changes nothing, 0x20 logs Break, and the last 0x30 logs RTC Alarm because
    // another wakeup came between.
    for (const std::uint8_t status : {0x30, 0x30, 0x20, 0x30}) run.Feed(0, status);
    EXPECT_EQ(run.Descriptions(),
              (Lines{"First measurement", "Wakeup state: Break", "Wakeup state: RTC Alarm"}));
}

TEST(SystemStateLog, BreakBeforeAnyRtcAlarmIsNotReported) {
    LogRun run;
    // High nibble 1 logs Power On; the Break after it is not logged because no RTC alarm was ever
    // seen, and neither line counts as an event.
    run.Feed(0, 0x20);
    run.Feed(0, 0x10);
    run.Feed(0, 0x20);
    EXPECT_EQ(run.Descriptions(), (Lines{"First measurement", "Wakeup state: Power On"}));
    EXPECT_FALSE(run.log.EventsFound());
}

TEST(SystemStateLog, CtSensorFailureIsLoggedWhenItStarts) {
    LogRun run;
    // Error bit 0x40 logs only where it rises: on the first record, not on the repeat, and again
    // after a record without it.
    run.Feed(0x40, 0x30);
    run.Feed(0x40, 0x30);
    run.Feed(0x00, 0x30);
    run.Feed(0x40, 0x30);
    EXPECT_EQ(run.Descriptions(),
              (Lines{"First measurement", "CT sensor read failure", "CT sensor read failure"}));
}

TEST(SystemStateLog, SwivoNamesTheProbeDirection) {
    // For this instrument type the orientation lines add the probe direction, the opposite of the
    // instrument's.
    LogRun run(InstrumentType::Swivo);
    run.Feed(0, 0x30);
    run.Feed(0, 0x31);
    run.Feed(0, 0x30);
    EXPECT_EQ(run.Descriptions(),
              (Lines{"First measurement", "Orientation changed to Down (probe pointing Up)",
                     "Orientation changed to Up (probe pointing Down)"}));
}

TEST(SystemStateLog, LowBatteryWarnsOnEveryRecordWithoutCountingAsAnEvent) {
    LogRun run;
    // A battery word of 79 warns on each record and 80 does not; the warnings leave EventsFound
    // false.
    run.Feed(0, 0x30, 79);
    run.Feed(0, 0x30, 79);
    run.Feed(0, 0x30, 80);
    EXPECT_EQ(run.Descriptions(),
              (Lines{"First measurement", "Battery depleted (may cause irregular sampling)",
                     "Battery depleted (may cause irregular sampling)"}));
    EXPECT_FALSE(run.log.EventsFound());
}

TEST(SystemStateLog, LongraNeverReportsALowBattery) {
    LogRun run(InstrumentType::Longra);
    // Even a battery word of 10 logs nothing for this type.
    run.Feed(0, 0x30, 10);
    EXPECT_EQ(run.Descriptions(), (Lines{"First measurement"}));
}

TEST(SystemStateLog, EventsInTheirOrder) {
    LogRun run;
    run.Feed(0, 0x30);
    run.Feed(0x005F, 0x0D, 50);  // every error bit, down, pitch and roll, bad power
    // Error bits in rising order, then status bits 0, 2 and 3 for orientation, pitch and roll, the
    // wakeup state from high nibble 0, and last the battery at 50.
    EXPECT_EQ(
        run.Descriptions(),
        (Lines{"First measurement", "Compass failure", "Measurement failure", "Sensor failure",
               "Tag bit error", "Flash failure", "CT sensor read failure",
               "Orientation changed to Down", "Pitch out of range", "Roll out of range",
               "Wakeup state: Bad Power", "Battery depleted (may cause irregular sampling)"}));
    EXPECT_TRUE(run.log.EventsFound());
}

TEST(SystemStateLog, LevelsOfTheEvents) {
    LogRun run;
    run.Feed(0x0004, 0x10);
    // Error bits log at Error level, wakeup states at Warning.
    EXPECT_NE(run.out.find("    Error      Sensor failure\r\n"), std::string::npos);
    EXPECT_NE(run.out.find("    Warning    Wakeup state: Power On\r\n"), std::string::npos);
}

TEST(SystemStateLog, CloseWritesTheLastMeasurementAndTheVerdict) {
    LogRun run;
    run.Feed(0, 0x30);
    run.Feed(0, 0x31);
    run.out.clear();
    // After events Close writes Last measurement with the time and codes of the last record fed
    // and returns true.
    EXPECT_TRUE(run.log.Close(run.out));
    EXPECT_EQ(run.out, "03/05/21 14:07:01.000    00    31    Info       Last measurement\r\n");

    LogRun quiet;
    quiet.Feed(0, 0x30);
    quiet.out.clear();
    // Without events Close still writes the last-measurement line but returns false.
    EXPECT_FALSE(quiet.log.Close(quiet.out));
    EXPECT_EQ(quiet.Descriptions(), (Lines{"Last measurement"}));

    LogRun empty;
    // With no record fed it writes nothing and returns false.
    EXPECT_FALSE(empty.log.Close(empty.out));
    EXPECT_TRUE(empty.out.empty());
}

TEST(SystemStateLog, OpenStartsAFreshLog) {
    LogRun run;
    run.Feed(0x01, 0x30);
    run.out.clear();
    // Open clears the events and the first-record mark, so the next record is again the first
    // measurement.
    run.log.Open(CSystemTime(2021, 3, 5), run.out);
    EXPECT_FALSE(run.log.EventsFound());
    EXPECT_FALSE(run.log.FirstSeen());
    run.Feed(0, 0x30);
    EXPECT_EQ(run.Descriptions().back(), "First measurement");
}

TEST(SystemStateLog, RecordsAfterTheSpanOrWithoutRealTimeLogNothing) {
    LogRun run;
    // Span end at 14:07:00: a record at 14:07:01 lies after it and logs nothing.
    const OleDate end{CSystemTime(2021, 3, 5, 14, 7, 0).GetDate(), true};
    auto record = VelocityRecord(1, 0x01, 0x30);
    run.log.LogRecord(record.data(), record.size(), end, run.out);
    EXPECT_TRUE(run.out.empty());
    // BCD day 31 and month 2 give no real date, so this record is dropped too and still no first
    // record is seen.
    record[6] = 0x31;  // 31 February: no real date
    record[9] = 0x02;
    run.log.LogRecord(record.data(), record.size(), OleDate{}, run.out);
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(run.log.FirstSeen());
}

TEST(SystemStateLog, DecodesTheCodesOfEachRecordLayout) {
    // Velocimeter system data: battery at 10, error byte at 22, status byte at 23.
    std::vector<std::uint8_t> system(28, 0);
    system[0] = 0xA5;
    system[1] = 0x11;
    system[4] = Bcd(7);
    system[6] = Bcd(5);
    system[7] = Bcd(14);
    system[8] = Bcd(21);
    system[9] = Bcd(3);
    WriteU16(system.data() + 10, 95);
    system[22] = 0x42;
    system[23] = 0x21;
    // Type 0x11 reads the battery word at 10 and single bytes at 22 and 23 for the codes.
    auto entry = CSystemStateLog::DecodeRecord(system.data(), system.size());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->error, 0x42);
    EXPECT_EQ(entry->status, 0x21);
    EXPECT_EQ(entry->battery, 95);

    // High-resolution profile: milliseconds at 10, error at 12.
    auto highRes = VelocityRecord(9, 0, 0x30);
    highRes[1] = 0x2A;
    WriteU16(highRes.data() + 10, 250);
    WriteU16(highRes.data() + 12, 0x0102);
    // Type 0x2A reads milliseconds from 10 and the error word from 12, and the formatted time
    // shows the milliseconds after the seconds.
    entry = CSystemStateLog::DecodeRecord(highRes.data(), highRes.size());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->time.wMilliseconds, 250);
    EXPECT_EQ(entry->error, 0x0102);
    EXPECT_EQ(entry->time.Format(), "03/05/21 14:07:09.250");

    // Records the log does not watch, and records too short for their codes.
    auto other = VelocityRecord(0, 0, 0x30);
    other[1] = 0x06;
    // Type 0x06 is not watched, so there is no entry.
    EXPECT_FALSE(CSystemStateLog::DecodeRecord(other.data(), other.size()));
    const auto velocity = VelocityRecord(0, 0, 0x30);
    // The status byte at 25 needs 26 bytes, so 25 is refused and 26 accepted; the system layout
    // likewise needs 24 for its status at 23.
    EXPECT_FALSE(CSystemStateLog::DecodeRecord(velocity.data(), 25));
    EXPECT_TRUE(CSystemStateLog::DecodeRecord(velocity.data(), 26));
    EXPECT_FALSE(CSystemStateLog::DecodeRecord(system.data(), 23));
    EXPECT_FALSE(CSystemStateLog::DecodeRecord(nullptr, 0));
}

}  // namespace
}  // namespace hydrel
