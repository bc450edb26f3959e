// The CT sensor's sample lines: the values of a line, lines in pieces, several lines at once,
// and the recovery from noise that fills the buffer.

#include "link/ct_sensor_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/ct_sensor_settings.h"
#include "link/micro_cat_comm.h"
#include "math/salinity.h"

namespace hydrel::link {
namespace {

std::vector<std::uint8_t> B(std::string_view text) { return {text.begin(), text.end()}; }

TEST(CtLine, TemperatureFirstConductivitySecond) {
    CCtLineParser parser(1024);
    const auto samples = parser.Take(B("12.3456, 3.45678\r\n"));
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_DOUBLE_EQ(samples[0].temperature, 12.3456);
    EXPECT_DOUBLE_EQ(samples[0].conductivity, 3.45678);
    EXPECT_EQ(samples[0].line, "12.3456, 3.45678\r\n");
    EXPECT_EQ(parser.Pending(), 0u);
}

TEST(CtLine, ValuesOfLines) {
    const struct {
        std::string_view line;
        bool sample;
        double temperature;
        double conductivity;
    } cases[] = {
        {"  12.3456,  3.45678", true, 12.3456, 3.45678},
        {"S>  -1.2000,  0.00012, 10.1", true, -1.2, 0.00012},  // prompt before, more after
        {"S>  12.3456,3.4", true, 12.3456, 3.4},
        {"S>12.3456,3.4", false, 0, 0},               // the prompt within the field spoils it
        {"xx123456789.5, 1.0", true, 456789.5, 1.0},  // only 8 characters are read
        {"S>", false, 0, 0},
        {"12.3, abc", false, 0, 0},
        {"12.3,", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto sample = ParseCtLine(c.line);
        ASSERT_EQ(sample.has_value(), c.sample) << c.line;
        if (!sample) continue;
        EXPECT_DOUBLE_EQ(sample->temperature, c.temperature) << c.line;
        EXPECT_DOUBLE_EQ(sample->conductivity, c.conductivity) << c.line;
    }
}

TEST(CtLine, PiecesAreKeptUntilTheLineEnds) {
    CCtLineParser parser(1024);
    EXPECT_TRUE(parser.Take(B("  12.34")).empty());
    EXPECT_TRUE(parser.Take(B("56,  3.45")).empty());
    EXPECT_EQ(parser.Take(B("678\r")).size(), 1u);
    // The LF of the split pair does not start the next line.
    const auto samples = parser.Take(B("\n 1.0, 2.0\r\n"));
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].line, " 1.0, 2.0\r\n");
}

TEST(CtLine, EveryLineOfACycleIsTakenInOrder) {
    CCtLineParser parser(1024);
    const auto samples = parser.Take(B("S>\r\n 1.0, 2.0\r\n 3.0, 4.0\r\n 5.0,"));
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_DOUBLE_EQ(samples[0].temperature, 1.0);
    EXPECT_DOUBLE_EQ(samples[1].temperature, 3.0);
    EXPECT_EQ(parser.Pending(), 5u);
}

TEST(CtLine, NoiseThatFillsTheBufferIsDroppedAndTheNextLineRead) {
    CCtLineParser parser(64);
    EXPECT_TRUE(parser.Take(std::vector<std::uint8_t>(60, 0xFF)).empty());
    // These bytes would not fit beside the noise: the noise goes, the line is read.
    const auto samples = parser.Take(B("  12.3456,  3.45678\r\n"));
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_DOUBLE_EQ(samples[0].conductivity, 3.45678);
    EXPECT_EQ(parser.Resyncs(), 1u);
    // A piece larger than the buffer keeps its end.
    std::vector<std::uint8_t> big(100, 'x');
    const auto line = B("\r\n 1.5, 2.5\r\n");
    big.insert(big.end(), line.begin(), line.end());
    ASSERT_EQ(parser.Take(big).size(), 1u);
}

TEST(CtSettings, AveragingIsClampedToTheModelsRange) {
    EXPECT_EQ(ClampAveraging(CtSensorModel::kSm, 30), 10);
    EXPECT_EQ(ClampAveraging(CtSensorModel::kSi, 30), 30);
    EXPECT_EQ(ClampAveraging(CtSensorModel::kSi, 60), 50);
    EXPECT_EQ(ClampAveraging(CtSensorModel::kSi, 0), 1);
    EXPECT_EQ(CtSensorName(CtSensorModel::kSm), "SBE 37-SM");
    EXPECT_FALSE(CtSensorModelFromSetting(2).has_value());
}

TEST(CtDisplay, ValuesAndSalinityFromConductivityInMilliSiemensPerCentimetre) {
    // Standard sea water: 4.2914 S/m at 15 degrees is salinity 35.
    CtRecord record;
    record.conductivity = 4.2914;
    record.temperature = 15.0;
    const CtDisplay standard = FormatCtDisplay(record);
    EXPECT_EQ(standard.conductivity, "4.29140");
    EXPECT_EQ(standard.temperature, "15.0000");
    EXPECT_EQ(standard.salinity, "35.0000");
    record.conductivity = 3.45678;
    record.temperature = 12.3456;
    const CtDisplay line = FormatCtDisplay(record);
    EXPECT_EQ(line.conductivity, "3.45678");
    EXPECT_EQ(line.temperature, "12.3456");
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.4f",
                  seawater::PracticalSalinity(34.5678, 12.3456, 0.0));
    EXPECT_EQ(line.salinity, expected);
}

}  // namespace
}  // namespace hydrel::link
