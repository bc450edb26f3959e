/*
 * Checks the NMEA-style sentence formatters against strings completed by Checksummed, which XORs
 * every character after the leading "$" and appends "*", two upper-case hex digits and CR LF.
 * Records are assembled byte by byte with RecordBuilder at fixed offsets, each stamped with the
 * clock bytes of 14:07:09 on 5 March 2021, so every dated sentence carries kTimeFields. Each test
 * traces raw integers to printed fields: scaled decimals, -9 for values marked missing, hex or
 * binary codes, and refusals when a record is too short or a beam or frequency count does not fit.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/analog_input.h"
#include "data/current_data.h"
#include "data/record_builder.h"
#include "data/sensor_data.h"
#include "files/nmea_sentences.h"

namespace hydrel::nmea {
namespace {

using test::RecordBuilder;

// The sentence completed the plain way: XOR of the characters between "$" and "*".
std::string Checksummed(const std::string& body) {
    // Starts at index 1 to skip the "$", so the body must begin with it; the sum stays within one
    // byte and prints as two upper-case hex digits before CR LF.
    unsigned sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i) sum ^= static_cast<unsigned char>(body[i]);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return body + tail;
}

// 14:07:09 on 5 March 2021; kTimeFields gives it as month, day and two-digit year, then hour,
// minute and second.
const CalendarFields kTime{2021, 3, 0, 5, 14, 7, 9, 0};
const std::string kTimeFields = "030521,140709";

TEST(NmeaTest, ChecksumCoversTheCharactersBetweenDollarAndAsterisk) {
    // A published sentence with its checksum.
    EXPECT_EQ(NmeaChecksum("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"),
              "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n");
    // The "$" takes no part: a sentence of one character after it has that character's code.
    EXPECT_EQ(NmeaChecksum("$P"), "$P*50\r\n");
    std::string out = "earlier text";
    out += "$P";
    // "earlier text" is 12 characters, so 12 is where "$P" starts: the sum begins at that offset
    // and the earlier text stays out of it.
    AppendChecksum(out, 12);
    EXPECT_EQ(out, "earlier text$P*50\r\n");
}

TEST(NmeaTest, DateAndTimeAreTwoFields) {
    std::string out;
    AppendDateTimeFields(out, kTime);
    EXPECT_EQ(out, kTimeFields);
}

TEST(NmeaTest, InfoSentenceDropsBlanksAndFramingCharactersOfTheSerial) {
    std::string out;
    // The blank of "HQ 1234" is dropped, 0.5 and 1.0 print with two decimals and ENU prints as 0.
    FormatInfoSentence(out, {0, "HQ 1234", 3, 20, 0.5, 1.0, CoordinateSystem::ENU});
    EXPECT_EQ(out, Checksummed("$PBRVI,0,HQ1234,3,20,0.50,1.00,0"));
    out.clear();
    // Comma, asterisk, dollar, the control byte and CR each become "_", so no character of the
    // serial can break the framing; 0.125 prints as 0.12 and BEAM as 2.
    FormatInfoSentence(out, {2, "A,B*C$D\x01\r", 1, 1, 0.125, 2.0, CoordinateSystem::BEAM});
    EXPECT_EQ(out, Checksummed("$PBRVI,2,A_B_C_D__,1,1,0.12,2.00,2"));
}

// A profile (0x21, 3 beams, 1 cell) with the sensor header of the velocity table tests.
std::vector<std::uint8_t> Profile(std::uint16_t error) {
    // Clock bytes are BCD minute, second, day, hour, year, month, giving the same moment as kTime.
    RecordBuilder r(0x21, 42);
    return r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U16(10, error)
        .U16(12, 1234)
        .U16(14, 132)
        .U16(16, 15023)
        .I16(18, 1234)
        .I16(20, -15)
        .I16(22, 27)
        .U8(24, 0x01)
        .U8(25, 0x35)
        .U16(26, 0x86A0)
        .I16(28, 1234)
        .Build();
}

TEST(NmeaTest, SensorSentenceOfTheConversion) {
    CSensorData sensor;
    sensor.AnalogIn1Mode = 1;
    const auto record = Profile(0x0003);
    ASSERT_TRUE(sensor.Decode(nullptr, record.data(), record.size()));
    std::string out;
    // Byte 24 and the word at 26 join as 0x186A0 = 100000, printed 100.000; 132, 15023, 1234, -15
    // and 27 print divided by ten, the word at 28 prints 12.34, and with AnalogIn1Mode 1 the word
    // at 12 prints as 1234.
    ASSERT_TRUE(FormatSensorSentence(out, record, sensor));
    EXPECT_EQ(out, Checksummed("$PBRVS," + kTimeFields +
                               ",03,35,13.2,1502.3,123.4,-1.5,2.7,100.000,12.34,1234,0"));
}

TEST(NmeaTest, NegativeErrorCodePrintsAsThePromotedInteger) {
    CSensorData sensor;
    const auto record = Profile(0x8001);
    ASSERT_TRUE(sensor.Decode(nullptr, record.data(), record.size()));
    std::string out;
    ASSERT_TRUE(FormatSensorSentence(out, record, sensor));
    // 0x8001 read as a signed 16-bit value is negative; promoted to int and printed in hex it
    // shows eight digits.
    EXPECT_NE(out.find(",FFFF8001,35,"), std::string::npos) << out;
    // 29 bytes stop short of the word at 28, which needs 30, and the sentence is refused.
    EXPECT_FALSE(FormatSensorSentence(out, std::span(record).first(29), sensor));
}

TEST(NmeaTest, SensorSentenceOnline) {
    CSensorData sensor;
    const auto record = Profile(0x0103);
    sensor.AnalogIn1Mode = 1;
    ASSERT_TRUE(sensor.Decode(nullptr, record.data(), record.size()));
    CAnalogInput raw;  // 0-5 V onto 0-65535: the counts themselves
    std::string out;
    // The online form takes the time as ready-made text and prints the low byte of error 0x0103
    // and the status 0x35 as eight binary digits each.
    FormatSensorSentenceOnline(out, "03/05/21 14:07:09", sensor, raw, raw, 35.0);
    EXPECT_EQ(out, Checksummed("$PBRVS,03/05/21 14:07:09,00000011,00110101,13.2,1502.3,123.4,"
                               "-1.5,2.7,100.000,12.34,1234.0,  0.0"));
}

// Cell 1 of beams 0 and 1 holds (1, 0) and cell 2 holds (0, -0.5); amplitudes are 100 + 10 b in
// cell 1 and 50 + b in cell 2.
void FillTwoCells(CCurrentData& current) {
    current.Velocity(0, 0) = 1.0;
    current.Velocity(1, 0) = 0.0;
    current.Velocity(2, 0) = -0.25;
    current.Velocity(3, 0) = 0.015;
    current.Velocity(0, 1) = 0.0;
    current.Velocity(1, 1) = -0.5;
    for (int b = 0; b < 4; ++b) {
        current.Amplitude(b, 0) = static_cast<std::uint8_t>(100 + 10 * b);
        current.Amplitude(b, 1) = static_cast<std::uint8_t>(50 + b);
    }
}

// One to three beams keep three velocity slots and four beams keep four, unused ones empty; speed
// and direction come from the first two values, so with one beam they are empty, and with three or
// four beams the -0.25 and 0.015 leave the speed at 1.00. 0.015 prints as 0.01.
TEST(NmeaTest, CurrentSentencesHaveTheEmptyFieldsOfTheirBeamCount) {
    CCurrentData current;
    FillTwoCells(current);
    const struct {
        int beams;
        const char* cell1;
    } kCases[] = {
        {1, "1,1.00,,,,,C,100,,,,,"},
        {2, "1,1.00,0.00,,1.00,90.0,C,100,110,,,,"},
        {3, "1,1.00,0.00,-0.25,1.00,90.0,C,100,110,120,,,"},
        {4, "1,1.00,0.00,-0.25,0.01,1.00,90.0,C,100,110,120,130,,,,"},
    };
    for (const auto& c : kCases) {
        std::string out;
        ASSERT_TRUE(
            FormatCurrentSentences(out, kTimeFields, current, c.beams, 1, CoordinateSystem::ENU));
        EXPECT_EQ(out, Checksummed("$PBRVC," + kTimeFields + "," + c.cell1)) << c.beams;
    }
}

TEST(NmeaTest, CurrentSentencesOnePerCellWithBadCellsAndBeamCoordinates) {
    CCurrentData current;
    FillTwoCells(current);
    std::string out;
    ASSERT_TRUE(FormatCurrentSentences(out, kTimeFields, current, 2, 2, CoordinateSystem::ENU, {}));
    // Cell 2's (0, -0.5) gives speed 0.50 and direction 180.0, as cell 1's (1, 0) gives 90.0: the
    // direction is measured from the second value toward the first.
    EXPECT_EQ(out,
              Checksummed("$PBRVC," + kTimeFields + ",1,1.00,0.00,,1.00,90.0,C,100,110,,,,") +
                  Checksummed("$PBRVC," + kTimeFields + ",2,0.00,-0.50,,0.50,180.0,C,50,51,,,,"));
    out.clear();
    const std::uint8_t bad[] = {0, 1};
    ASSERT_TRUE(
        FormatCurrentSentences(out, kTimeFields, current, 2, 2, CoordinateSystem::ENU, bad));
    // Flagging cell 2 as bad keeps its velocities but prints -9.00 for speed and -9.0 for
    // direction.
    EXPECT_NE(out.find(",2,0.00,-0.50,,-9.00,-9.0,C,"), std::string::npos) << out;
    out.clear();
    ASSERT_TRUE(FormatCurrentSentences(out, kTimeFields, current, 3, 1, CoordinateSystem::BEAM));
    // In beam coordinates speed and direction print as zero.
    EXPECT_NE(out.find(",-0.25,0.00,0.0,C,"), std::string::npos) << out;
    // Five beams or none are refused.
    EXPECT_FALSE(FormatCurrentSentences(out, kTimeFields, current, 5, 1, CoordinateSystem::ENU));
    EXPECT_FALSE(FormatCurrentSentences(out, kTimeFields, current, 0, 1, CoordinateSystem::ENU));
}

TEST(NmeaTest, WaveParameterSentenceWithAMissingValue) {
    RecordBuilder r(0x60, 80);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U8(10, 1)
        .U8(11, 7)
        .U16(12, 1234)    // Hm0 1.234 m
        .U16(14, 0xFFFF)  // H3 not computed
        .U16(16, 2000)
        .U16(18, 2500)
        .U16(20, 650)  // Tm02 6.50 s
        .U16(22, 1000)
        .U16(24, 725)
        .U16(26, 18050)  // peak direction 180.50
        .U16(28, 2500)
        .U16(30, 17525)
        .U16(32, 32768)  // unidirectivity 0.50
        .U32(34, 20500)  // mean pressure 20.500 dbar
        .U16(38, 3)
        .U16(40, 4)
        .U16(42, 250)    // 0.25 m/s
        .U16(44, 9000)   // 90.00 degrees
        .U32(46, 0x1A);  // error code
    std::string out;
    // Heights and the speed divide by 1000, periods and directions by 100, 32768 for
    // unidirectivity gives 0.50 and the 32-bit pressure divides by 1000; 0xFFFF marks H3 missing,
    // printed -9.00, and the error prints as four hex digits.
    ASSERT_TRUE(FormatWaveSentence(out, r.Build()));
    EXPECT_EQ(out, Checksummed("$PBRVW," + kTimeFields +
                               ",1,7,1.23,-9.00,2.00,2.50,6.50,10.00,7.25,180.50,25.00,175.25,0.50,"
                               "20.50,3,4,0.25,90.00,001A"));
    // 0x80000000 marks the 32-bit pressure missing, printed -9.00 like the 0xFFFF of the 16-bit
    // fields.
    r.U32(34, 0x80000000u);
    out.clear();
    ASSERT_TRUE(FormatWaveSentence(out, r.Build()));
    EXPECT_NE(out.find(",0.50,-9.00,3,4,"), std::string::npos) << out;
    const auto record = r.Build();
    EXPECT_FALSE(FormatWaveSentence(out, std::span(record).first(60)));
}

TEST(NmeaTest, WaveBandSentence) {
    RecordBuilder r(0x61, 48);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U8(10, 0)
        .U8(11, 2)
        .U16(12, 50)   // 0.05 Hz
        .U16(14, 250)  // 0.25 Hz
        .U16(16, 800)
        .U16(18, 0xFFFF)
        .U16(20, 1200)
        .U16(22, 9000)
        .U16(24, 3000)
        .U16(26, 9100)
        .U32(28, 0xBEEF);
    std::string out;
    // The two frequencies and 800 divide by 1000, the later values by 100, 0xFFFF prints -9.00 and
    // the 32-bit code prints in hex.
    ASSERT_TRUE(FormatBandSentence(out, r.Build()));
    EXPECT_EQ(out, Checksummed("$PBRVB," + kTimeFields +
                               ",0,2,0.05,0.25,0.80,-9.00,12.00,90.00,30.00,91.00,BEEF"));
}

TEST(NmeaTest, SpectrumSentenceScalesEveryFrequency) {
    // Sized for two frequencies: two bytes each plus 44.
    RecordBuilder r(0x62, 2 * 2 + 44);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U8(10, 3)
        .U16(12, 2)
        .U16(14, 20)  // 0.02 Hz
        .U16(18, 10)  // 0.01 Hz
        .U32(38, 10000)
        .U16(42, 32768)
        .U16(44, 0xFFFF);
    std::string out;
    ASSERT_TRUE(FormatSpectrumSentence(out, r.Build()));
    // The values at 42 and 44 print with seven decimals: 32768 gives 0.5000076 and 0xFFFF the
    // missing value -9.0000000.
    EXPECT_EQ(out, Checksummed("$PBRVE," + kTimeFields + ",3,0.02,0.01,2,0.5000076,-9.0000000"));
    // A frequency count beyond the record is refused.
    r.U16(12, 3);
    EXPECT_FALSE(FormatSpectrumSentence(out, r.Build()));
    // The Fourier formatter refuses this record as well.
    EXPECT_FALSE(FormatFourierSentences(out, r.Build()));
}

TEST(NmeaTest, FourierSentencesOnePerCoefficient) {
    // Sized for one frequency: four 16-bit coefficients, eight bytes, plus 32.
    RecordBuilder r(0x63, 8 * 1 + 32);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U8(10, 1)
        .U16(12, 1)
        .U16(14, 20)
        .U16(18, 10)
        .I16(30, 32767)
        .I16(32, -16384)
        .I16(34, 0)
        .I16(36, 3277);
    std::string out;
    // The coefficients at 30, 32, 34 and 36 become sentences A1, B1, A2 and B2 in that order, with
    // 32767 printing 1.0000, -16384 -0.5000 and 3277 0.1000.
    ASSERT_TRUE(FormatFourierSentences(out, r.Build()));
    const std::string head = "," + kTimeFields + ",1,0.02,0.01,1,";
    EXPECT_EQ(out, Checksummed("$PBRVF,A1" + head + "1.0000") +
                       Checksummed("$PBRVF,B1" + head + "-0.5000") +
                       Checksummed("$PBRVF,A2" + head + "0.0000") +
                       Checksummed("$PBRVF,B2" + head + "0.1000"));
    // Two frequencies would need eight bytes more than the record was built with, so it is
    // refused.
    r.U16(12, 2);
    EXPECT_FALSE(FormatFourierSentences(out, r.Build()));
}

}  // namespace
}  // namespace hydrel::nmea
