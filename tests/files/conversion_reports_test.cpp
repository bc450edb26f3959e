// What a conversion tells besides its tables: the state log's findings, a file with a
// configuration and no record, configuration records replaced by defaults or of another type,
// a record cut off by the end of the file.

#include <gtest/gtest.h>

#include "files/batch_conversion.h"
#include "files/conversion.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::At;
using test::Bytes;
using test::ScratchFolder;
using test::VelocityRecord;

// Offsets of the configuration head of a recorder file: hardware, head, user record.
constexpr std::size_t kHeadRecordStart = 48;
constexpr std::size_t kDataStart = 784;
// A status byte of a record woken by its alarm, looking up: nothing to report.
constexpr std::uint8_t kQuietStatus = 0x30;

Bytes QuietRecord(int second, std::uint16_t error = 0) {
    Bytes r = VelocityRecord(At(second));
    WriteU16(r.data() + 10, error);
    r[25] = kQuietStatus;
    StoreChecksum(r.data(), r.size());
    return r;
}

BatchResult ConvertInto(const ScratchFolder& folder, const std::string& name, const Bytes& bytes) {
    BatchOptions options;
    return ConvertOne(folder.Write(name, bytes), options);
}

TEST(ConversionReports, StateLogFindingsAreFlaggedForTheDialog) {
    struct Case {
        const char* what;
        std::uint16_t error;
        bool flagged;
    };
    const Case cases[] = {
        {"quiet records", 0x0000, false},
        {"compass failure", 0x0001, true},
        {"flash failure", 0x0010, true},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        Bytes bytes = test::ConfigHead();
        for (int s = 0; s < 4; ++s) test::Append(bytes, QuietRecord(s, s == 2 ? c.error : 0));
        const BatchResult r = ConvertInto(folder, "E.hyq", bytes);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.counters.stateLogEvents, c.flagged) << c.what;
    }
}

TEST(ConversionReports, ConfigurationWithoutRecordsGetsHeaderAndStateLog) {
    ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    bytes.insert(bytes.end(), 300, 0x3C);  // no record among the data
    const BatchResult r = ConvertInto(folder, "N.hyq", bytes);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.counters.noRecordFound);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"N.hdr", "N.hyq", "N.ssl"}));
    const std::string hdr = ScratchFolder::ReadText(folder.Path("N.hdr"));
    EXPECT_NE(hdr.find("Number of measurements                0\r\n"
                       "Number of checksum errors             0\r\n"
                       "Time of first measurement             N/A\r\n"
                       "Time of last measurement              N/A\r\n"),
              std::string::npos)
        << hdr;
    EXPECT_NE(hdr.find("\r\nUser setup\r\n"), std::string::npos);
    // The state log holds its title line only.
    const std::string ssl = ScratchFolder::ReadText(folder.Path("N.ssl"));
    EXPECT_EQ(std::count(ssl.begin(), ssl.end(), '\n'), 1) << ssl;

    // A file with records is not reported; one with neither fails as before.
    test::Append(bytes, QuietRecord(0));
    const BatchResult good = ConvertInto(folder, "G.hyq", bytes);
    ASSERT_TRUE(good.ok);
    EXPECT_FALSE(good.counters.noRecordFound);
    const BatchResult junk = ConvertInto(folder, "J.hyq", Bytes(900, 0x3C));
    EXPECT_FALSE(junk.ok);
    EXPECT_EQ(junk.message, folder.Path("J.hyq") + kNoRecordsMessage);
}

TEST(ConversionReports, DamagedHeadIsReportedAndWrittenIntoTheHeader) {
    ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    bytes[kHeadRecordStart + 40] ^= 0x5A;  // inside the head record: its checksum fails
    for (int s = 0; s < 3; ++s) test::Append(bytes, QuietRecord(s));
    const BatchResult r = ConvertInto(folder, "D.hyq", bytes);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_FALSE(r.warnings.empty());
    EXPECT_EQ(r.warnings.front(), "Invalid or missing head configuration.");
    EXPECT_EQ(r.warnings.back(), "with the deployment configuration.)");
    const std::string hdr = ScratchFolder::ReadText(folder.Path("D.hdr"));
    EXPECT_NE(hdr.find("\r\nWarnings\r\n" + std::string(69, '-') +
                       "\r\nInvalid or missing head configuration.\r\n"
                       "Note that default settings are used\r\n"),
              std::string::npos)
        << hdr;

    // A sound file has no warning and no such section.
    ScratchFolder other;
    Bytes sound = test::ConfigHead();
    test::Append(sound, QuietRecord(0));
    const BatchResult clean = ConvertInto(other, "S.hyq", sound);
    ASSERT_TRUE(clean.ok);
    EXPECT_TRUE(clean.warnings.empty());
    EXPECT_EQ(ScratchFolder::ReadText(other.Path("S.hdr")).find("Warnings"), std::string::npos);
}

TEST(ConversionReports, ConfigurationOfAnotherTypeThanTheExtension) {
    ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    test::Append(bytes, QuietRecord(0));
    // A Hydrel file renamed as a Cirrova profiler file.
    const BatchResult r = ConvertInto(folder, "renamed.prf", bytes);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.warnings, (std::vector<std::string>{"Invalid file type."}));
    EXPECT_NE(ScratchFolder::ReadText(folder.Path("renamed.hdr"))
                  .find("\r\nWarnings\r\n" + std::string(69, '-') + "\r\nInvalid file type.\r\n"),
              std::string::npos);
}

TEST(ConversionReports, RecordCutOffByTheEndOfTheFileIsCounted) {
    ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    for (int s = 0; s < 3; ++s) test::Append(bytes, QuietRecord(s));
    const Bytes whole = bytes;
    const Bytes last = QuietRecord(3);
    bytes.insert(bytes.end(), last.begin(), last.begin() + 17);
    const BatchResult cut = ConvertInto(folder, "part_1.hyq", bytes);
    ASSERT_TRUE(cut.ok) << cut.message;
    EXPECT_EQ(cut.counters.incompleteTailBytes, 17u);
    EXPECT_EQ(cut.counters.velocityRecords, 3);
    EXPECT_EQ(cut.counters.checksumErrors, 0);
    const BatchResult complete = ConvertInto(folder, "whole.hyq", whole);
    ASSERT_TRUE(complete.ok);
    EXPECT_EQ(complete.counters.incompleteTailBytes, 0u);
    ASSERT_EQ(whole.size(), kDataStart + 3 * last.size());
}

}  // namespace
}  // namespace hydrel
