/*
 * Opens data files through CTsFile and checks what it reports: the configuration found, where
 * records start, the instrument type, and the first and last record times. Each failure must name
 * the file in its message and go through the prompt once. A file of bare records is offered a
 * repaired copy with a default head, written beside the source, which itself stays untouched. A
 * user configuration alone at the start is flagged as misplaced, the last record must be found
 * behind a long damaged tail, and a head with no records opens without times.
 */
#include <gtest/gtest.h>

#include "files/ts_file.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::At;
using test::Bytes;
using test::VelocityRecord;

// Builds count velocity records one second apart, starting at second first, with no configuration
// head.
Bytes Records(int first, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) test::Append(out, VelocityRecord(At(first + i)));
    return out;
}

TEST(TsFileOpen, GeneratedFileHasItsConfigurationAndTimes) {
    test::ScratchFolder folder;
    sim::DataFileOptions options;
    options.records = 50;
    const std::string path = folder.Write("DEP01.hyq", sim::BuildDataFile(options));
    CTsFile file;
    ASSERT_TRUE(file.Open(path, true, false)) << file.LastMessage();
    EXPECT_TRUE(file.ConfigFound().AllFound());
    EXPECT_FALSE(file.ConfigMisplaced());
    EXPECT_EQ(file.DataStart(), 784u);
    EXPECT_EQ(file.Type(), InstrumentType::Hydrel);
    ASSERT_TRUE(file.FirstRecordTime().valid);
    ASSERT_TRUE(file.LastRecordTime().valid);
    // Dates are in days, so multiplying by 86400 should show the 50 generated records spanning 49
    // seconds.
    EXPECT_NEAR((file.LastRecordTime().date - file.FirstRecordTime().date) * 86400.0, 49.0, 1e-3);
}

TEST(TsFileOpen, FailuresNameTheFile) {
    test::ScratchFolder folder;
    struct Case {
        std::string path;
        std::string text;
    };
    // Each message is the path, a carriage return, then the reason. The .txt file holds valid
    // records yet is expected to fail on its type.
    const Case cases[] = {
        {folder.Path("missing.hyq"), "\rFile not found. (No such file or directory)"},
        {folder.Write("empty.hyq", {}), "\rInvalid file type."},
        {folder.Write("data.txt", Records(0, 3)), "\rInvalid file type."},
    };
    for (const Case& c : cases) {
        test::RecordingPrompt prompt(true);
        CTsFile file(true, &prompt);
        EXPECT_FALSE(file.Open(c.path, true, true));
        EXPECT_EQ(file.LastMessage(), c.path + c.text);
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_FALSE(file.IsOpen());
    }
    // A folder with a .hyq name is expected to fail as not found, with the cause in parentheses
    // after the program's text.
    std::filesystem::create_directory(folder.Path("dir.hyq"));
    CTsFile file;
    EXPECT_FALSE(file.Open(folder.Path("dir.hyq"), true, false));
    // The program's text stays; the cause follows it.
    EXPECT_EQ(file.LastMessage(), folder.Path("dir.hyq") + "\rFile not found. (is a folder)");
}

TEST(TsFileOpen, DataOnlyFileIsRepairedIntoADefaultHeadPlusTheSourceBytes) {
    test::ScratchFolder folder;
    const Bytes data = Records(0, 10);
    const std::string path = folder.Write("raw.hyq", data);
    test::RecordingPrompt prompt(true);
    CTsFile file(false, &prompt);
    ASSERT_TRUE(file.Open(path, true, true)) << file.LastMessage();
    ASSERT_EQ(prompt.asked.size(), 1u);
    const std::string& question = prompt.asked[0];
    // rfind from position 0 only matches at the start, so this checks that the question begins
    // with the path and the three missing parts.
    EXPECT_EQ(question.rfind(path + "\r\rInvalid or missing hardware configuration."
                                    "\rInvalid or missing head configuration."
                                    "\rInvalid or missing user configuration."
                                    "\r\rPress OK to create a repaired copy.",
                             0),
              0u);
    // The repaired copy takes the source name with _rep added, and it becomes the file that is
    // read.
    EXPECT_EQ(file.Path(), folder.Path("raw_rep.hyq"));
    const Bytes repaired = test::ScratchFolder::Read(file.Path());
    // The copy is the 784-byte default head followed by every source byte, unchanged.
    ASSERT_EQ(repaired.size(), 784u + data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), repaired.begin() + 784));
    // The new head is a complete, checksummed configuration.
    CTsConf conf;
    EXPECT_TRUE(conf.LoadConfigSet(std::span(repaired.data(), 784)));
    EXPECT_EQ(conf.SerialNumber().substr(0, 8), "HYQ 0000");
    EXPECT_EQ(file.DataStart(), 784u);
    EXPECT_TRUE(file.ConfigFound().AllFound());
    // The source is untouched.
    EXPECT_EQ(test::ScratchFolder::Read(path), data);
}

TEST(TsFileOpen, DataOnlyFileWithoutRepairStartsAtZero) {
    test::ScratchFolder folder;
    const std::string path = folder.Write("raw.hyq", Records(0, 10));
    // Declining the repair leaves the file as it is: records are read from offset 0 and no _rep
    // copy is made.
    test::RecordingPrompt prompt(false);
    CTsFile file(false, &prompt);
    ASSERT_TRUE(file.Open(path, true, true));
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(file.DataStart(), 0u);
    EXPECT_EQ(file.Path(), path);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("raw_rep.hyq")));
}

TEST(TsFileOpen, UserConfigurationAtOffsetZeroIsMisplaced) {
    test::ScratchFolder folder;
    const Bytes head = test::ConfigHead();
    // With the 784-byte head seen in the other tests, this keeps its last 784 - 272 = 512 bytes,
    // which is why records are expected to start at 512.
    Bytes bytes(head.begin() + 272, head.end());  // the user configuration only
    test::Append(bytes, Records(0, 5));
    const std::string path = folder.Write("dump.hyq", bytes);
    test::RecordingPrompt prompt(false);
    CTsFile file(false, &prompt);
    ASSERT_TRUE(file.Open(path, true, true));
    EXPECT_TRUE(file.ConfigFound().user);
    EXPECT_TRUE(file.ConfigMisplaced());
    EXPECT_EQ(file.DataStart(), 512u);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].find("\r\rNote that if the file is a raw recorder dump"),
              std::string::npos);
}

TEST(TsFileOpen, LastRecordIsFoundBeforeALongDamagedTail) {
    test::ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    test::Append(bytes, Records(0, 20));
    // The fill holds no 0xA5 byte, the byte every record here starts with. The search must still
    // reach back past all of it to the record of second 19.
    bytes.resize(bytes.size() + 120000, 0x5A);  // more than two search windows of junk
    const std::string path = folder.Write("tail.hyq", bytes);
    CTsFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    ASSERT_TRUE(file.LastRecordTime().valid);
    EXPECT_NEAR(file.LastRecordTime().date, At(19).GetDate(), 1e-9);
}

TEST(TsFileOpen, FileWithoutRecordsOpensWithoutTimes) {
    test::ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    // The 0xA5 fill repeats the byte that records start with, yet no record is expected to be
    // found, so neither time is valid.
    bytes.resize(bytes.size() + 5000, 0xA5);
    const std::string path = folder.Write("none.hyq", bytes);
    CTsFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    EXPECT_FALSE(file.FirstRecordTime().valid);
    EXPECT_FALSE(file.LastRecordTime().valid);
}

}  // namespace
}  // namespace hydrel
