/*
 * Checks the velocimeter and sensor line formatters against text built by FormatLine from printf
 * formats. Each test assembles raw records with RecordBuilder and decodes them into CCurrentData
 * or CSensorData where the formatter reads decoded state. The Velocimeter fixture decodes a header
 * first, so the velocity record decoded next is formatted against that header's noise. Truncated
 * records and spans must make the Append functions return false.
 */
#include "files/line_formats_velocimeter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/current_data.h"
#include "data/record_builder.h"
#include "data/sensor_data.h"
#include "files/line_formats_sensor.h"
#include "files/line_test_util.h"

namespace hydrel::lines {
namespace {

using test::FormatLine;
using test::RecordBuilder;
using test::S;

// Velocity line: two counters, three velocities, three amplitudes, three noise-corrected values,
// three more bytes, pressure, two analog text columns and a final flag.
constexpr const char* kV1 =
    "%5d%s%5d%s%8.4f%s%8.4f%s%8.4f%s%5d%s%5d%s%5d%s%6.1f%s%6.1f%s%6.1f%s%5d%s%5d%s%5d%s%7.3f%s%"
    "s%s%s%s%2d\n";
// System data line with three tenths columns from words 14, 16 and 18 before the hundredths
// column.
constexpr const char* kS1 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%s%s%s%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%6.2f%"
    "s%s%s%2d\n";
// The same line without those three columns.
constexpr const char* kS2 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%s%s%s%s%5.1f%s%6.1f%s%6.2f%s%s%s%2d\n";
constexpr const char* kS3 = "%5.1f%s%5.1f%s%5.1f%s%5.1f%s%5d%s%7.3f%s%6.2f%s%5d%s%5d%s%5d\n";
constexpr const char* kS4 = "%6.2f%s%5.1f%s%9.4f%s%5d\n";

// A velocimeter with three beams: header with noise 20, 21, 22, then a velocity record.
struct Velocimeter {
    CCurrentData current;
    // Beams and the analog modes are set before the header decodes. With three beams only the
    // noise bytes 20, 21 and 22 are used.
    Velocimeter() {
        current.Beams = 3;
        current.AnalogIn1Mode = 2;
        current.AnalogIn2Mode = 2;
        const auto header = RecordBuilder(0x12, 42)
                                .Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
                                .Bytes(12, {20, 21, 22, 23})
                                .Build();
        EXPECT_TRUE(current.Decode(nullptr, header.data(), header.size()));
    }
};

// Words 10 to 14 hold velocities in thousandths. Bytes 16 to 21 are six byte columns, and the
// first three of them are set against the header noise.
std::vector<std::uint8_t> VelocityRecord(std::uint8_t counter) {
    RecordBuilder r(0x10, 24);
    return r
        .U8(2, 0x34)  // analog input 2 = 0x1234
        .U8(3, counter)
        .U8(4, 0x01)  // pressure 0x01 0x86A0: 100.000 dbar
        .U8(5, 0x12)
        .U16(6, 0x86A0)
        .I16(8, 4321)
        .I16(10, 1000)
        .I16(12, -2)
        .I16(14, 15)
        .Bytes(16, {30, 21, 10, 90, 85, 70})
        .Build();
}

// Amplitudes 30, 21, 10 minus noise 20, 21, 22 give 10, 0 and -12, which print multiplied by 0.43.
// Counter byte 5 shows as 6, the analog inputs print as right-aligned text, and the true argument
// prints as the final 1.
TEST(VelocimeterLineTest, VelocityLinePrintsCountersBeamsAndChecksumFlag) {
    Velocimeter v;
    const auto record = VelocityRecord(5);
    ASSERT_TRUE(v.current.Decode(nullptr, record.data(), record.size()));
    std::string out;
    AppendVelocimeterLine(out, v.current, AnalogColumns{}, 10.0, true);
    EXPECT_EQ(out, FormatLine(kV1, 1, S, 6, S, 1.0, S, -0.002, S, 0.015, S, 30, S, 21, S, 10, S,
                              10 * 0.43, S, 0 * 0.43, S, -12 * 0.43, S, 90, S, 85, S, 70, S, 100.0,
                              S, " 4321", S, " 4660", S, 1));
}

TEST(VelocimeterLineTest, HeaderLineAndSummary) {
    Velocimeter v;
    std::string out;
    // The third calendar field is not printed. 4 and 512 follow the clock, then one noise value
    // per beam, ending in CR LF.
    AppendVelocityHeaderLine(out, CalendarFields{2021, 3, 0, 5, 14, 7, 9, 0}, 4, 512, v.current);
    EXPECT_EQ(out, "03 05 2021 14 07 09     4   512    20    21    22\r\n");
    out.clear();
    const double values[10] = {1, 2.25, -3, 4, 5, 6, 7, 8, 9, 12345.67};
    AppendVelocityHeaderSummary(out, values);
    EXPECT_EQ(out, FormatLine("%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f\n", 1.0, 2.25,
                              -3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 12345.67));
}

// Values holds the per-beam noise means, minima and maxima and then the header count. Means are
// (20+10)/2 = 15, (21+31)/2 = 26 and 22; minima are 10, 21, 22; maxima are 20, 31, 22; the count
// is 2. Before any Add all ten are zero.
TEST(VelocimeterLineTest, HeaderSummaryGathersTheNoiseOfTheRun) {
    VelocityHeaderSummary summary;
    EXPECT_EQ(summary.Values(), (std::array<double, 10>{}));
    Velocimeter v;  // noise 20, 21, 22
    summary.Add(v.current);
    const auto quieter = RecordBuilder(0x12, 42)
                             .Clock({0x08, 0x09, 0x05, 0x14, 0x21, 0x03})
                             .Bytes(12, {10, 31, 22, 0})
                             .Build();
    ASSERT_TRUE(v.current.Decode(nullptr, quieter.data(), quieter.size()));
    summary.Add(v.current);
    EXPECT_EQ(summary.Headers(), 2);
    EXPECT_EQ(summary.Values(),
              (std::array<double, 10>{15.0, 26.0, 22.0, 10.0, 21.0, 22.0, 20.0, 31.0, 22.0, 2.0}));
}

// Velocities sit at 4 as [cell][beam], amplitudes at 16 and one more byte per beam at 22. Options
// {3, 0.125} put file mark 3 and time 7 x 0.125 = 0.875 before the counter column. Each SNR is 20
// log10 of an amplitude over a per-beam divisor, so 100 / 10 gives 20 dB.
TEST(VelocimeterLineTest, LabVelocimeterLineWithFileMarkAndTime) {
    CCurrentData current;
    current.Beams = 3;
    current.Cells = 2;
    const auto header = RecordBuilder(0x50, 42).Bytes(12, {0, 10, 100, 1}).Build();
    ASSERT_TRUE(current.Decode(nullptr, header.data(), header.size()));
    // Geometry byte: beams 3 (bits 2-4 = 2), cells 2 (bits 0-1 = 1); counter 7.
    RecordBuilder r(0x51, 4 * 3 * 2 + 6);
    r.U8(2, 0x09).U8(3, 7);
    const std::int16_t velocities[] = {100, -200, 300, 400, 500, -600};  // [cell][beam]
    for (int i = 0; i < 6; ++i) r.I16(4 + 2 * i, velocities[i]);
    r.Bytes(16, {1, 100, 10, 20, 30, 40}).Bytes(22, {50, 60, 70, 80, 90, 99});
    const auto record = r.Build();
    ASSERT_TRUE(current.Decode(nullptr, record.data(), record.size()));
    std::string out;
    ASSERT_TRUE(AppendLabVelocimeterLine(out, record, current, {3, 0.125}));
    const double snr1 = 20 * std::log10(1 / 1.0);
    const double snr2 = 20 * std::log10(100 / 10.0);
    const double snr3 = 20 * std::log10(10 / 100.0);
    const double snr4 = 20 * std::log10(20 / 1.0);
    const double snr5 = 20 * std::log10(30 / 10.0);
    const double snr6 = 20 * std::log10(40 / 100.0);
    EXPECT_EQ(out, FormatLine("%5d%s%9.3lf%s%8d%s%s"
                              "%s%8.4f%s%8.4f%s%8.4f%s%5d%s%5d%s%5d%s%6.1f%s%6.1f%s%6.1f"
                              "%s%5d%s%5d%s%5d"
                              "%s%8.4f%s%8.4f%s%8.4f%s%5d%s%5d%s%5d%s%6.1f%s%6.1f%s%6.1f"
                              "%s%5d%s%5d%s%5d\n",
                              3, S, 7 * 0.125, S, 8, S, "00001001",  //
                              S, 0.1, S, -0.2, S, 0.3, S, 1, S, 100, S, 10, S, snr1, S, snr2, S,
                              snr3, S, 50, S, 60, S, 70,  //
                              S, 0.4, S, 0.5, S, -0.6, S, 20, S, 30, S, 40, S, snr4, S, snr5, S,
                              snr6, S, 80, S, 90, S, 99));
    out.clear();
    ASSERT_TRUE(AppendLabVelocimeterLine(out, record, current, {}));
    // Without options the line starts at the counter column: counter 7 prints as 8, followed by
    // the geometry byte in binary.
    EXPECT_EQ(out.substr(0, 18), "       8 00001001 ");
    EXPECT_FALSE(AppendLabVelocimeterLine(out, std::span(record).first(2), current, {}));
}

// Counter 1 prints as 2, velocity 5 as 0.005 and byte 7 as 42.
TEST(VelocimeterLineTest, LabVelocimeterSilentBeamPrintsMinusInfinity) {
    CCurrentData current;
    current.Beams = 1;
    current.Cells = 1;
    // One beam, one cell, amplitude 0: 20 log10(0) is minus infinity, printed as the C library
    // prints it.
    RecordBuilder r(0x51, 4 + 6);
    r.U8(2, 0x00).U8(3, 1).I16(4, 5).U8(6, 0).U8(7, 42);
    const auto record = r.Build();
    ASSERT_TRUE(current.Decode(nullptr, record.data(), record.size()));
    std::string out;
    ASSERT_TRUE(AppendLabVelocimeterLine(out, record, current, {}));
    EXPECT_EQ(out, FormatLine("%8d%s%s%s%8.4f%s%5d%s%6.1f%s%5d\n", 2, S, "00000000", S, 0.005, S, 0,
                              S, -HUGE_VAL, S, 42));
}

// Words 10 to 18 print in tenths and word 20 in hundredths (-150 -> -1.5). Bytes 22 (0x81) and 23
// (0x02) print in binary and word 24 as right-aligned text. With both flags true, the columns from
// words 14 to 18 drop out and the last column becomes 1.
TEST(SensorLineTest, SystemDataLineWithAndWithoutAttitude) {
    RecordBuilder r(0x11, 28);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U16(10, 121)
        .U16(12, 14985)
        .I16(14, 3599)
        .I16(16, -5)
        .I16(18, 12)
        .I16(20, -150)
        .U8(22, 0x81)
        .U8(23, 0x02)
        .U16(24, 777);
    const auto record = r.Build();
    CSensorData sensor;
    ASSERT_TRUE(sensor.Decode(nullptr, record.data(), record.size()));
    std::string out;
    ASSERT_TRUE(AppendSystemDataLine(out, record, sensor, AnalogColumns{}, false, false));
    EXPECT_EQ(out,
              FormatLine(kS1, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, "10000001", S, "00000010", S,
                         12.1, S, 1498.5, S, 359.9, S, -0.5, S, 1.2, S, -1.5, S, "  777", S, 0));
    out.clear();
    ASSERT_TRUE(AppendSystemDataLine(out, record, sensor, AnalogColumns{}, true, true));
    EXPECT_EQ(out, FormatLine(kS2, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, "10000001", S,
                              "00000010", S, 12.1, S, 1498.5, S, -1.5, S, "  777", S, 1));
    // 26 bytes, two short of the 28 built, return false.
    EXPECT_FALSE(AppendSystemDataLine(out, std::span(record).first(26), sensor, {}, false, false));
}

// The record length picks the layout: 32 bytes give the long line, 16 the brief one, and 20 is
// refused. In the long record, byte 12 is the high part of the pressure: (255 x 65536 + 1000) x
// 0.001.
TEST(SensorLineTest, SensorRecordLinesByLength) {
    RecordBuilder full(0x02, 32);
    full.U16(4, 131)
        .I16(6, 1800)
        .I16(8, -25)
        .I16(10, 30)
        .U8(12, 0xFF)
        .U16(14, 1000)
        .I16(16, -123)
        .I16(18, -300)
        .I16(20, 200)
        .I16(22, 100);
    std::string out;
    ASSERT_TRUE(AppendSensorRecordLine(out, full.Build()));
    EXPECT_EQ(out, FormatLine(kS3, 13.1, S, 180.0, S, -2.5, S, 3.0, S, -1, S,
                              (255 * 65536.0 + 1000) * 0.001, S, -1.23, S, -300, S, 200, S, 100));
    RecordBuilder brief(0x02, 16);
    brief.I16(4, -250).U16(6, 125).U16(8, 42914).I16(10, -7);
    out.clear();
    ASSERT_TRUE(AppendSensorRecordLine(out, brief.Build()));
    EXPECT_EQ(out, FormatLine(kS4, -2.5, S, 12.5, S, 4.2914, S, -7));
    EXPECT_FALSE(AppendSensorRecordLine(out, RecordBuilder(0x02, 20).Build()));
}

}  // namespace
}  // namespace hydrel::lines
