// The simulated CT sensor byte by byte: prompts, the commands each firmware takes or refuses,
// and the sample lines of triggered sampling.

#include "sim/ct_sensor.h"

#include <gtest/gtest.h>

#include <string>

namespace hydrel::sim {
namespace {

// Feeds the bytes to the sensor and returns what it queued, as a string. TakeOutput empties the
// queue, so each call sees only the answer to its own bytes.
std::string Answer(CtSensor& sensor, std::string_view bytes) {
    sensor.Receive(bytes);
    const auto out = sensor.TakeOutput();
    return {out.begin(), out.end()};
}

TEST(CtSensorSim, ABareReturnOrABreakOfTheSmBringsThePrompt) {
    CtSensor si;
    // A default CtSensor is the SI, and a bare return gets a new line and the prompt.
    EXPECT_EQ(Answer(si, "\r"), "\r\nS>");
    si.LineBreak();
    EXPECT_TRUE(si.TakeOutput().empty());  // the SI ignores breaks
    CtSensor sm(CtSensorOptions{CtModel::kSm});
    sm.LineBreak();
    const auto out = sm.TakeOutput();
    EXPECT_EQ(std::string(out.begin(), out.end()), "\r\nS>");
}

TEST(CtSensorSim, OlderFirmwareTakesFormatNewerRefusesItWithAnError) {
    CtSensor older(CtSensorOptions{CtModel::kSm});
    // Older firmware stores FORMAT and answers with a plain prompt.
    EXPECT_EQ(Answer(older, "FORMAT=1\r"), "\r\nS>");
    EXPECT_EQ(older.Setting("FORMAT"), "1");
    CtSensorOptions options{CtModel::kSm};
    options.newerFirmware = true;
    CtSensor newer(options);
    EXPECT_NE(Answer(newer, "FORMAT=1\r").find("Error"), std::string::npos);
    // Newer firmware answers an accepted command with an Executed tag before the prompt.
    EXPECT_EQ(Answer(newer, "OUTPUTFORMAT=1\r"), "\r\n<Executed/>\r\nS>");
}

TEST(CtSensorSim, NewerSiWithoutFormatFourAndWithoutExecutedTags) {
    CtSensorOptions options{CtModel::kSi};
    options.newerFirmware = true;
    options.refusesOutputFormat4 = true;
    CtSensor sensor(options);
    // Once OUTPUTEXECUTEDTAG=N is set, the later OUTPUTFORMAT=1 answer has no tag either.
    EXPECT_EQ(Answer(sensor, "OUTPUTEXECUTEDTAG=N\r"), "\r\nS>");
    EXPECT_NE(Answer(sensor, "OUTPUTFORMAT=4\r").find("Error"), std::string::npos);
    EXPECT_EQ(Answer(sensor, "OUTPUTFORMAT=1\r"), "\r\nS>");
    EXPECT_EQ(sensor.Setting("OUTPUTFORMAT"), "1");
}

TEST(CtSensorSim, TriggeredSamplingSendsALinePerSpaceUntilStopped) {
    CtSensor sensor(CtSensorOptions{CtModel::kSm});
    Answer(sensor, "SYNCMODE=Y\r");
    // SYNCMODE=Y alone does not start sampling; QS does, and it answers nothing.
    EXPECT_EQ(Answer(sensor, " "), "");  // not sampling yet: a space is nothing
    EXPECT_EQ(Answer(sensor, "QS\r"), "");
    EXPECT_TRUE(sensor.Sampling());
    // While sampling, each space triggers one sample line. The two spaces on the next send give
    // two lines.
    EXPECT_EQ(Answer(sensor, " "), "  12.3456,  3.45678\r\n");
    sensor.SetWater(-1.5, 0.0);
    EXPECT_EQ(Answer(sensor, "  "), "  -1.5000,  0.00000\r\n  -1.5000,  0.00000\r\n");
    // The count is 3: one line, then two.
    EXPECT_EQ(sensor.SamplesSent(), 3u);
    sensor.LineBreak();
    EXPECT_FALSE(sensor.Sampling());
    // Spaces are not logged as commands; only the two lines ended by a return are.
    EXPECT_EQ(sensor.Commands(), (std::vector<std::string>{"SYNCMODE=Y", "QS"}));
}

TEST(CtSensorSim, StopEndsTheSampling) {
    CtSensorOptions options{CtModel::kSi};
    options.newerFirmware = true;
    CtSensor sensor(options);
    Answer(sensor, "START\r");
    EXPECT_TRUE(sensor.Sampling());
    // The leading return gets a bare prompt, and STOP then answers with the Executed tag.
    EXPECT_EQ(Answer(sensor, "\rSTOP\r"), "\r\nS>\r\n<Executed/>\r\nS>");
    EXPECT_FALSE(sensor.Sampling());
}

}  // namespace
}  // namespace hydrel::sim
