/*
 * Checks the wave line formatters: the header line from CWaveData fields, and sample lines with a
 * clock or with counters. It also checks level-file burst lines with ten pressures per row, and
 * the parameter, band, spectrum and Fourier lines read from raw records. Expected text comes from
 * FormatLine over the k-formats. In these records an all-ones word prints as -9.0 instead of a
 * scaled value, and records of the wrong type or length return false.
 */
#include "files/line_formats_wave.h"

#include <gtest/gtest.h>

#include "data/record_builder.h"
#include "files/line_test_util.h"

namespace hydrel::lines {
namespace {

using test::FormatLine;
using test::RecordBuilder;
using test::S;

constexpr const char* kW1 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%5d%s%5d%s%6.2f%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5."
    "1f%s%7.3f%s%7.3f%s%6.2f%s%6.2f%s%5d%s%5d%s%5d%s%5d%s%6.2f%s%6.2f%s%6.2f%s%6.2f\n";
// Sample line with a tenths digit after the seconds.
constexpr const char* kW2 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d.%1d%s%7.3f%s%7.3f%s%7.3f%s%5d%s%5d%s%8.3f%s%8.3f%"
    "s%8.3f%s%5d%s%5d%s%5d\n";
// The same columns with two counters in place of the clock.
constexpr const char* kW4 =
    "%5d%s%5d%s%7.3f%s%7.3f%s%7.3f%s%5d%s%5d%s%8.3f%s%8.3f%s%8.3f%s%5d%s%5d%s%5d\n";
constexpr const char* kW6 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%2d%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5."
    "2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%6.2f%s%5.2f%s%6.2f%s%5.2f%s%7.3f%s%7.3f%s%7.3f%s%4d%s%4d%s%"
    "4d%s%5.2f%s%5.1f%s%4d\n";
constexpr const char* kW7 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%2d%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5.2f%s%5."
    "2f%s%6.2f%s%5.2f%s%6.2f%s%5.2f%s%7.3f%s%4d%s%4d%s%5.2f%s%5.1f%s%3d\n";
constexpr const char* kW8 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%2d%s%5.3f%s%5.3f%s%5.2f%s%5.2f%s%5.2f%s%6.2f%s%5."
    "2f%s%6.2f%s%3d\n";

const CalendarFields kTime{2021, 3, 0, 5, 14, 7, 9, 0};

CWaveData::Sample Sample() {
    CWaveData::Sample s;
    s.pressure = 10.125;
    s.astDistance1 = 9.5;
    s.astDistance2 = 9.75;
    s.analogInput = -12;
    s.velocity = {0.1, -0.2, 0.003};
    s.amplitude = {100, 101, 102};
    s.astQuality = 77;
    s.heading = 359.5;
    s.pitch = -1.2;
    s.roll = 0.4;
    return s;
}

// The argument 3 prints after the clock, then WaveRecords and the other fields in order. The final
// 0.0 column comes from no field set here.
TEST(WaveLineTest, HeaderLine) {
    CWaveData wave;
    wave.BurstClock = CSystemTime(2021, 3, 5, 14, 7, 9);
    wave.WaveRecords = 1024;
    wave.CellPosition = 12.5;
    wave.Battery = 13.1;
    wave.SoundSpeed = 1490.2;
    wave.Heading = 10.5;
    wave.Pitch = -2.0;
    wave.Roll = 3.0;
    wave.MinPressure = 10.001;
    wave.MaxPressure = 70.5;
    wave.Temperature = 8.25;
    wave.CellSize = 0.75;
    wave.Noise = {10, 11, 12, 13};
    wave.AstWindowStart = 1.5;
    wave.AstWindowSize = 2.25;
    wave.AstWindowOffset = -0.5;
    std::string out;
    AppendWaveHeaderLine(out, wave, 3);
    EXPECT_EQ(out,
              FormatLine(kW1, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, 3, S, 1024, S, 12.5, S, 13.1,
                         S, 1490.2, S, 10.5, S, -2.0, S, 3.0, S, 10.001, S, 70.5, S, 8.25, S, 0.75,
                         S, 10, S, 11, S, 12, S, 13, S, 1.5, S, 2.25, S, -0.5, S, 0.0));
}

// WaveSampleTime's 5 is the tenths digit after the seconds (09.5). The counter form puts 2 and 513
// in place of the clock, and true appends heading, pitch and roll.
TEST(WaveLineTest, DataLinesWithTimeOrCounters) {
    const CWaveData::Sample s = Sample();
    std::string out;
    AppendWaveDataLine(out, s, WaveSampleTime{kTime, 5}, false);
    EXPECT_EQ(out,
              FormatLine(kW2, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, 5, S, 10.125, S, 9.5, S, 9.75, S,
                         77, S, -12, S, 0.1, S, -0.2, S, 0.003, S, 100, S, 101, S, 102));
    out.clear();
    AppendWaveDataLine(out, s, 2, 513, false);
    EXPECT_EQ(out, FormatLine(kW4, 2, S, 513, S, 10.125, S, 9.5, S, 9.75, S, 77, S, -12, S, 0.1, S,
                              -0.2, S, 0.003, S, 100, S, 101, S, 102));
    out.clear();
    AppendWaveDataLine(out, s, 2, 513, true);
    EXPECT_EQ(out.substr(out.size() - 20),
              FormatLine("%s%5.1f%s%5.1f%s%5.1f\n", S, 359.5, S, -1.2, S, 0.4));
}

// The pressure word at 4 prints in thousandths at %7.2f. With i passed in, values 0 to 9 fill one
// CR LF row, and 10 and 11 start the next row, which is closed before the second burst line.
TEST(WaveLineTest, LevelFileTenValuesToALine) {
    std::string out;
    const CalendarFields clock{2021, 3, 0, 5, 14, 7, 9, 0};
    AppendLevelBurstLine(out, 1, clock, 12, true);
    for (int i = 0; i < 12; ++i) {
        const auto record =
            RecordBuilder(0x30, 24).U16(4, static_cast<std::uint16_t>(10000 + i)).Build();
        ASSERT_TRUE(AppendLevelValue(out, record, i));
    }
    AppendLevelBurstLine(out, 2, clock, 12, false);
    std::string values;
    for (int i = 0; i < 10; ++i) values += FormatLine("%7.2f", (10000 + i) * 0.001);
    EXPECT_EQ(out, FormatLine("%6d    %4.4d/%2.2d/%2.2d.%2.2d:%2.2d Wavo pressure data     %4.4d\n",
                              1, 2021, 3, 5, 14, 7, 12) +
                       values + "\r\n" + FormatLine("%7.2f%7.2f", 10.01, 10.011) + "\r\n" +
                       FormatLine("%6d    %4.4d/%2.2d/%2.2d.%2.2d:%2.2d Wavo pressure data     "
                                  "%4.4d\n",
                                  2, 2021, 3, 5, 14, 7, 12));
}

// Long line trace: 1234 -> 1.234 and 0xFFFF -> -9.0. Words 16 to 30 are hundredths, and words 50
// to 56 (100 to 400) give 1.0 to 4.0. Word 32 = 32768 prints over 65535, and 20500 -> 20.5. Words
// 58 and 60 give 0.5 and 0.6, words 38, 40 and 62 print raw, 250 -> 0.25, 9000 -> 90.0, and 26
// prints raw.
RecordBuilder WaveParameters() {
    RecordBuilder r(0x60, 80);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U8(10, 1)
        .U16(12, 1234)
        .U16(14, 0xFFFF)
        .U16(16, 2000)
        .U16(18, 2500)
        .U16(20, 650)
        .U16(22, 1000)
        .U16(24, 725)
        .U16(26, 18050)
        .U16(28, 2500)
        .U16(30, 17525)
        .U16(32, 32768)
        .U32(34, 20500)
        .U16(38, 3)
        .U16(40, 4)
        .U16(42, 250)
        .U16(44, 9000)
        .U32(46, 26);
    for (int i = 0; i < 7; ++i) r.U16(50 + 2 * i, static_cast<std::uint16_t>(100 * (i + 1)));
    return r;
}

// The short line drops every value from words 50 to 62.
TEST(WaveLineTest, WaveParameterLinesLongAndShort) {
    const auto record = WaveParameters().Build();
    std::string out;
    ASSERT_TRUE(AppendWaveParameterLine(out, record, false));
    EXPECT_EQ(out, FormatLine(kW6, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, 1, S, 1.234, S, -9.0, S,
                              2.0, S, 2.5, S, 6.5, S, 10.0, S, 7.25, S, 1.0, S, 2.0, S, 3.0, S, 4.0,
                              S, 180.5, S, 25.0, S, 175.25, S, 32768 / 65535.0, S, 20.5, S, 0.5, S,
                              0.6, S, 3, S, 4, S, 700, S, 0.25, S, 90.0, S, 26));
    out.clear();
    ASSERT_TRUE(AppendWaveParameterLine(out, record, true));
    EXPECT_EQ(out, FormatLine(kW7, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, 1, S, 1.234, S, -9.0, S,
                              2.0, S, 2.5, S, 6.5, S, 10.0, S, 7.25, S, 180.5, S, 25.0, S, 175.25,
                              S, 32768 / 65535.0, S, 20.5, S, 3, S, 4, S, 0.25, S, 90.0, S, 26));
    // 70 of the 80 bytes return false.
    EXPECT_FALSE(AppendWaveParameterLine(out, std::span(record).first(70), false));
}

// Words 12 to 16 are thousandths and words 20 to 26 hundredths. Word 18's 0xFFFF prints as -9.0,
// and the U32 at 28 prints raw.
TEST(WaveLineTest, WaveBandLine) {
    RecordBuilder r(0x61, 48);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U8(10, 3)
        .U16(12, 50)
        .U16(14, 250)
        .U16(16, 800)
        .U16(18, 0xFFFF)
        .U16(20, 1200)
        .U16(22, 9000)
        .U16(24, 3000)
        .U16(26, 9100)
        .U32(28, 5);
    std::string out;
    ASSERT_TRUE(AppendWaveBandLine(out, r.Build()));
    EXPECT_EQ(out, FormatLine(kW8, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, 3, S, 0.05, S, 0.25, S,
                              0.8, S, -9.0, S, 12.0, S, 90.0, S, 30.0, S, 91.0, S, 5));
}

// Word 12 is the count of three, word 14 the first frequency and word 18 the step, both in
// thousandths, giving 0.020, 0.030 and 0.040. Values from word 42 are fractions of 65535, with
// 0xFFFF printed as -9.0.
TEST(WaveLineTest, SpectrumAndFourierValues) {
    RecordBuilder spectrum(0x62, 3 * 2 + 44);
    spectrum.U16(12, 3)
        .U16(14, 20)
        .U16(18, 10)
        .U32(38, 10000)
        .U16(42, 32768)
        .U16(44, 0xFFFF)
        .U16(46, 6553);
    std::string out;
    ASSERT_TRUE(AppendSpectrumFrequencyLine(out, spectrum.Build()));
    ASSERT_TRUE(AppendSpectrumLine(out, spectrum.Build()));
    EXPECT_EQ(out,
              FormatLine("%7.3f%s%7.3f%s%7.3f\n", 0.02, S, 0.03, S, 0.04) +
                  FormatLine("%7.3f%s%7.3f%s%7.3f\n", 32768 / 65535.0, S, -9.0, S, 6553 / 65535.0));
    // Word 12 = 2 coefficients. Four series of two I16 values from byte 30 print divided by 32767.
    RecordBuilder fourier(0x63, 8 * 2 + 32);
    fourier.U16(12, 2);
    const std::int16_t values[] = {32767, -32767, 16384, 0, -3277, 1, 100, -100};
    for (int i = 0; i < 8; ++i) fourier.I16(30 + 2 * i, values[i]);
    out.clear();
    ASSERT_TRUE(AppendFourierLines(out, fourier.Build()));
    std::string expected;
    for (int series = 0; series < 4; ++series) {
        expected += FormatLine("%7.4f%s%7.4f\n", values[2 * series] / 32767.0, S,
                               values[2 * series + 1] / 32767.0);
    }
    EXPECT_EQ(out, expected);
    // Each function refuses the other's record type. A count of 3 would need twelve values in a
    // record sized for eight.
    EXPECT_FALSE(AppendSpectrumLine(out, fourier.Build()));
    EXPECT_FALSE(AppendFourierLines(out, spectrum.Build()));
    fourier.U16(12, 3);  // more coefficients than the record holds
    EXPECT_FALSE(AppendFourierLines(out, fourier.Build()));
}

}  // namespace
}  // namespace hydrel::lines
