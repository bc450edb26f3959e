/*
 * Runs whole conversions of recorder files built in a scratch folder and checks which output files
 * appear, how many CR LF lines they hold, the dates they start with, and the counters the
 * conversion returns. Every test goes through ConvertFile, which opens the file and then calls
 * Convert with the output base set. Lines splits the written text so rows can be counted and
 * indexed. The cases cover a plain velocity file, diagnostics bursts with and without burst files,
 * and outputs larger than several writer blocks. They also cover a header-only run, checksum
 * errors, a damaged generated file, and failures that must leave no outputs behind.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "files/conversion.h"
#include "files/conversion_outputs.h"
#include "files/output_writer.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::At;
using test::Bytes;
using test::ScratchFolder;
using test::VelocityRecord;

// Outcome of one conversion. When Open fails, only message is set, ok stays false and counters
// keep their default values.
struct Converted {
    bool ok = false;
    std::string message;
    ConversionCounters counters;
};

// request is taken by value, so setting outputBase changes only this copy. When the open fails,
// Convert is never called and the file's own message is returned.
Converted ConvertFile(const std::string& path, const std::string& base,
                      ConversionRequest request = {}) {
    CTsFile file;
    Converted result;
    if (!file.Open(path, request.verifyChecksums, false)) {
        result.message = file.LastMessage();
        return result;
    }
    request.outputBase = base;
    result.ok = Convert(file, request, result.counters, result.message);
    return result;
}

// A final CR LF adds no empty line, because the loop stops once at reaches the end: "a\r\nb\r\n"
// gives two lines. Text after the last CR LF with no line end becomes the last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(ConversionRun, HydrelVelocityFileGivesHeaderTableAndStateLog) {
    ScratchFolder folder;
    sim::DataFileOptions options;
    options.records = 30;
    const std::string path = folder.Write("DEP01.hyq", sim::BuildDataFile(options));
    // The base still carries the .hyq extension, yet the outputs are named DEP01.*, so the
    // extension is dropped from the base before the outputs are named.
    const Converted r = ConvertFile(path, folder.Path("DEP01.hyq"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"DEP01.dat", "DEP01.hdr", "DEP01.hyq", "DEP01.ssl"}));
    EXPECT_EQ(r.counters.velocityRecords, 30);
    EXPECT_EQ(r.counters.checksumErrors, 0);
    const std::string dat = ScratchFolder::ReadText(folder.Path("DEP01.dat"));
    const std::vector<std::string> lines = Lines(dat);
    ASSERT_EQ(lines.size(), 30u);
    // Every line ends with CR LF and starts with the record's date: 03 01 2024 12 00 00.
    EXPECT_EQ(dat.substr(dat.size() - 2), "\r\n");
    EXPECT_EQ(lines[0].substr(0, 19), "03 01 2024 12 00 00");
    EXPECT_EQ(lines[29].substr(0, 19), "03 01 2024 12 00 29");
    // Each line ends in CR LF, so equal counts of LF and CR mean no LF stands alone anywhere in
    // the table.
    EXPECT_EQ(std::count(dat.begin(), dat.end(), '\n'), std::count(dat.begin(), dat.end(), '\r'));
    // The dates are floating-point values, so they are compared within a tolerance rather than
    // exactly.
    EXPECT_NEAR(r.counters.firstConverted.date, At(0).GetDate(), 1e-9);
    EXPECT_NEAR(r.counters.lastConverted.date, At(29).GetDate(), 1e-9);
    const std::string hdr = ScratchFolder::ReadText(folder.Path("DEP01.hdr"));
    // rfind from position 0 only matches at the start, so this checks that the header opens with
    // the source path in brackets.
    EXPECT_EQ(hdr.rfind("[" + path + "]", 0), 0u);
}

TEST(ConversionRun, DiagnosticsBurstsGoToNumberedFilesWithBurstFiles) {
    ScratchFolder folder;
    sim::DataFileOptions options;
    options.records = 10;
    // Ten records with a burst every four records and three records per burst give two bursts,
    // which is six diagnostics records written to D001.dia and D002.dia.
    options.diagnosticsEvery = 4;
    options.diagnosticsCount = 3;
    const std::string path = folder.Write("D.hyq", sim::BuildDataFile(options));
    ConversionRequest request;
    request.burstFiles = true;
    const Converted r = ConvertFile(path, folder.Path("D"), request);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"D.dat", "D.hdr", "D.hyq", "D.ssl",
                                                        "D001.dia", "D002.dia"}));
    EXPECT_EQ(Lines(ScratchFolder::ReadText(folder.Path("D001.dia"))).size(), 3u);
    EXPECT_EQ(r.counters.diagnosticsRecords, 6);
    EXPECT_EQ(r.counters.velocityRecords, 10);
    // The header describes each burst's file under the name it was written to.
    const std::string hdr = ScratchFolder::ReadText(folder.Path("D.hdr"));
    EXPECT_NE(hdr.find("[" + folder.Path("D001.dia") + "]"), std::string::npos) << hdr;
    EXPECT_NE(hdr.find("[" + folder.Path("D002.dia") + "]"), std::string::npos);
    // When bursts are split into numbered files, no entry is written for an unnumbered D.dia.
    EXPECT_EQ(hdr.find("[" + folder.Path("D.dia") + "]"), std::string::npos);
    // Without burst files all diagnostics share one file.
    ScratchFolder other;
    const Converted single = ConvertFile(path, other.Path("D"));
    ASSERT_TRUE(single.ok) << single.message;
    // Without burst files, one unnumbered D.dia holds every burst. The source file lies in the
    // first folder, so D.hyq is not listed here.
    EXPECT_EQ(other.Names(), (std::vector<std::string>{"D.dat", "D.dia", "D.hdr", "D.ssl"}));
}

TEST(ConversionRun, LongOutputsAreWrittenWholeBlockByBlock) {
    // Records with a zero status byte (a bad-power wake-up) give a state-log line each, so both
    // the table and the state log pass several output blocks; every line must arrive once, in
    // order.
    constexpr int kRecords = 30000;
    ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    CSystemTime time = At(0);
    // Row i is dated i seconds after At(0). The second argument cycles through 0 to 999 so that
    // neighbouring rows differ.
    for (int i = 0; i < kRecords; ++i) {
        test::Append(bytes, VelocityRecord(time, static_cast<std::int16_t>(i % 1000)));
        time.AddSeconds(1);
    }
    const std::string path = folder.Write("L.hyq", bytes);
    const Converted r = ConvertFile(path, folder.Path("L"));
    ASSERT_TRUE(r.ok) << r.message;
    const std::string ssl = ScratchFolder::ReadText(folder.Path("L.ssl"));
    const std::string dat = ScratchFolder::ReadText(folder.Path("L.dat"));
    // These guards make sure the outputs really cross writer block boundaries: the state log spans
    // more than one block and the table more than two. Without them the test could pass without
    // ever reaching a boundary.
    ASSERT_GT(ssl.size(), OutputWriter::kBlockBytes);
    ASSERT_GT(dat.size(), 2 * OutputWriter::kBlockBytes);
    const std::vector<std::string> log = Lines(ssl);
    const std::vector<std::string> table = Lines(dat);
    // Title, first measurement, one line per record, last measurement.
    ASSERT_EQ(log.size(), kRecords + 3u);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kRecords));
    EXPECT_NE(log[1].find("First measurement"), std::string::npos);
    EXPECT_NE(log.back().find("Last measurement"), std::string::npos);
    // Rows 0, 997, 1994 up to 29910 are checked, 31 rows spread over the file. The log row is i +
    // 2 because the title and the "First measurement" line come first.
    for (int i = 0; i < kRecords; i += 997) {
        CSystemTime expected = At(0);
        expected.AddSeconds(i);
        const CalendarFields f = expected;
        char date[48];
        // The date is written as month, day, year, hour, minute, second, the same layout as the
        // first 19 characters of a table row.
        std::snprintf(date, sizeof date, "%02u %02u %04u %02u %02u %02u", f.wMonth, f.wDay, f.wYear,
                      f.wHour, f.wMinute, f.wSecond);
        EXPECT_EQ(table[static_cast<std::size_t>(i)].substr(0, 19), date) << i;
        EXPECT_NE(log[static_cast<std::size_t>(i) + 2].find("Wakeup state: Bad Power"),
                  std::string::npos)
            << i;
    }
}

TEST(ConversionRun, HeaderOnlyReadsNoDataRecord) {
    ScratchFolder folder;
    sim::DataFileOptions options;
    options.records = 5;
    const std::string path = folder.Write("H.hyq", sim::BuildDataFile(options));
    ConversionRequest request;
    request.selection = output_selection::kHeader;
    // The base "H.x" ends in an extension that is dropped, so the header is written as H.hdr. With
    // only the header selected, no table or state log appears.
    const Converted r = ConvertFile(path, folder.Path("H.x"), request);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"H.hdr", "H.hyq"}));
    EXPECT_TRUE(r.counters.headerOnly);
    EXPECT_EQ(r.counters.velocityRecords, 0);
    EXPECT_NE(ScratchFolder::ReadText(folder.Path("H.hdr")).find("N/A"), std::string::npos);
}

TEST(ConversionRun, ChecksumErrorsAreCountedAndTheirRecordsDropped) {
    ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    for (int s = 0; s < 6; ++s) {
        Bytes record = VelocityRecord(At(s));
        // Flipping one bit breaks the record's checksum. Record 5 is the last one, which shows
        // that a bad final record is still counted as an error and dropped.
        if (s == 2 || s == 5) record[30] ^= 0x01;  // the last record is bad too
        test::Append(bytes, record);
    }
    const std::string path = folder.Write("C.hyq", bytes);
    const Converted r = ConvertFile(path, folder.Path("C"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.counters.checksumErrors, 2);
    EXPECT_EQ(r.counters.velocityRecords, 4);
    // With verification off, the same bytes give all six records and no errors, so the flipped bit
    // is caught only by the checksum.
    ConversionRequest unchecked;
    unchecked.verifyChecksums = false;
    ScratchFolder other;
    const Converted all = ConvertFile(path, other.Path("C"), unchecked);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.counters.checksumErrors, 0);
    EXPECT_EQ(all.counters.velocityRecords, 6);
}

TEST(ConversionRun, DamagedGeneratedFileConvertsWhatIsGood) {
    ScratchFolder folder;
    sim::DataFileOptions options;
    options.records = 200;
    options.damage = {sim::Damage::Junk, sim::Damage::Checksum, sim::Damage::Truncate,
                      sim::Damage::TimeJump};
    const std::string path = folder.Write("bad.hyq", sim::BuildDataFile(options));
    const Converted r = ConvertFile(path, folder.Path("bad"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.counters.checksumErrors, 2);
    // Only a lower bound is checked for the bad-data count.
    EXPECT_GE(r.counters.badDataCount, 3);
    // The ten records after the clock stepped back are discrepancies; the cut last one is lost.
    EXPECT_EQ(r.counters.velocityRecords, 200 - 2 - 10 - 1);
}

TEST(ConversionRun, FailuresLeaveNoOutputs) {
    ScratchFolder folder;
    const std::string random = folder.Write("random.hyq", Bytes(4000, 0x3C));
    const Converted r = ConvertFile(random, folder.Path("random"));
    EXPECT_FALSE(r.ok);
    // The message is the path, a CR, then the text. CR is the separator used in every message
    // here.
    EXPECT_EQ(r.message, random + "\rNo valid data records found.");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"random.hyq"}));

    sim::DataFileOptions options;
    options.records = 5;
    const std::string good = folder.Write("good.hyq", sim::BuildDataFile(options));
    // An output folder that cannot take files (here: it is a file).
    const Converted locked = ConvertFile(good, folder.Path("good.hyq/good"));
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.message,
              folder.Path("good.hyq/good.ssl") + "\rUnable to open file.\rNot a directory");
    // Neither failure leaves an output behind; only the two source files remain.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"good.hyq", "random.hyq"}));
}

TEST(ConversionRun, OutputBaseKeepsDotsInFolders) {
    // Only the last path part loses its extension, so dots in folder names stay, and a name with
    // no dot is returned unchanged.
    EXPECT_EQ(StripOutputExtension("/a.b/c.d/DEP01.hyq"), "/a.b/c.d/DEP01");
    EXPECT_EQ(StripOutputExtension("/a.b/DEP01"), "/a.b/DEP01");
    // The fourth argument is a burst number, written in three digits (7 gives 007). The third
    // argument chooses the beam suffix (2 gives .v2).
    EXPECT_EQ(OutputPath("/x/B", OutputKind::Diagnostics, 0, 7), "/x/B007.dia");
    EXPECT_EQ(OutputPath("/x/B", OutputKind::BeamVelocity, 2, 0), "/x/B.v2");
}

}  // namespace
}  // namespace hydrel
