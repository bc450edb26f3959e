/*
 * Checks the recording rules on their own, with no document or instrument. It covers how a split
 * setting becomes a limit and when a time-split file closes for each instrument type. It checks
 * how a recording path yields its base and a unique stem, and how each record identifier is routed
 * to copies and views. It also checks how the communication log names its files and stamps its
 * lines.
 */
#include "app/recording_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "app/comm_log.h"
#include "app/record_routing.h"

namespace hydrel::app::test {
namespace {

// Samples pass through unchanged and hours and minutes become seconds, so 2 h is 7200. A zero
// setting is raised to 1, so the limit is never zero.
TEST(SplitLimit, InTheUnitsOfTheSetting) {
    EXPECT_EQ(SplitLimit(100, kSplitSamples), 100);
    EXPECT_EQ(SplitLimit(2, kSplitHours), 7200);
    EXPECT_EQ(SplitLimit(3, kSplitMinutes), 180);
    EXPECT_EQ(SplitLimit(45, kSplitSeconds), 45);
    EXPECT_EQ(SplitLimit(0, kSplitSeconds), 1);
}

TEST(TimeLimitReached, CurrentMetersCloseOneIntervalEarly) {
    // One hour, measurement interval 60 s.
    for (InstrumentType type :
         {InstrumentType::Hydrel, InstrumentType::Cirrova, InstrumentType::Wavo,
          InstrumentType::Flowa, InstrumentType::Longra}) {
        // These five types close one measurement interval early: 3600 - 60 = 3540, so 3539 still
        // leaves the file open.
        EXPECT_FALSE(TimeLimitReached(3539, 3600, 60, type));
        EXPECT_TRUE(TimeLimitReached(3540, 3600, 60, type));
    }
    for (InstrumentType type : {InstrumentType::Swivo, InstrumentType::Microla}) {
        // These two types close only at the full limit.
        EXPECT_FALSE(TimeLimitReached(3599, 3600, 60, type));
        EXPECT_TRUE(TimeLimitReached(3600, 3600, 60, type));
    }
}

TEST(RecordingBase, NamesAFileInAFolder) {
    // The extension is dropped and a path without one is kept as it is. An empty path, a folder
    // with no file name, or ".." gives no value.
    EXPECT_EQ(RecordingBase("/data/run.hyq")->string(), "/data/run");
    EXPECT_EQ(RecordingBase("/data/run")->string(), "/data/run");
    EXPECT_FALSE(RecordingBase(""));
    EXPECT_FALSE(RecordingBase("/data/"));
    EXPECT_FALSE(RecordingBase("/data/.."));
}

TEST(RecordingStem, AutoNameAndDistinctNamesInOneSecond) {
    const CSystemTime now(2024, 1, 31, 23, 59, 59);
    std::set<std::string> existing;
    // The predicate reports a stem as taken once the test has put it into the set.
    const auto taken = [&existing](const std::string& stem) { return existing.count(stem) != 0; };
    EXPECT_EQ(RecordingStem("/d/run", false, now, taken), "/d/run");
    // With auto naming the time is appended as year, month, day, hour, minute and second, so
    // 2024-01-31 23:59:59 gives 20240131235959.
    const std::string first = RecordingStem("/d/run", true, now, taken);
    EXPECT_EQ(first, "/d/run20240131235959");
    existing.insert(first);
    const std::string second = RecordingStem("/d/run", true, now, taken);
    // A taken stem gets _1, then _2, so recordings started within the same second keep distinct
    // names.
    EXPECT_EQ(second, "/d/run20240131235959_1");
    existing.insert(second);
    EXPECT_EQ(RecordingStem("/d/run", true, now, taken), "/d/run20240131235959_2");
}

TEST(RouteRecord, CopiesAndViewsPerIdentifier) {
    struct Case {
        std::uint8_t id;
        bool checkMode;
        bool velocity, sensor, raw, header, inertial;
        unsigned views;
    };
    const Case cases[] = {
        {0x01, false, true, true, false, false, false, kViewTable | kViewCharts},
        {0x2A, false, true, true, false, false, false, kViewTable | kViewCharts},
        {0x81, false, true, true, false, false, false, kViewTable | kViewCharts},
        {0x02, false, false, true, false, false, false, kViewCharts | kViewTable},
        {0x02, true, false, true, false, false, false, 0},
        {0x11, false, false, true, false, false, false, kViewCharts | kViewTable},
        {0x03, false, true, true, true, false, false, kViewTable | kViewProbe | kViewTest},
        {0x07, false, false, false, false, false, false, 0},
        {0x07, true, false, false, true, false, false, kViewProbe},
        {0x10, false, true, false, false, false, false, kViewCharts},
        {0x51, false, true, false, false, false, false, kViewCharts},
        {0x41, false, false, false, true, false, false, kViewProbe},
        {0x42, true, false, false, true, false, false, kViewProbe},
        {0x42, false, true, false, false, false, false, kViewTable},
        {0x50, false, false, true, false, true, false, kViewCharts},
        {0x71, false, false, false, false, false, true, kViewCharts},
        {0x0F, false, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // The third argument, the plan's stage option, is off for the whole table; its effect is
        // checked after the loop.
        const RecordRoute r = RouteRecord(c.id, c.checkMode, false);
        // Failures are tagged with the identifier in decimal, since std::to_string takes the
        // uint8_t as an integer, plus the check flag.
        const std::string what = std::to_string(c.id) + (c.checkMode ? " check" : "");
        EXPECT_EQ(r.velocity, c.velocity) << what;
        EXPECT_EQ(r.sensor, c.sensor) << what;
        EXPECT_EQ(r.raw, c.raw) << what;
        EXPECT_EQ(r.header, c.header) << what;
        EXPECT_EQ(r.inertial, c.inertial) << what;
        EXPECT_EQ(r.views, c.views) << what;
    }
    // With the plan's stage option a stage record goes to the charts.
    EXPECT_EQ(RouteRecord(0x42, false, true).views, kViewCharts);
    EXPECT_TRUE(RouteRecord(0x10, false, false).countsSample);
}

TEST(CommLog, NamesAndStampedLines) {
    // Index 0 gives the plain name; other indices get two digits and a lower-case extension.
    EXPECT_EQ(CommLog::FileName(0), "Comm.Log");
    EXPECT_EQ(CommLog::FileName(3), "Comm03.log");
    EXPECT_EQ(StampedLogLine("Connected\rHYQ", "06.05.2024 07:08:30"),
              "06.05.2024 07:08:30 - Connected HYQ\r\n");
    // In these two cases a carriage return inside the text becomes a space, while a text that
    // starts with one is kept as it is; each line ends with CR LF.
    EXPECT_EQ(StampedLogLine("\rAs is\r", "T"), "T - \rAs is\r\r\n");
}

}  // namespace
}  // namespace hydrel::app::test
