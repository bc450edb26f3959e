/*
 * Checks the text lines built from decoded profile records: per-beam lines, the sensor line, the
 * per-cell table, the CSV head and row, and high-resolution lines. Each test builds raw bytes with
 * RecordBuilder and wraps them in Decoded, which decodes them into CCurrentData and CSensorData.
 * The decoded objects, and for some calls the raw record too, go to the Append functions. Expected
 * text comes from FormatLine with printf-style formats and the separator S.
 */
#include "files/line_formats_profile.h"

#include <gtest/gtest.h>

#include "data/current_data.h"
#include "data/record_builder.h"
#include "data/sensor_data.h"
#include "files/line_test_util.h"

namespace hydrel::lines {
namespace {

using test::FormatLine;
using test::RecordBuilder;
using test::S;

// kP2 is the standard profile sensor line; kP2HighResolution adds milliseconds after the seconds,
// two leading integers and one more %7.3f field; kP4 is the high-resolution velocity line.
constexpr const char* kP2 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%s%s%s%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%s%s%6."
    "2f%s%s%s%s";
constexpr const char* kP2HighResolution =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d.%3.3d%s%5d%s%5d%s%s%s%s%s%5.1f%s%6.1f%s%5.1f%s%5."
    "1f%s%5.1f%s%7.3f%s%6.2f%s%s%s%s";
constexpr const char* kP4 =
    "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d.%3.3d%s%8.3f%s%8.3f%s%8.3f%s%5d%s%5d%s%5d%s%5d%s%"
    "5d%s%5d\n";

// A profile 0x21 with 3 beams and 2 cells: velocities [beam][cell] from 30, amplitudes from 42.
std::vector<std::uint8_t> Profile() {
    // The clock bytes give minute 07, second 09, day 05, hour 14, year 21 and month 03, which
    // print as 3, 5, 2021, 14, 7, 9.
    RecordBuilder r(0x21, 50);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U16(10, 0x0002)
        .U16(12, 1234)
        .U16(14, 132)
        .U16(16, 15023)
        .I16(18, 1234)
        .I16(20, -15)
        .I16(22, 27)
        .U8(24, 0x01)
        .U8(25, 0x01)
        .U16(26, 0x86A0)
        .I16(28, 1234);
    // Laid out beam by beam: beam 1 holds 1000 and -500, beam 2 holds 0 and 250, and beam 3 holds
    // 40 and -3000.
    const std::int16_t velocities[] = {1000, -500, 0, 250, 40, -3000};
    for (int i = 0; i < 6; ++i) r.I16(30 + 2 * i, velocities[i]);
    // Amplitudes use the same beam-by-cell order: beam 1 gets 100 and 90, beam 2 gets 80 and 70,
    // and beam 3 gets 60 and 50.
    r.Bytes(42, {100, 90, 80, 70, 60, 50});
    return r.Build();
}

// Keeps the record bytes alive beside the objects decoded from them, so tests can pass both to the
// Append functions.
struct Decoded {
    CSensorData sensor;
    CCurrentData current;
    std::vector<std::uint8_t> record;
    explicit Decoded(std::vector<std::uint8_t> bytes, int cells = 2) : record(std::move(bytes)) {
        // Beams, Cells and the analog mode are set before Decode runs, so the record is read with
        // this geometry.
        current.Beams = 3;
        current.Cells = cells;
        sensor.AnalogIn1Mode = 1;
        EXPECT_TRUE(current.Decode(nullptr, record.data(), record.size()));
        EXPECT_TRUE(sensor.Decode(nullptr, record.data(), record.size()));
    }
};

TEST(ProfileLineTest, BeamLinesOfVelocityAmplitudeAndCounters) {
    Decoded d(Profile());
    std::string out;
    // Beam 0 velocities 1000 and -500 print as 1.000 and -0.500, and beam 2 amplitudes print as
    // 60.0 and 50.0.
    ASSERT_TRUE(AppendProfileBeamLine(out, d.current, ProfileQuantity::Velocity, 0, {}, false));
    ASSERT_TRUE(AppendProfileBeamLine(out, d.current, ProfileQuantity::Amplitude, 2, {}, false));
    // With counters and the final flag set, the line starts with the two counters and prints
    // velocities to four decimals.
    ASSERT_TRUE(AppendProfileBeamLine(out, d.current, ProfileQuantity::Velocity, 1,
                                      ProfileCounters{2, 17}, true));
    EXPECT_EQ(out, FormatLine("%8.3f%s%8.3f\n", 1.0, S, -0.5) +
                       FormatLine("%6.1f%s%6.1f\n", 60.0, S, 50.0) +
                       FormatLine("%5d%s%5d%s%8.4f%s%8.4f\n", 2, S, 17, S, 0.0, S, 0.25));
    // Beam index 4 is past the three decoded beams, so the call returns false.
    EXPECT_FALSE(AppendProfileBeamLine(out, d.current, ProfileQuantity::Velocity, 4, {}, false));
}

TEST(ProfileLineTest, SensorLineOfAProfile) {
    Decoded d(Profile());
    std::string out;
    ASSERT_TRUE(AppendProfileSensorLine(out, d.record, d.sensor, d.current, {}, {}));
    // Battery 132 gives 13.2, sound speed 15023 gives 1502.3, heading 1234 gives 123.4, and
    // pressure 0x86A0 plus 65536 (100000) gives 100.000.
    EXPECT_EQ(out, FormatLine(kP2, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, "00000010", S,
                              "00000001", S, 13.2, S, 1502.3, S, 123.4, S, -1.5, S, 2.7, S,
                              "100.000", S, 12.34, S, " 1234", S, "    0") +
                       "\r\n");
}

TEST(ProfileLineTest, ProfileTableHasOneLinePerCell) {
    Decoded d(Profile());
    std::string out;
    // The pair {0.5, 0.25} puts cell 1 at 0.5 and cell 2 at 0.75, one 0.25 step further.
    ASSERT_TRUE(AppendProfileTable(out, d.record, d.sensor, d.current, {}, {}, {0.5, 0.25},
                                   CoordinateSystem::ENU, false));
    const std::string cellFormat =
        "%3d%s%6.2f%s%7.3f%s%7.3f%s%7.3f%s%5.1f%s%5.1f%s%5.1f%s%7.3f%s%7.2f%s%1d\n";
    EXPECT_EQ(out, FormatLine(kP2, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, "00000010", S,
                              "00000001", S, 13.2, S, 1502.3, S, 123.4, S, -1.5, S, 2.7, S,
                              "100.000", S, 12.34, S, " 1234", S, "    0") +
                       FormatLine("%s%1d%s%3d\n", S, 3, S, 2) +
                       FormatLine(cellFormat.c_str(), 1, S, 0.5, S, 1.0, S, 0.0, S, 0.04, S, 100.0,
                                  S, 80.0, S, 60.0, S, 1.0, S, 90.0, S, 0) +
                       FormatLine(cellFormat.c_str(), 2, S, 0.75, S, -0.5, S, 0.25, S, -3.0, S,
                                  90.0, S, 70.0, S, 50.0, S, 0.559017, S, 296.565051, S, 0));
}

TEST(ProfileLineTest, CsvHeadAndRow) {
    Decoded d(Profile());
    std::string out;
    // The column distance is first plus n minus 1 times the second value: cell 2 is 0.5 + 0.75 =
    // 1.25.
    AppendProfileCsvHeader(out, ";", 2, {0.5, 0.75});
    EXPECT_EQ(out,
              "DateTime;Battery;Heading;Pitch;Roll;Pressure;Temperature;AnalogIn1;AnalogIn2;"
              "Speed#1(0.500m);Dir#1(0.500m);Speed#2(1.25m);Dir#2(1.25m)\r\n");
    out.clear();
    // In BEAM coordinates this row prints zero for every speed and direction column.
    ASSERT_TRUE(AppendProfileCsvRow(out, ";", d.sensor, d.current, AnalogColumns{},
                                    CoordinateSystem::BEAM));
    EXPECT_EQ(out,
              "03/05/2021 14:07:09;13.2;123.4;-1.5;2.7;100.000;12.34;1234;0;0.000;0.00;"
              "0.000;0.00\r\n");
}

// A high-resolution profile 0x2A with 3 beams and 1 cell, fine velocity scaling (status bit 1).
std::vector<std::uint8_t> HighResolution() {
    RecordBuilder r(0x2A, 4 * 3 + 56);
    // Status byte 0x02 at offset 25 selects fine scaling, so velocities 1234 and -1 print as
    // 0.1234 and -0.0001.
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U16(10, 250)  // milliseconds
        .U16(12, 0x0001)
        .U16(14, 120)
        .U16(16, 15000)
        .U16(18, 900)
        .I16(20, 10)
        .I16(22, -10)
        .U8(24, 0)
        .U8(25, 0x02)
        .U16(26, 5000)
        .I16(28, 2000)
        .U16(30, 11)
        .U16(32, 22)
        .U8(34, 3)
        .U8(35, 1)
        .I16(54, 1234)
        .I16(56, -1)
        .I16(58, 0)
        .Bytes(60, {101, 102, 103, 91, 92, 93});
    return r.Build();
}

TEST(ProfileLineTest, HighResolutionSensorAndHr2Lines) {
    Decoded d(HighResolution(), 1);
    std::string out;
    // The {4, 9} pair appears as the two %5d fields right after the 250 milliseconds.
    ASSERT_TRUE(AppendProfileSensorLine(out, d.record, d.sensor, d.current, {4, 9}, {}));
    EXPECT_EQ(out, FormatLine(kP2HighResolution, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, 250, S, 4, S,
                              9, S, "00000001", S, "00000010", S, 12.0, S, 1500.0, S, 90.0, S, 1.0,
                              S, -1.0, S, 5.0, S, 20.0, S, "   11", S, "   22") +
                       "\r\n");
    out.clear();
    ASSERT_TRUE(AppendHighResolutionLines(out, d.sensor, d.current, false));
    // The six bytes from offset 60 are printed as the six trailing integers.
    EXPECT_EQ(out, FormatLine(kP4, 3, S, 5, S, 2021, S, 14, S, 7, S, 9, 250, S, 0.1234, S, -0.0001,
                              S, 0.0, S, 101, S, 102, S, 103, S, 91, S, 92, S, 93));
}

TEST(ProfileLineTest, ProductionOptionAddsPressureSensorColumns) {
    RecordBuilder r(0x20, 3 * 3 * 1 + 1 + 120);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U16(110, 40000)
        .U16(112, 50000)
        .U16(114, 123)
        .I16(116, -250);
    Decoded d(r.Build(), 1);
    std::string out;
    ProfileSensorColumns columns;
    columns.pressureDiagnostics = true;
    ASSERT_TRUE(AppendProfileSensorLine(out, d.record, d.sensor, d.current, {}, columns));
    // With pressureDiagnostics set, the line ends with 40000, 50000, 123 and -250 divided by 100
    // (-2.50).
    EXPECT_EQ(out.substr(out.size() - 41),
              FormatLine(" %8d%s %8d%s %8d%s %8.2f\n", 40000, S, 50000, S, 123, S, -2.5));
}

TEST(ProfileLineTest, ShortRecordsAreRefused) {
    Decoded d(Profile());
    std::string out;
    EXPECT_FALSE(
        AppendProfileSensorLine(out, std::span(d.record).first(29), d.sensor, d.current, {}, {}));
    EXPECT_FALSE(AppendProfileTable(out, std::span(d.record).first(29), d.sensor, d.current, {}, {},
                                    {}, CoordinateSystem::ENU, false));
    // Neither refused call may append partial text to the output.
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace hydrel::lines
