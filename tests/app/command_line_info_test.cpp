/*
 * Runs CCmdLineInfo over lists of switches and checks the fields each switch sets. The checks
 * cover clamping, defaults, and flags whose names begin like other switches. A last test traces
 * AutoStartDelaySeconds through several clock positions.
 */
#include "app/command_line_info.h"

#include <gtest/gtest.h>

namespace hydrel::app {
namespace {

// Parses the arguments as a command line would hand them over and returns the filled info by
// value. An empty list gives the defaults.
CCmdLineInfo Parsed(std::initializer_list<std::string> args) {
    const std::vector<std::string> list(args);
    CCmdLineInfo info;
    info.Parse(list);
    return info;
}

TEST(CommandLineInfo, ScheduleMinutesAreClamped) {
    const struct {
        const char* arg;
        int minutes;
    } cases[] = {{"/s0", 1}, {"/s", 1}, {"-s1", 1}, {"/s15", 15}, {"/r75", 59}, {"/S30", 30}};
    for (const auto& c : cases) EXPECT_EQ(Parsed({c.arg}).autoStartMinutes, c.minutes) << c.arg;
    // Without a schedule switch autoStartMinutes stays 0.
    EXPECT_EQ(Parsed({}).autoStartMinutes, 0);
}

TEST(CommandLineInfo, ExactFlagsComeBeforeTheirPrefixes) {
    // Each of these is a whole flag, not s, d, r, f or b followed by a value. So none of them sets
    // minutes, recorder or disk start, pOption, or a receive buffer other than the 8192 default.
    const CCmdLineInfo info = Parsed({"/so", "/da", "/rs", "/fs", "/PROD", "/b4", "/dist"});
    EXPECT_TRUE(info.Has("so"));
    EXPECT_TRUE(info.Has("da"));
    EXPECT_TRUE(info.Has("rs"));
    EXPECT_TRUE(info.Has("fs"));
    EXPECT_TRUE(info.Has("prod"));
    EXPECT_TRUE(info.Has("b4"));
    EXPECT_TRUE(info.Has("dist"));
    EXPECT_EQ(info.autoStartMinutes, 0);
    EXPECT_FALSE(info.startWithRecorder);
    EXPECT_FALSE(info.startDiskRecording);
    EXPECT_FALSE(info.pOption);
    EXPECT_EQ(info.receiveBufferBytes, 8192u);
}

TEST(CommandLineInfo, PcfSelection) {
    // Letters after /c choose the records. A bare /c takes hardware, head and user; an unknown
    // letter such as x selects none.
    EXPECT_EQ(Parsed({"/cu"}).pcfRecords, kPcfUser);
    EXPECT_EQ(Parsed({"/c"}).pcfRecords, kPcfHardware | kPcfHead | kPcfUser);
    EXPECT_EQ(Parsed({"/cPH"}).pcfRecords, kPcfHardware | kPcfHead);
    EXPECT_EQ(Parsed({"/cx"}).pcfRecords, 0u);
}

TEST(CommandLineInfo, ReceiveBufferSwitch) {
    // The examples fix the mapping: /b10 gives 65536 bytes and /b128 gives 131072. A /b with no
    // value keeps the 8192 default.
    EXPECT_EQ(Parsed({"/b10"}).receiveBufferBytes, 65536u);
    EXPECT_EQ(Parsed({"/b128"}).receiveBufferBytes, 131072u);
    EXPECT_EQ(Parsed({"/b"}).receiveBufferBytes, 8192u);
}

TEST(CommandLineInfo, ValuesOfTheOtherSwitches) {
    // An argument without a switch sign becomes fileName. /am with no value gives amValue 30. /p
    // keeps the name only up to its first dot. /ws12 is not accepted where /ws128 is. The unknown
    // /zzz is ignored.
    const CCmdLineInfo info = Parsed({"mooring.dep", "/am", "/test:5,6,7", "/x7", "/pfile.name.txt",
                                      "/pc0", "/ws128", "/t", "/d", "/f", "/l", "/zzz"});
    EXPECT_EQ(info.fileName, "mooring.dep");
    EXPECT_TRUE(info.acousticModemLink);
    EXPECT_EQ(info.amValue, 30);
    EXPECT_TRUE(info.testOption);
    EXPECT_EQ(info.testValues[2], 7);
    EXPECT_TRUE(info.noVersionCheck);
    EXPECT_TRUE(info.pOption);
    EXPECT_EQ(info.pName, "file");
    EXPECT_TRUE(info.pcOption);
    EXPECT_EQ(info.pcValue, 0);
    EXPECT_TRUE(info.wsOption);
    EXPECT_EQ(info.wsValue, 128);
    EXPECT_TRUE(info.setClockAtStart);
    EXPECT_TRUE(info.startWithRecorder);
    EXPECT_TRUE(info.startDiskRecording);
    EXPECT_TRUE(info.listenOnly);
    EXPECT_EQ(Parsed({"/am1"}).amValue, 1);
    // /tm also fills amValue.
    EXPECT_EQ(Parsed({"/tm5"}).amValue, 5);
    EXPECT_FALSE(Parsed({"/ws12"}).wsOption);
}

TEST(CommandLineInfo, AutoStartFiresFiveSecondsBeforeTheBoundary) {
    // The second and third arguments are the clock's minute and second. With a 15-minute interval
    // at 7:30, the next boundary is 15:00; firing 5 s early gives 14:55, which is 445 s away. With
    // a 1-minute interval at 0:54, 0:55 is 1 s away.
    EXPECT_EQ(AutoStartDelaySeconds(15, 7, 30), 445);  // 10:07:30 -> 10:14:55
    EXPECT_EQ(AutoStartDelaySeconds(1, 0, 54), 1);
    EXPECT_EQ(AutoStartDelaySeconds(1, 0, 58), 57);  // too close: 55 s after the boundary
    // At 4:56 the 4:55 mark has already passed, so the start comes 55 s after the boundary, at
    // 5:55, which is 59 s away.
    EXPECT_EQ(AutoStartDelaySeconds(5, 4, 56), 59);
}

}  // namespace
}  // namespace hydrel::app
