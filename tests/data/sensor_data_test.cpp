/*
 * Tests how CSensorData decodes the sensor fields of instrument records: the common header at
 * fixed offsets, the configured rules for analog inputs and sound speed, the longer headers with
 * their extra fields, standalone sensor and system records, and averaging over numbered
 * sub-records. Each test sets the decoder's mode fields before calling Decode on a record that
 * RecordBuilder gives a valid checksum. Decode keeps state between calls. Fields a record lacks
 * keep their last value, and sub-records add into Sums until a new series moves them into Average.
 */
#include "data/sensor_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/record_builder.h"
#include "math/seawater.h"

namespace hydrel {
namespace {

using test::RecordBuilder;
using test::VelocityRecord;
using Bytes = std::vector<std::uint8_t>;

// With no time given, only the record's clock is available. A given time ends up in Time.
bool Decode(CSensorData& d, const Bytes& r, const CSystemTime* time = nullptr) {
    return d.Decode(time, r.data(), r.size());
}

// The common sensor header of a velocity record with distinct values in every field.
RecordBuilder HeaderRecord(std::uint8_t id = 0x01) {
    // The pressure is split over two places. The byte 0x02 at offset 24 times 65536, plus the word
    // 0x86A0 (34464) at offset 26, gives 165536 thousandths, which is 165.536 dbar.
    RecordBuilder r = VelocityRecord(3, {1, 2, 3}, {4, 5, 6}, id);
    r.I16(10, -2)         // error code
        .U16(12, 4321)    // analog input 1
        .U16(14, 135)     // battery 13.5 V
        .U16(16, 15012)   // sound speed 1501.2 m/s, or analog input 2
        .I16(18, 3599)    // heading 359.9
        .I16(20, -45)     // pitch -4.5
        .I16(22, 1799)    // roll 179.9
        .U8(24, 0x02)     // pressure MSB
        .U8(25, 0x35)     // status, bit 0 set: looking down
        .U16(26, 0x86A0)  // pressure LSW: 165.536 dbar
        .I16(28, -123);   // temperature -1.23
    return r;
}

// Under the default modes, analog input 1 stays 0 and the word at offset 16 is the sound speed, so
// AnalogIn2 is 0 as well.
TEST(SensorDataHeader, FieldsAtTheirOffsets) {
    CSensorData d;
    ASSERT_TRUE(Decode(d, HeaderRecord().Build()));
    EXPECT_EQ(d.Error, -2);
    EXPECT_EQ(d.AnalogIn1, 0);  // analog input 1 not configured
    EXPECT_DOUBLE_EQ(d.Battery, 13.5);
    EXPECT_DOUBLE_EQ(d.SoundSpeed, 1501.2);
    EXPECT_EQ(d.AnalogIn2, 0);
    EXPECT_DOUBLE_EQ(d.Heading, 359.9);
    EXPECT_DOUBLE_EQ(d.Pitch, -4.5);
    EXPECT_DOUBLE_EQ(d.Roll, 179.9);
    EXPECT_NEAR(d.Pressure, 165.536, 1e-9);
    EXPECT_EQ(d.Status, 0x35);
    // Orientation follows bit 0 of the status byte 0x35.
    EXPECT_TRUE(d.Orientation);
    EXPECT_DOUBLE_EQ(d.Temperature, -1.23);
    EXPECT_EQ(d.RecordClock.wYear, 2021);
    EXPECT_EQ(d.RecordClock.wHour, 14);
    EXPECT_EQ(d.RecordClock.wMilliseconds, 0);
    EXPECT_TRUE(d.Valid);
    EXPECT_EQ(d.RecordId, 0x01);
}

TEST(SensorDataHeader, AnalogInputsAndSoundSpeedRules) {
    struct Case {
        int analog1Mode, analog2Mode, soundSpeedMode;
        std::uint16_t analogIn1, analogIn2;
        double soundSpeed;
    };
    // The equation takes salinity 35 and the temperature and pressure this same record decodes to.
    const double unesco = seawater::SoundSpeed(35.0, -1.23, 165.536);
    // Each row holds the modes for analog 1, analog 2 and sound speed, then the expected
    // AnalogIn1, AnalogIn2 and SoundSpeed. Analog 1 modes 1 and 3 give 4321, and mode 2 gives 0.
    // With analog 2 mode 0, the word at 16 is the sound speed. With analog 2 mode 1 or 3, that
    // word becomes AnalogIn2, and the speed comes from FixedSoundSpeed under sound speed mode 1 or
    // from the sea-water equation under mode 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1501.2},       // nothing configured: the word is the sound speed
        {1, 0, 0, 4321, 0, 1501.2},    // analog input 1 sampled
        {3, 3, 1, 4321, 15012, 1480},  // input 2 in the sound speed word, fixed speed
        {2, 1, 0, 0, 15012, unesco},   // input 2 sampled, speed from the sea-water equation
    };
    for (const Case& c : cases) {
        CSensorData d;
        d.AnalogIn1Mode = c.analog1Mode;
        d.AnalogIn2Mode = c.analog2Mode;
        d.SoundSpeedMode = c.soundSpeedMode;
        d.FixedSoundSpeed = 1480;
        ASSERT_TRUE(Decode(d, HeaderRecord().Build()));
        EXPECT_EQ(d.AnalogIn1, c.analogIn1) << c.analog1Mode << c.analog2Mode;
        EXPECT_EQ(d.AnalogIn2, c.analogIn2) << c.analog1Mode << c.analog2Mode;
        EXPECT_NEAR(d.SoundSpeed, c.soundSpeed, 1e-9) << c.analog1Mode << c.analog2Mode;
    }
}

// Time takes the caller's value, while RecordClock still holds the record's own 2021 clock.
TEST(SensorDataHeader, CallerTimeWinsOverTheRecordClock) {
    CSensorData d;
    const CSystemTime received(2024, 2, 29, 23, 59, 59, 999);
    ASSERT_TRUE(Decode(d, HeaderRecord().Build(), &received));
    EXPECT_EQ(d.Time, received);
    EXPECT_EQ(d.RecordClock.wYear, 2021);
}

// The 0x81 header is longer. Sound speed sits at offset 30 (14995, 1499.5 m/s), raw X, Y and Z at
// 34, 36 and 38, and velocities start at 40.
TEST(SensorDataHeader, LongSensorHeader) {
    CSensorData d;
    d.AnalogIn2Mode = 0;
    const Bytes r =
        HeaderRecord(0x81).U16(30, 14995).I16(34, -100).I16(36, 200).I16(38, -300).Build();
    ASSERT_TRUE(Decode(d, r));
    EXPECT_EQ(d.AnalogIn2, 15012);  // offset 16 is always analog input 2 here
    EXPECT_DOUBLE_EQ(d.SoundSpeed, 1499.5);
    EXPECT_EQ(d.RawX, -100);
    EXPECT_EQ(d.RawY, 200);
    EXPECT_EQ(d.RawZ, -300);
}

// The 0x20 record carries pressure-sensor values at offsets 110-116, where the temperature word
// 2150 reads as 21.5. Its pressure is byte 0 plus word 5000, which is 5.0 dbar.
TEST(SensorDataHeader, LongHeaderProfileDiagnosticsAndProfileVariant) {
    CSensorData d;
    const Bytes r20 = RecordBuilder(0x20, ExpectedRecordSize(0x20, 3, 2))
                          .U8(24, 0)
                          .U16(26, 5000)
                          .U16(110, 1111)
                          .U16(112, 2222)
                          .U16(114, 3333)
                          .I16(116, 2150)
                          .Build();
    ASSERT_TRUE(Decode(d, r20));
    EXPECT_EQ(d.BridgeOutput, 1111);
    EXPECT_EQ(d.BridgeReference, 2222);
    EXPECT_EQ(d.RawPressure, 3333);
    EXPECT_DOUBLE_EQ(d.PressureSensorTemperature, 21.5);
    EXPECT_DOUBLE_EQ(d.Pressure, 5.0);
    // 0x28 keeps other values where the pressure would be: the pressure stays.
    const Bytes r28 = RecordBuilder(0x28, ExpectedRecordSize(0x28, 3, 2)).U16(26, 9999).Build();
    // The same decoder is reused, so the 5.0 from the 0x20 record must survive a 0x28 record whose
    // offset 26 holds 9999.
    ASSERT_TRUE(Decode(d, r28));
    EXPECT_DOUBLE_EQ(d.Pressure, 5.0);
}

TEST(SensorDataRecord, SensorRecordLayout) {
    CSensorData d;
    const Bytes r = RecordBuilder(0x02, 32)
                        .U16(4, 121)
                        .I16(6, 1800)
                        .I16(8, -30)
                        .I16(10, 25)
                        .U8(12, 0x01)
                        .U8(13, 0x01)
                        .U16(14, 0x86A0)
                        .I16(16, 1875)
                        .I16(18, -7)
                        .I16(20, 8)
                        .I16(22, -9)
                        .Build();
    ASSERT_TRUE(Decode(d, r));
    EXPECT_DOUBLE_EQ(d.Battery, 12.1);
    EXPECT_DOUBLE_EQ(d.Heading, 180.0);
    EXPECT_DOUBLE_EQ(d.Pitch, -3.0);
    EXPECT_DOUBLE_EQ(d.Roll, 2.5);
    EXPECT_NEAR(d.Pressure, 100.0, 1e-9);
    EXPECT_TRUE(d.Orientation);
    EXPECT_DOUBLE_EQ(d.Temperature, 18.75);
    EXPECT_EQ(d.RawX, -7);
    EXPECT_EQ(d.RawZ, -9);
    // The 16-byte form of another model has another layout.
    EXPECT_FALSE(Decode(d, RecordBuilder(0x02, 16).Build()));
}

// The 0x11 clock bytes give 2024-02-28 23:59:58. Battery, sound speed, attitude and temperature
// follow from offset 10, and error and status are single bytes at 22 and 23. With analog 2 mode 1
// the word at 24 becomes AnalogIn2, while the sound speed at 12 is still read.
TEST(SensorDataRecord, VelocimeterSystemRecord) {
    CSensorData d;
    d.AnalogIn2Mode = 1;
    const Bytes r = RecordBuilder(0x11, 28)
                        .Clock({0x59, 0x58, 0x28, 0x23, 0x24, 0x02})
                        .U16(10, 118)
                        .U16(12, 14850)
                        .I16(14, 900)
                        .I16(16, -10)
                        .I16(18, 10)
                        .I16(20, 1234)
                        .U8(22, 0x81)
                        .U8(23, 0x02)
                        .I16(24, 777)
                        .Build();
    ASSERT_TRUE(Decode(d, r));
    EXPECT_EQ(d.RecordClock.wYear, 2024);
    EXPECT_EQ(d.RecordClock.wSecond, 58);
    EXPECT_DOUBLE_EQ(d.Battery, 11.8);
    EXPECT_DOUBLE_EQ(d.SoundSpeed, 1485.0);
    EXPECT_DOUBLE_EQ(d.Heading, 90.0);
    EXPECT_DOUBLE_EQ(d.Temperature, 12.34);
    EXPECT_EQ(d.Error, 0x81);
    EXPECT_EQ(d.Status, 0x02);
    EXPECT_EQ(d.AnalogIn1, 0);
    EXPECT_EQ(d.AnalogIn2, 777);
}

// A high-resolution sub-record (0x2B) of 3 beams and 1 cell.
Bytes SubRecord(std::uint32_t number, double heading, double pitch, double roll,
                std::uint8_t status = 0) {
    // Sub-record number n shows up in the fields, so averages can be checked: battery is 100 + n
    // (10.0 + n/10 V) and the pressure word is 1000 n (n dbar). The number sits at offset 30 as 32
    // bits. Offset 10 holds 500, which the decoder reads as milliseconds.
    return RecordBuilder(0x2B, ExpectedRecordSize(0x2B, 3, 1))
        .U16(10, 500)
        .U16(14, static_cast<std::uint16_t>(100 + number))  // battery
        .U16(16, 15000)
        .U16(18, static_cast<std::uint16_t>(heading * 10))
        .I16(20, static_cast<std::int16_t>(pitch * 10))
        .I16(22, static_cast<std::int16_t>(roll * 10))
        .U8(25, status)
        .U16(26, static_cast<std::uint16_t>(1000 * number))
        .I16(28, 2000)
        .U32(30, number)
        .U8(34, 3)
        .U8(35, 1)
        .Build();
}

// Numbers 1, 2 and 3 add into Sums. The next number 1 moves them into Average and starts a new sum
// with itself, so Sums.count drops back to 1. Heading is averaged as an angle: 350, 10 and 30 give
// about 10 degrees. Pressures of 1, 2 and 3 dbar average to 2.0.
TEST(SensorDataAveraging, SubRecordsAverageAcrossTheHeadingWrap) {
    CSensorData d;
    ASSERT_TRUE(Decode(d, SubRecord(1, 350.0, -2.0, 10.0)));
    EXPECT_FALSE(d.AverageClosed);
    EXPECT_EQ(d.RecordClock.wMilliseconds, 500);
    ASSERT_TRUE(Decode(d, SubRecord(2, 10.0, 2.0, 20.0)));
    ASSERT_TRUE(Decode(d, SubRecord(3, 30.0, -3.0, 30.0)));
    EXPECT_EQ(d.Sums.count, 3u);
    ASSERT_TRUE(Decode(d, SubRecord(1, 0.0, 0.0, 0.0)));  // closes, starts the next
    ASSERT_TRUE(d.AverageClosed);
    EXPECT_EQ(d.Average.count, 3u);
    EXPECT_NEAR(d.Average.battery, (10.1 + 10.2 + 10.3) / 3, 1e-9);
    EXPECT_NEAR(d.Average.pressure, 2.0, 1e-9);
    EXPECT_NEAR(d.Average.temperature, 20.0, 1e-9);
    EXPECT_NEAR(d.Average.heading, 10.0, 0.2);  // not 130
    EXPECT_NEAR(d.Average.pitch, -1.0, 0.01);
    EXPECT_NEAR(d.Average.roll, 20.0, 0.01);
    EXPECT_EQ(d.Sums.count, 1u);
}

// With status bit 0 set, rolls of -175 and -165 average to 190. That is the same angle as -170,
// given in the 0..360 range.
TEST(SensorDataAveraging, RollLookingDownStaysOnOneSideOfTheWrap) {
    CSensorData d;
    ASSERT_TRUE(Decode(d, SubRecord(1, 0, 0, -175.0, 0x01)));
    ASSERT_TRUE(Decode(d, SubRecord(2, 0, 0, -165.0, 0x01)));
    ASSERT_TRUE(Decode(d, SubRecord(1, 0, 0, 0, 0x01)));
    EXPECT_NEAR(d.Average.roll, 190.0, 0.01);
    // Heading below zero is brought into 0..360.
    ASSERT_TRUE(Decode(d, SubRecord(2, 340.0, 0, 0)));
    ASSERT_TRUE(Decode(d, SubRecord(1, 0, 0, 0)));
    EXPECT_NEAR(d.Average.heading, 350.0, 0.01);
}

TEST(SensorDataHeader, DiagnosticsCarryTheCommonHeader) {
    // A coordinate transformation of the diagnostics needs their attitude.
    CSensorData d;
    // 0x80 reads its attitude and status from the same offsets that HeaderRecord fills for 0x01.
    ASSERT_TRUE(Decode(d, HeaderRecord(0x80).Build()));
    EXPECT_DOUBLE_EQ(d.Heading, 359.9);
    EXPECT_DOUBLE_EQ(d.Pitch, -4.5);
    EXPECT_DOUBLE_EQ(d.Roll, 179.9);
    EXPECT_TRUE(d.Orientation);
    EXPECT_EQ(d.RecordId, 0x80);
}

// Decode gives false for 0x10 and 0x50. It also gives false for a 0x01 whose checksum no longer
// matches after one flipped bit, and that failure leaves Valid false.
TEST(SensorData, RejectsWhatItDoesNotDecode) {
    CSensorData d;
    EXPECT_FALSE(Decode(d, RecordBuilder(0x10, 24).Build()));
    EXPECT_FALSE(Decode(d, RecordBuilder(0x50, 42).Build()));
    Bytes bad = HeaderRecord().Build();
    bad[20] ^= 1;
    EXPECT_FALSE(Decode(d, bad));
    EXPECT_FALSE(d.Valid);
}

}  // namespace
}  // namespace hydrel
