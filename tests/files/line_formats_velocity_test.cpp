/*
 * Drives VelocityTableFormatter one line per test and compares the text piece by piece. Sensors
 * writes the shared sensor header into a record from test::VelocityRecord, and Record supplies the
 * velocities with amplitudes 100, 110 and 120. Line decodes each record into its CCurrentData
 * before calling AppendLine. One formatter lives as long as its Line, so ensemble counters and
 * synthetic milliseconds carry over from one call to the next.
 */
#include "files/line_formats_velocity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/analog_input.h"
#include "data/current_data.h"
#include "data/record_builder.h"
#include "math/seawater.h"

namespace hydrel::lines {
namespace {

using test::RecordBuilder;
using test::VelocityRecord;

// The sensor header of every record below: error 0, status 0x35, analog input 1 = 1234,
// battery 13.2 V, word 16 = 15023, heading 123.4, pitch -1.5, roll 2.7, pressure
// 0x01 0x86A0 = 100.000 dbar, temperature 12.34 degrees.
RecordBuilder& Sensors(RecordBuilder& r) {
    return r.U16(12, 1234)
        .U16(14, 132)
        .U16(16, 15023)
        .I16(18, 1234)
        .I16(20, -15)
        .I16(22, 27)
        .U8(24, 0x01)
        .U8(25, 0x35)
        .U16(26, 0x86A0)
        .I16(28, 1234);
}

std::vector<std::uint8_t> Record(std::initializer_list<std::int16_t> velocities,
                                 std::uint8_t identifier = 0x01) {
    RecordBuilder r = VelocityRecord(3, velocities, {100, 110, 120}, identifier);
    return Sensors(r).Build();
}

// Uses EXPECT rather than ASSERT inside Of, because ASSERT needs a void function. A failed step
// still returns whatever text was appended.
struct Line {
    CCurrentData current;
    VelocityTableFormatter formatter;
    explicit Line(const VelocityTableSettings& settings) : formatter(settings) {
        current.Beams = 3;
    }
    std::string Of(const std::vector<std::uint8_t>& record) {
        EXPECT_TRUE(current.Decode(nullptr, record.data(), record.size()));
        std::string out;
        EXPECT_TRUE(formatter.AppendLine(out, record, current));
        return out;
    }
};

// Columns shared by the base-form lines below, from the format, one piece per conversion.
const std::string kTime = "03 05 2021 14 07 09";
const std::string kErrorStatus = " 00000000 00110101";
const std::string kAmplitudes = "   100   110   120";                  // %5d x 3
const std::string kBatteryToRoll = "  13.2 1502.3 123.4  -1.5   2.7";  // %5.1f %6.1f %5.1f x 3
const std::string kPressureTemperature = " 100.000  12.34";            // %7.3f %6.2f

// Velocities print at %9.3f (1000 -> 1.000). Analog input 1 shows 1234, and input 2 shows 0 when
// not configured. Speed sqrt(1² + 0²) = 1.000 and direction 90.00 come from velocity 1 = 1 and
// velocity 2 = 0.
TEST(VelocityTableLineTest, BaseFormPrintsEveryColumnAtItsWidth) {
    Line line(VelocityTableSettings{});
    EXPECT_EQ(line.Of(Record({1000, 0, -250})),
              kTime + kErrorStatus + "    1.000    0.000   -0.250" + kAmplitudes + kBatteryToRoll +
                  kPressureTemperature + "  1234     0" + "    1.000    90.00\r\n");
}

// Direction runs from velocity 2 toward velocity 1. In ENU, (0, -0.5) points to 180; in XYZ,
// (-0.3, 0.4) gives 360 - 36.87 = 323.13. BEAM coordinates print zero speed and direction.
TEST(VelocityTableLineTest, SpeedAndDirectionFollowTheCoordinateSystem) {
    const struct {
        CoordinateSystem system;
        std::int16_t v1, v2;
        const char* columns;  // velocities 1 and 2 ... speed, direction
    } kCases[] = {
        {CoordinateSystem::ENU, 1000, 0, "    1.000    90.00"},
        {CoordinateSystem::ENU, 0, -500, "    0.500   180.00"},
        {CoordinateSystem::XYZ, -300, 400, "    0.500   323.13"},
        {CoordinateSystem::BEAM, 1000, 0, "    0.000     0.00"},
    };
    for (const auto& c : kCases) {
        VelocityTableSettings settings;
        settings.coordinates = c.system;
        Line line(settings);
        const std::string text = line.Of(Record({c.v1, c.v2, 0}));
        EXPECT_EQ(text.substr(text.size() - 20), std::string(c.columns) + "\r\n");
    }
}

// The fixed 1480 replaces the 1502.3 taken from word 16. With input 2 configured, that same word
// prints as the second analog column, 15023.
TEST(VelocityTableLineTest, AnalogInput2TakesTheSoundSpeedWord) {
    VelocityTableSettings settings;
    settings.analogIn2Configured = true;
    settings.fixedSoundSpeed = true;
    settings.soundSpeed = 1480.0;
    Line line(settings);
    EXPECT_EQ(line.Of(Record({1000, 0, -250})),
              kTime + kErrorStatus + "    1.000    0.000   -0.250" + kAmplitudes +
                  "  13.2 1480.0 123.4  -1.5   2.7" + kPressureTemperature + "  1234 15023" +
                  "    1.000    90.00\r\n");
}

// The search anchors on the temperature 12.34, so both scaled inputs must follow it directly.
TEST(VelocityTableLineTest, ScaledAnalogInputsPrintOneDecimal) {
    CAnalogInput percent;  // 0-5 V onto 0-100
    percent.unitMax = 100.0;
    VelocityTableSettings settings;
    settings.analog = {true, &percent, &percent, 35.0};
    Line line(settings);
    const std::string text = line.Of(Record({0, 0, 0}));
    // 1234 counts of 65535 = 1.883 %, input 2 not configured: 0 counts.
    EXPECT_NE(text.find(" 12.34   1.9   0.0 "), std::string::npos) << text;
}

// The status column widens to eleven digits: three from the error word, the last of them bit 8,
// then 00110101. Sound speed becomes the computed 1506.7. The second analog column gives way to
// conductivity (42914 -> 4.2914) and salinity 35.000, and temperature gets three decimals.
TEST(VelocityTableLineTest, CtVariantPrintsConductivityAndSalinity) {
    // Error word bit 8: a CT reading. Conductivity 4.2914 S/m, temperature 15.000 degrees at
    // 0 dbar is standard sea water: salinity 35.
    RecordBuilder r = VelocityRecord(3, {1000, 0, -250}, {100, 110, 120});
    Sensors(r).U16(10, 0x0100).U16(16, 42914).I16(28, 25000).U8(24, 0).U16(26, 0);
    VelocityTableSettings settings;
    settings.ctSensor = true;
    Line line(settings);
    const double soundSpeed = seawater::SoundSpeed(35.0, 15.0, 0.0);  // about 1506.7 m/s
    ASSERT_NEAR(soundSpeed, 1506.66, 0.01);
    EXPECT_EQ(line.Of(r.Build()), kTime + " 00000000 00100110101" + "    1.000    0.000   -0.250" +
                                      kAmplitudes + "  13.2 1506.7 123.4  -1.5   2.7" +
                                      "   0.000  15.000" + "  1234" + "   4.2914   35.000" +
                                      "    1.000    90.00\r\n");
}

// With bit 8 clear, the three extra digits are 000 and conductivity and salinity print as zero.
TEST(VelocityTableLineTest, CtVariantWithoutReadingPrintsZeroConductivity) {
    RecordBuilder r = VelocityRecord(3, {0, 0, 0}, {100, 110, 120});
    Sensors(r);
    VelocityTableSettings settings;
    settings.ctSensor = true;
    Line line(settings);
    const std::string text = line.Of(r.Build());
    EXPECT_NE(text.find(" 00000000 00000110101 "), std::string::npos) << text;
    EXPECT_NE(text.find(" 100.000  12.340  1234   0.0000    0.000 "), std::string::npos) << text;
}

// The line shows the measured 1502.3 and the used 1500.0, and depth 99.427 follows pressure, with
// temperature after it. 1000 x 1500 / 1502.3 prints as 0.998 and -2000 as -1.997, yet speed and
// direction still print 1.000 and 90.00.
TEST(VelocityTableLineTest, ExtendedHeadCorrectsVelocitiesAndAddsDepth) {
    // Measured 1502.3 m/s, used 1500 m/s: the velocities shrink by 1500 / 1502.3.
    VelocityTableSettings settings;
    settings.headKind = true;
    settings.fixedSoundSpeed = true;
    settings.soundSpeed = 1500.0;
    Line line(settings);
    const double depth = seawater::Depth(100.0, 0.0);
    ASSERT_NEAR(depth, 99.43, 0.01);
    EXPECT_EQ(line.Of(Record({1000, 0, -2000})),
              kTime + kErrorStatus + "    0.998    0.000   -1.997" + kAmplitudes +
                  "  13.2 1502.3 1500.0 123.4  -1.5   2.7" + " 100.000  99.427" + "  12.34" +
                  "  1234     0" + "    1.000    90.00\r\n");
}

// Pressure, depth and temperature read 0.000, 0.000 and 15.00, so the CT temperature takes two
// decimals in the extended form.
TEST(VelocityTableLineTest, ExtendedCtFormCarriesBothAdditions) {
    RecordBuilder r = VelocityRecord(3, {0, 0, 0}, {100, 110, 120});
    Sensors(r).U16(10, 0x0100).U16(16, 42914).I16(28, 25000).U8(24, 0).U16(26, 0);
    VelocityTableSettings settings;
    settings.headKind = true;
    settings.ctSensor = true;
    settings.fixedSoundSpeed = true;
    settings.soundSpeed = 1500.0;
    Line line(settings);
    EXPECT_EQ(line.Of(r.Build()), kTime + " 00000000 00100110101" + "    0.000    0.000    0.000" +
                                      kAmplitudes + "  13.2 1506.7 1500.0 123.4  -1.5   2.7" +
                                      "   0.000   0.000  15.00" + "  1234" + "   4.2914   35.000" +
                                      "    0.000     0.00\r\n");
}

// Within each type, the true and false names differ in one character after the first. The
// two-character name is false, and the remaining type returns false for the name tried.
TEST(VelocityTableLineTest, HeadKindRecognisesTheExtendedHeads) {
    EXPECT_TRUE(HeadKind(InstrumentType::Hydrel, "HQL1234"));
    EXPECT_FALSE(HeadKind(InstrumentType::Hydrel, "HQK1234"));
    EXPECT_TRUE(HeadKind(InstrumentType::Cirrova, "A6P100"));
    EXPECT_TRUE(HeadKind(InstrumentType::Cirrova, "H6P100"));
    EXPECT_FALSE(HeadKind(InstrumentType::Cirrova, "A5P100"));
    EXPECT_FALSE(HeadKind(InstrumentType::Wavo, "A3P100"));
    EXPECT_FALSE(HeadKind(InstrumentType::Hydrel, "HQ"));
}

// Error word 0x0203 prints its low byte as 00000011 and puts its high byte 00000010 in front of
// the status bits, sixteen digits in all. The floats at 42, 48, 54 and 60 follow the direction
// column.
TEST(VelocityTableLineTest, Ms5TailAndSixteenStatusDigits) {
    // 0x70 carries the sonde's floats behind the velocities.
    RecordBuilder r = VelocityRecord(3, {1000, 0, -250}, {100, 110, 120}, 0x70);
    Sensors(r).U16(10, 0x0203).F32(42, 12.5f).F32(48, 8.25f).F32(54, 3.5f).F32(60, 45.125f);
    VelocityTableSettings settings;
    settings.ms5 = true;
    Line line(settings);
    EXPECT_EQ(line.Of(r.Build()), kTime + " 00000011 0000001000110101" +
                                      "    1.000    0.000   -0.250" + kAmplitudes + kBatteryToRoll +
                                      kPressureTemperature + "  1234     0" + "    1.000    90.00" +
                                      "  12.50  8.25    3.5  45.1250\r\n");
}

// The 31-character tail is the four sonde columns (7 + 6 + 7 + 9 wide) plus CR LF.
TEST(VelocityTableLineTest, Ms5FloatsBeyondAShortRecordPrintZero) {
    Line line([] {
        VelocityTableSettings s;
        s.ms5 = true;
        return s;
    }());
    const std::string text = line.Of(Record({0, 0, 0}));  // 42 bytes: no sonde values
    EXPECT_EQ(text.substr(text.size() - 31), "   0.00  0.00    0.0   0.0000\r\n");
}

// Word 30 = 14987 sets the sound speed to 1498.7, and words 34 to 38 add three closing columns.
// After the clock, ensemble 0 prints 1 1 and ensemble 1 prints 1 2. A return to 0 prints 2 1: the
// first counter rises when the ensemble drops back, and the second is the ensemble plus one.
TEST(VelocityTableLineTest, LongSensorHeaderAddsCountersAndCompass) {
    auto make = [](std::uint16_t ensemble) {
        RecordBuilder r = VelocityRecord(3, {1000, 0, -250}, {100, 110, 120}, 0x81);
        return Sensors(r)
            .U16(30, 14987)
            .U16(32, ensemble)
            .I16(34, -120)
            .I16(36, 45)
            .I16(38, 3000)
            .Build();
    };
    Line line(VelocityTableSettings{});
    const std::string tail = "    1.000    0.000   -0.250" + kAmplitudes +
                             "  13.2 1498.7 123.4  -1.5   2.7" + kPressureTemperature +
                             "  1234 15023" + "    1.000    90.00" + "  -120    45  3000\r\n";
    EXPECT_EQ(line.Of(make(0)), kTime + "     1     1" + kErrorStatus + tail);
    EXPECT_EQ(line.Of(make(1)), kTime + "     1     2" + kErrorStatus + tail);
    EXPECT_EQ(line.Of(make(0)), kTime + "     2     1" + kErrorStatus + tail);
}

// Records in the same second get .000, .250 and .500 from the formatter's state. The next second
// (clock byte 0x10) starts again at .000.
TEST(VelocityTableLineTest, SyntheticMillisecondsCountQuartersWithinASecond) {
    VelocityTableSettings settings;
    settings.syntheticMilliseconds = true;
    Line line(settings);
    const auto first = Record({0, 0, 0});
    RecordBuilder next = VelocityRecord(3, {0, 0, 0}, {100, 110, 120});
    Sensors(next).Clock({0x07, 0x10, 0x05, 0x14, 0x21, 0x03});
    EXPECT_EQ(line.Of(first).substr(0, 24), "03 05 2021 14 07 09.000 ");
    EXPECT_EQ(line.Of(first).substr(0, 24), "03 05 2021 14 07 09.250 ");
    EXPECT_EQ(line.Of(first).substr(0, 24), "03 05 2021 14 07 09.500 ");
    EXPECT_EQ(line.Of(next.Build()).substr(0, 24), "03 05 2021 14 07 10.000 ");
}

// Identifier 0x80 formats exactly like 0x01.
TEST(VelocityTableLineTest, DiagnosticsRecordsUseTheSameColumns) {
    Line line(VelocityTableSettings{});
    EXPECT_EQ(line.Of(Record({1000, 0, -250}, 0x80)),
              kTime + kErrorStatus + "    1.000    0.000   -0.250" + kAmplitudes + kBatteryToRoll +
                  kPressureTemperature + "  1234     0" + "    1.000    90.00\r\n");
}

// A non-velocity record, a velocity record cut to 29 bytes and a long-header record cut to 39 all
// return false. out stays empty, so these failures append nothing.
TEST(VelocityTableLineTest, OtherRecordsAndShortRecordsAppendNothing) {
    VelocityTableFormatter formatter{VelocityTableSettings{}};
    CCurrentData current;
    std::string out;
    const auto sensor = RecordBuilder(0x02, 32).Build();
    EXPECT_FALSE(formatter.AppendLine(out, sensor, current));
    const auto record = Record({0, 0, 0});
    EXPECT_FALSE(formatter.AppendLine(out, std::span(record).first(29), current));
    const auto longHeader = Record({0, 0, 0}, 0x81);
    EXPECT_FALSE(formatter.AppendLine(out, std::span(longHeader).first(39), current));
    EXPECT_TRUE(out.empty());
}

TEST(VelocityTableLineTest, DepthMatchesThePublishedCheckValue) {
    // UNESCO 1983: 10000 dbar at 30 degrees latitude is 9712.653 m.
    EXPECT_NEAR(seawater::Depth(10000.0, 30.0), 9712.653, 0.0005);
}

}  // namespace
}  // namespace hydrel::lines
