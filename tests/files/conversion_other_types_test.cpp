// Outputs of the family's other instruments: the profiler's first-cell distance, cell
// distances and Z-cell matrix, the velocimeter's ENU table and velocity header summary, and
// diagnostics printed in the coordinate system asked for.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "config/deployment_plan.h"
#include "data/record_builder.h"
#include "files/conversion.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::Bytes;
using test::RecordBuilder;
using test::ScratchFolder;

// Offsets into the generated head: a 512-byte block starting at byte 272, and the word at byte 68
// of that block whose top bit the Z-cell test sets.
constexpr std::size_t kUserRecordStart = 272;
constexpr std::size_t kUserRecordBytes = 512;
constexpr std::size_t kUserModeTestWord = 68;

// The configuration head of a generated file recorded in `coordinateSystem`.
Bytes Head(std::uint16_t coordinateSystem = 0) {
    // With no records, the generated file holds only the configuration head, which the tests then
    // extend by appending records.
    sim::DataFileOptions options;
    options.records = 0;
    options.coordinateSystem = coordinateSystem;
    return sim::BuildDataFile(options);
}

// Clock 2021-03-05 14:07 at `second` (0-59), as BCD.
RecordBuilder& WithClock(RecordBuilder& r, int second) {
    // Packs the second as BCD, e.g. 37 becomes 3 × 16 + 7 = 0x37; the other five bytes are fixed,
    // so values above 59 would not form a valid clock.
    const auto bcd = static_cast<std::uint8_t>((second / 10) * 16 + second % 10);
    return r.Bytes(4, {0x07, bcd, 0x05, 0x14, 0x21, 0x03});
}

// Holds the result of one conversion together with the plan's blanking (in cm) and cell size, so
// tests can work out expected positions.
struct Converted {
    bool ok = false;
    std::string message;
    ConversionCounters counters;
    double blankingCm = 0.0;
    double cellSize = 0.0;
};

Converted ConvertAt(const std::string& path, ConversionRequest request) {
    CTsFile file;
    Converted run;
    // If the file does not open, the reader's message is returned with ok left false.
    if (!file.Open(path, true, false)) {
        run.message = file.LastMessage();
        return run;
    }
    run.blankingCm = file.Plan().Get(plan::kBlanking);
    run.cellSize = file.Plan().Get(plan::kCellSize);
    // Setting outputBase to the input path puts every output beside it with the same stem, e.g.
    // P.prf gives P.nmea and P.hdr.
    request.outputBase = path;
    run.ok = Convert(file, request, run.counters, run.message);
    return run;
}

// Geometry the reader takes from the configuration of `head` for a file named `name`.
std::pair<int, int> Geometry(const ScratchFolder& folder, const std::string& name,
                             const Bytes& head) {
    // Writes the head alone as probe.prf and opens it only to read the beams and cells, which size
    // the profile records.
    CTsFile file;
    EXPECT_TRUE(file.Open(folder.Write(name, head), true, false));
    return {file.Beams(), file.Cells()};
}

Bytes ProfilerFile(const ScratchFolder& folder, const Bytes& head, int records) {
    const auto [beams, cells] = Geometry(folder, "probe.prf", head);
    Bytes bytes = head;
    for (int s = 0; s < records; ++s) {
        // Each 0x21 record is sized by ExpectedRecordSize for the head's geometry, and record s
        // gets clock second s, so callers must keep the record count below 60.
        RecordBuilder r(0x21, ExpectedRecordSize(0x21, beams, cells));
        WithClock(r, s).U16(14, 130).U8(25, 0x30);
        test::Append(bytes, r.Build());
    }
    return bytes;
}

// Formats a number with two decimals, as the output text shows it, e.g. 0.5 becomes "0.50".
std::string Fixed2(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

TEST(ConversionOtherTypes, InformationSentenceGivesTheBlankingDistance) {
    ScratchFolder folder;
    const std::string path = folder.Write("P.prf", ProfilerFile(folder, Head(), 3));
    ConversionRequest request;
    request.selection = output_selection::kNmea | output_selection::kHeader;
    const Converted r = ConvertAt(path, request);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_GT(r.cellSize, 0.0);
    const std::string nmea = ScratchFolder::ReadText(folder.Path("P.nmea"));
    ASSERT_EQ(nmea.rfind("$PBRVI,", 0), 0u) << nmea;
    // Fields: type, serial, beams, cells, first-cell distance, cell size, coordinates.
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Only the text before '*' is split, and the <= bound keeps a trailing empty field, so "a,b,"
    // yields three fields.
    const std::string info = nmea.substr(0, nmea.find('*'));
    while (at <= info.size()) {
        const std::size_t comma = std::min(info.find(',', at), info.size());
        fields.push_back(info.substr(at, comma - at));
        at = comma + 1;
    }
    // Eight fields are the sentence tag plus the seven listed above; field 5 is the blanking
    // converted from cm to m.
    ASSERT_EQ(fields.size(), 8u) << info;
    EXPECT_EQ(fields[5], Fixed2(r.blankingCm / 100.0)) << info;
    EXPECT_EQ(fields[6], Fixed2(r.cellSize)) << info;
}

TEST(ConversionOtherTypes, ProfilerHeaderListsTheCellDistances) {
    ScratchFolder folder;
    const std::string path = folder.Write("C.prf", ProfilerFile(folder, Head(), 2));
    const Converted r = ConvertAt(path, ConversionRequest{});
    ASSERT_TRUE(r.ok) << r.message;
    const std::string hdr = ScratchFolder::ReadText(folder.Path("C.hdr"));
    const std::size_t title =
        hdr.find("\r\n\r\nCurrent profile cell center distance from head (m)\r\n");
    ASSERT_NE(title, std::string::npos) << hdr;
    // Cell 1 lies one cell beyond the blanking distance, on the 5 cm steps of the .dat table.
    const double first = std::round((r.blankingCm / 100.0 + r.cellSize) / 0.05) * 0.05;
    char line[32];
    std::snprintf(line, sizeof line, "  1  %6.2f\r\n", first);
    EXPECT_NE(hdr.find(line, title), std::string::npos) << hdr.substr(title);
    EXPECT_EQ(hdr.find("Z-cell transformation matrix"), std::string::npos);
}

TEST(ConversionOtherTypes, ZCellSystemPrintsItsMatrix) {
    ScratchFolder folder;
    Bytes head = Head();
    std::uint8_t* user = head.data() + kUserRecordStart;
    // Sets the top bit (0x8000) of that word, then stores the block's checksum again so the edited
    // head still passes its check.
    WriteU16(user + kUserModeTestWord, ReadU16(user + kUserModeTestWord) | 0x8000);
    StoreChecksum(user, kUserRecordBytes);
    const std::string path = folder.Write("Z.prf", ProfilerFile(folder, head, 2));
    const Converted r = ConvertAt(path, ConversionRequest{});
    ASSERT_TRUE(r.ok) << r.message;
    const std::string hdr = ScratchFolder::ReadText(folder.Path("Z.hdr"));
    // Only this edited head prints the Z-cell matrix; the plain profiler test checks that it is
    // absent.
    EXPECT_NE(hdr.find("Z-cell transformation matrix          "), std::string::npos);
}

// A velocimeter file: a velocity header with noise 20, 21, 22, a system record at heading 0,
// then `samples` velocity records of (1.000, -0.002, 0.015) m/s.
Bytes VelocimeterFile(int samples) {
    // Head(1) records a coordinate system other than ENU (0), so an ENU table can only come from a
    // transform.
    Bytes bytes = Head(1);
    RecordBuilder header(0x12, 42);
    WithClock(header, 0).Bytes(12, {20, 21, 22, 23});
    test::Append(bytes, header.Build());
    RecordBuilder system(0x11, 28);
    WithClock(system, 0).U16(10, 130).U16(12, 15000);
    test::Append(bytes, system.Build());
    for (int i = 0; i < samples; ++i) {
        RecordBuilder v(0x10, 24);
        // Byte 3 counts the records, and the words 1000, −2 and 15 are the velocities in mm/s,
        // which give the (1.000, −0.002, 0.015) m/s above.
        v.U8(3, static_cast<std::uint8_t>(i)).I16(10, 1000).I16(12, -2).I16(14, 15);
        v.Bytes(16, {30, 21, 10, 90, 85, 70});
        test::Append(bytes, v.Build());
    }
    return bytes;
}

TEST(ConversionOtherTypes, VelocimeterWritesItsEnuTableBesideTheRecordedOne) {
    ScratchFolder folder;
    const std::string path = folder.Write("V.swv", VelocimeterFile(3));
    ConversionRequest request;
    request.coordinateSystem = 0;  // ENU
    const Converted r = ConvertAt(path, request);
    ASSERT_TRUE(r.ok) << r.message;
    const std::string dat = ScratchFolder::ReadText(folder.Path("V.dat"));
    const std::string enu = ScratchFolder::ReadText(folder.Path("V_ENU.dat"));
    EXPECT_EQ(std::count(dat.begin(), dat.end(), '\n'), 3);
    EXPECT_EQ(std::count(enu.begin(), enu.end(), '\n'), 3);
    // Heading 0: X points north, Y west.
    EXPECT_NE(dat.find("  1.0000  -0.0020   0.0150"), std::string::npos) << dat;
    EXPECT_NE(enu.find("  0.0020   1.0000   0.0150"), std::string::npos) << enu;
    const std::string hdr = ScratchFolder::ReadText(folder.Path("V.hdr"));
    // The header names the extra table by its full path in brackets.
    EXPECT_NE(hdr.find("[" + folder.Path("V_ENU.dat") + "]"), std::string::npos);
    // Without the request there is one table, as recorded.
    ScratchFolder other;
    const std::string plain = other.Write("V.swv", VelocimeterFile(3));
    ASSERT_TRUE(ConvertAt(plain, ConversionRequest{}).ok);
    // The default request writes no ENU table.
    EXPECT_FALSE(std::filesystem::exists(other.Path("V_ENU.dat")));
}

TEST(ConversionOtherTypes, VelocimeterHeaderSummaryEndsTheRun) {
    ScratchFolder folder;
    const std::string path = folder.Write("S.swv", VelocimeterFile(2));
    const Converted r = ConvertAt(path, ConversionRequest{});
    ASSERT_TRUE(r.ok) << r.message;
    // The summary repeats the noise values 20, 21 and 22 three times before a final 1.0; it must
    // close the .vhd and follow the Velocity header title in the .hdr.
    const std::string summary =
        "    20.0    21.0    22.0    20.0    21.0    22.0    20.0    21.0    22.0     1.0\r\n";
    const std::string vhd = ScratchFolder::ReadText(folder.Path("S.vhd"));
    ASSERT_GE(vhd.size(), summary.size());
    EXPECT_EQ(vhd.substr(vhd.size() - summary.size()), summary) << vhd;
    const std::string hdr = ScratchFolder::ReadText(folder.Path("S.hdr"));
    EXPECT_NE(hdr.find("\r\nVelocity header\r\n" + summary), std::string::npos) << hdr;
    // No part of the header may be missing its data.
    EXPECT_EQ(hdr.find("*** not found ***"), std::string::npos);
}

TEST(ConversionOtherTypes, DiagnosticsAreTransformedAndTheHeaderNamesThePrintedSystem) {
    ScratchFolder folder;
    sim::DataFileOptions options;
    options.records = 10;
    options.diagnosticsEvery = 4;
    options.diagnosticsCount = 3;
    // The file records BEAM, so asking for ENU sends every diagnostics record through the
    // transform.
    options.coordinateSystem = 2;  // BEAM
    const std::string path = folder.Write("B.hyq", sim::BuildDataFile(options));
    ConversionRequest request;
    request.coordinateSystem = 0;  // ENU
    const Converted r = ConvertAt(path, request);
    ASSERT_TRUE(r.ok) << r.message;
    // The run makes six diagnostics records, two groups of three, and the .dia file has one line
    // for each.
    EXPECT_EQ(r.counters.diagnosticsRecords, 6);
    const std::string dia = ScratchFolder::ReadText(folder.Path("B.dia"));
    EXPECT_EQ(std::count(dia.begin(), dia.end(), '\n'), 6);
    const std::string hdr = ScratchFolder::ReadText(folder.Path("B.hdr"));
    EXPECT_NE(hdr.find("Coordinate system                     ENU\r\n"), std::string::npos);
    // The recorded system when nothing was transformed.
    ScratchFolder other;
    const std::string same = other.Write("B.hyq", sim::BuildDataFile(options));
    ASSERT_TRUE(ConvertAt(same, ConversionRequest{}).ok);
    // With no coordinate system requested, the header names BEAM, the system recorded in the file.
    EXPECT_NE(ScratchFolder::ReadText(other.Path("B.hdr"))
                  .find("Coordinate system                     BEAM\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace hydrel
