// The simulated instrument on deck: its sensor records follow the scripted rotation and the
// head's calibration words, so a calibration that writes the right words makes it read true.

#include "sim/calibration_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/byte_order.h"
#include "data/sensor_data.h"
#include "sim/instrument_config.h"
#include "sim/measurement.h"
#include "sim/sim_command_line.h"

namespace hydrel::sim {
namespace {

using namespace config;

// What a test looks at in one decoded sensor record.
struct Reading {
    // Bit 0 is the Z-down flag checked below.
    std::uint8_t Status;
    std::int16_t RawX, RawY, RawZ;
    double Pressure, Temperature;
};

// Runs a sensors-only measurement on the bench for untilMs of simulated time and decodes every
// collected record, dropping any that CSensorData refuses. The clock callback returns a default
// CSystemTime because record times are not examined here.
std::vector<Reading> SensorRecords(const CTsConf& conf, const CalibrationBench& bench,
                                   std::int64_t untilMs) {
    Measurement run(StartKind::SensorsOnly, conf, 0, std::nullopt, 1);
    run.UseBench(bench, conf.Head());
    std::vector<Reading> out;
    for (const auto& record : run.Collect(untilMs, [](std::int64_t) { return CSystemTime(); })) {
        CSensorData sensor;
        if (sensor.Decode(nullptr, record.data(), record.size())) {
            out.push_back({sensor.Status, sensor.RawX, sensor.RawY, sensor.RawZ, sensor.Pressure,
                           sensor.Temperature});
        }
    }
    return out;
}

// Setting options.bench is what puts the instrument on deck. The command-line test below checks
// the same thing through cl.instrument.bench.
CTsConf BenchConfig() {
    InstrumentOptions options;
    options.bench.emplace();
    return BuildInstrumentConfig(options, 0.0);
}

TEST(CalibrationBench, MagnetometerTurnsAroundItsHardIronAndFlagsZDown) {
    CalibrationBench bench;
    bench.magnetometer.hardIron = {300, -200, 50};
    bench.magnetometer.zDown = true;
    // 30000 ms at 12 deg/s is 360 degrees, so the extremes cover a full circle.
    const auto records = SensorRecords(BenchConfig(), bench, 30000);  // one turn at 12 deg/s
    ASSERT_GT(records.size(), 100u);
    std::int16_t minX = INT16_MAX, maxX = INT16_MIN, minY = INT16_MAX, maxY = INT16_MIN;
    for (const auto& r : records) {
        EXPECT_EQ(r.Status & 1, 1) << "status bit 0: Z axis down";
        minX = std::min(minX, r.RawX);
        maxX = std::max(maxX, r.RawX);
        minY = std::min(minY, r.RawY);
        maxY = std::max(maxY, r.RawY);
    }
    // The midpoint of the extremes recovers the offset. With a radius of 2000, X runs from about
    // -1700 to 2300, and (-1700 + 2300) / 2 = 300.
    EXPECT_NEAR((minX + maxX) / 2.0, 300, 3);
    // The bench's Y offset is -200, but the expected midpoint is +200.
    EXPECT_NEAR((minY + maxY) / 2.0, 200, 3) << "Y reported in the instrument's frame";
    // Half the span is the field radius, 2000 counts, whatever the offset.
    EXPECT_NEAR((maxX - minX) / 2.0, 2000, 3);
}

TEST(CalibrationBench, HeadWordsCorrectTheMagnetometer) {
    CalibrationBench bench;
    bench.magnetometer.hardIron = {300, -200, 0};
    CTsConf conf = BenchConfig();
    // Hard-iron words that cancel the offset, as a calibration writes them.
    WriteI16(conf.Head().data() + head::kHardIron, -300);
    // The Y word sits two bytes after the X word.
    WriteI16(conf.Head().data() + head::kHardIron + 2, 200);
    double sumX = 0, sumY = 0;
    const auto records = SensorRecords(conf, bench, 30000);
    for (const auto& r : records) {
        sumX += r.RawX;
        sumY += r.RawY;
    }
    // A centred circle averages to zero over a whole turn. The tolerance of 20 counts leaves room
    // for what remains of the sampled circle.
    EXPECT_NEAR(sumX / records.size(), 0.0, 20.0);
    EXPECT_NEAR(sumY / records.size(), 0.0, 20.0);
}

TEST(CalibrationBench, PressureAndTemperatureFollowTheirHeadWords) {
    CalibrationBench bench;
    bench.depth = 10.0;
    bench.waterTemperature = 15.0;
    CTsConf conf = BenchConfig();
    auto records = SensorRecords(conf, bench, 1000);
    ASSERT_FALSE(records.empty());
    // With the head's default words, the readings carry the bench's built-in errors on top of the
    // true 10 dbar and 15 degrees.
    EXPECT_NEAR(records.back().Pressure, 10.0 + kPressureErrorDbar, 0.002);
    EXPECT_NEAR(records.back().Temperature, 15.0 + kTemperatureErrorDegrees, 0.01);

    // Writing the true A0 word, six bytes into the pressure calibration, and the true temperature
    // word removes both errors.
    WriteU16(conf.Head().data() + head::kPressureCalibration + 6, kBenchTrueA0);
    WriteI16(conf.Head().data() + head::kTemperatureOffset, kBenchTrueTemperatureWord);
    records = SensorRecords(conf, bench, 1000);
    EXPECT_NEAR(records.back().Pressure, 10.0, 0.002);
    EXPECT_NEAR(records.back().Temperature, 15.0, 0.01);

    bench.depth = 0.0;  // in air, with the zero far too high: never below 0
    WriteU16(conf.Head().data() + head::kPressureCalibration + 6, 60000);
    records = SensorRecords(conf, bench, 1000);
    // The comparison is exact equality: with a zero set far too high, the reading is clamped at 0
    // rather than merely brought near it.
    EXPECT_EQ(records.back().Pressure, 0.0);
}

TEST(CalibrationBench, CommandLineOptionsPutTheInstrumentOnDeck) {
    SimCommandLine cl;
    std::string error;
    // --tilt takes two values, and the test expects the second one, -3, as roll.
    ASSERT_TRUE(ParseSimCommandLine({"--hard-iron", "300,-200.5,12", "--tilt", "5,-3",
                                     "--upside-down", "--depth", "12.5", "--mag-noise", "8"},
                                    cl, error))
        << error;
    ASSERT_TRUE(cl.instrument.bench);
    EXPECT_EQ(cl.instrument.bench->magnetometer.hardIron[1], -200.5);
    EXPECT_EQ(cl.instrument.bench->magnetometer.roll, -3.0);
    EXPECT_TRUE(cl.instrument.bench->magnetometer.zDown);
    EXPECT_EQ(cl.instrument.bench->depth, 12.5);

    SimCommandLine off;
    ASSERT_TRUE(ParseSimCommandLine({"--records", "10"}, off, error));
    EXPECT_FALSE(off.instrument.bench) << "no bench option, no bench";

    // Each bad input is one of these: a wrong count of hard-iron values, a tilt of 90, a
    // three-value soft-iron list, or a depth that is not a number. Each error message must name
    // the offending option.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--hard-iron", "1,2"},
                                                                 {"--hard-iron", "1,2,3,4"},
                                                                 {"--tilt", "90,0"},
                                                                 {"--soft-iron", "1,0,0"},
                                                                 {"--depth", "x"}}) {
        // A fresh SimCommandLine for each case keeps one parse's state from leaking into the next.
        SimCommandLine cl2;
        EXPECT_FALSE(ParseSimCommandLine(bad, cl2, error)) << bad[0] << " " << bad[1];
        EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace hydrel::sim
