/*
 * Tests the text side of recording. Speed and direction are computed from two velocity components,
 * and each velocity record becomes one line of fixed columns. Other record ids add no text.
 */
#include "link/recording_ascii.h"

#include <gtest/gtest.h>

namespace hydrel::link {
namespace {

TEST(RecordingAscii, SpeedAndDirection) {
    const SpeedDirection east = ComputeSpeedDirection(1.0, 0.0, false);
    EXPECT_DOUBLE_EQ(east.speed, 1.0);
    EXPECT_DOUBLE_EQ(east.direction, 90.0);
    // The results match the hypotenuse and atan2(first, second) in degrees, moved into 0..360.
    // Here atan2(-0.3, 0.4) is -36.87, which becomes 323.13.
    const SpeedDirection west = ComputeSpeedDirection(-0.3, 0.4, false);
    EXPECT_DOUBLE_EQ(west.speed, 0.5);
    EXPECT_NEAR(west.direction, 360.0 - 36.869897645844, 1e-9);
    const SpeedDirection zero = ComputeSpeedDirection(0.0, 0.0, false);
    EXPECT_EQ(zero.speed, 0.0);
    EXPECT_EQ(zero.direction, 0.0);
    // With the last argument true, both results are zero whatever the components are.
    const SpeedDirection beam = ComputeSpeedDirection(1.0, 1.0, true);
    EXPECT_EQ(beam.speed, 0.0);
    EXPECT_EQ(beam.direction, 0.0);
}

TEST(RecordingAscii, VelocityLineColumns) {
    CCurrentData current;
    CSensorData sensor;
    CTsConf conf;
    current.RecordClock = CSystemTime(2024, 3, 7, 12, 30, 15);
    current.Velocity(0, 0) = 0.1;
    current.Velocity(1, 0) = -0.2;
    current.Velocity(2, 0) = 0.003;
    current.Amplitude(0, 0) = 101;
    current.Amplitude(1, 0) = 102;
    current.Amplitude(2, 0) = 103;
    sensor.Error = 0;
    sensor.Status = 48;
    sensor.Battery = 13.4;
    sensor.SoundSpeed = 1500.5;
    sensor.Heading = 123.4;
    sensor.Pitch = -1.5;
    sensor.Roll = 2.25;
    sensor.Pressure = 101.125;
    sensor.Temperature = 4.56;
    sensor.AnalogIn1 = 7;
    sensor.AnalogIn2 = 65535;
    conf.SetCoordinateSystem(1);  // XYZ
    std::string out;
    // The last two columns are speed and direction. The hypotenuse of 0.1 and -0.2 is 0.2236,
    // printed as 0.224, and atan2(0.1, -0.2) is 153.43 degrees, printed as 153.4.
    AppendAsciiRecord(0x01, {current, sensor, conf, 3, 1, 1.0, 0}, out);
    EXPECT_EQ(out,
              "03 07 2024 12 30 15    0   48   0.100  -0.200   0.003 101 102 103  13.4 1500.5 "
              "123.4  -1.5   2.2 101.125   4.56     7 65535   0.224   153.4\r\n");
}

TEST(RecordingAscii, RecordsWithoutTextWriteNothing) {
    CCurrentData current;
    CSensorData sensor;
    CTsConf conf;
    std::string out;
    // None of these ids produces a line, so the output stays empty even with default data.
    for (const std::uint8_t id : {0x02, 0x06, 0x80, 0x81, 0x71, 0x30}) {
        AppendAsciiRecord(id, {current, sensor, conf, 3, 1, 1.0, 0}, out);
    }
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace hydrel::link
