/*
 * Reads data files record by record and checks which records are converted. ReadAll opens a file
 * and starts reading over an optional time span. It passes each record from NextRecord to
 * CheckRecordTime, whose verdict stops the pass, converts the record or skips it. The damage count
 * and truncation point are read only after the loop. The tests cover damaged bytes between
 * records, records that repeat or go back in time, time spans, and progress.
 */
#include <gtest/gtest.h>

#include "files/ts_file.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

using test::At;
using test::Bytes;
using test::VelocityRecord;

// Collects what one pass over a file yields: the times of converted records, the damage count and
// the truncation point.
struct ReadResult {
    std::vector<double> times;  // converted records
    int badData = 0;
    std::uint64_t truncateAt = 0;
};

// Default dates leave the span open, so every record is checked.
ReadResult ReadAll(const std::string& path, OleDate start = {}, OleDate end = {}) {
    CTsFile file;
    EXPECT_TRUE(file.Open(path, true, false)) << file.LastMessage();
    file.BeginReading(start, end);
    ReadResult result;
    FileRecord record;
    while (file.NextRecord(record)) {
        const int verdict = file.CheckRecordTime(record);
        if (verdict == kRecordStop) break;
        // The record's clock starts at byte 4, where VelocityRecord writes it.
        if (verdict == kRecordConvert) result.times.push_back(DecodeClockToDate(record.data + 4));
    }
    result.badData = file.BadDataCount();
    result.truncateAt = file.TruncateAt();
    return result;
}

TEST(TsFileReading, DamagedStretchesAreSkippedAndCountedOnce) {
    test::ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    test::Append(bytes, VelocityRecord(At(0)));
    test::Append(bytes, {0x11, 0x22, 0xA5, 0x01, 0x00, 0x00, 0x33});  // junk with a false sync
    test::Append(bytes, VelocityRecord(At(1)));
    test::Append(bytes, {0xA5, 0x07, 0x00, 0x00});  // size word 0: must not stall
    test::Append(bytes, {0xA5, 0x0F, 0x01, 0x00});  // size word 1
    test::Append(bytes, VelocityRecord(At(2)));
    Bytes withSync = VelocityRecord(At(3), static_cast<std::int16_t>(0xA5A5));  // 0xA5 in data
    test::Append(bytes, withSync);
    Bytes cut = VelocityRecord(At(4));
    cut.resize(20);  // cut off by the end of the file
    test::Append(bytes, cut);
    // The four whole records are converted and the fifth, cut to 20 bytes, is not. The stretches
    // of damage are expected to count 2.
    const ReadResult r = ReadAll(folder.Write("damaged.hyq", bytes));
    ASSERT_EQ(r.times.size(), 4u);
    EXPECT_NEAR(r.times[3], At(3).GetDate(), 1e-9);
    EXPECT_EQ(r.badData, 2);
}

TEST(TsFileReading, RecordWithinHalfASecondIsSkippedAndMarksTheTruncation) {
    test::ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    test::Append(bytes, VelocityRecord(At(0)));
    test::Append(bytes, VelocityRecord(At(1)));
    const std::size_t discrepant = bytes.size();
    test::Append(bytes, VelocityRecord(At(1)));  // the same second again
    test::Append(bytes, VelocityRecord(At(0)));  // back in time
    test::Append(bytes, VelocityRecord(At(2)));
    const std::string path = folder.Write("jump.hyq", bytes);
    const ReadResult r = ReadAll(path);
    // Only seconds 0, 1 and 2 are converted; the repeated second 1 and the step back to second 0
    // are skipped. The truncation point is expected 42 - 4 = 38 bytes past the start of the
    // repeated record.
    EXPECT_EQ(r.times.size(), 3u);
    EXPECT_EQ(r.truncateAt, discrepant + 42 - 4);

    CTsFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    file.BeginReading({}, {});
    FileRecord record;
    while (file.NextRecord(record)) file.CheckRecordTime(record);
    std::string copy;
    ASSERT_TRUE(file.Truncate(copy));
    EXPECT_EQ(copy, folder.Path("jump_trunc.hyq"));
    // The _trunc copy ends at the truncation point found by the scan.
    EXPECT_EQ(std::filesystem::file_size(copy), discrepant + 38);
}

TEST(TsFileReading, TimeSpanSelectsAndStops) {
    test::ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    for (int s = 0; s < 10; ++s) test::Append(bytes, VelocityRecord(At(s)));
    const std::string path = folder.Write("span.hyq", bytes);
    // Both ends of the span are inclusive here, so seconds 3, 4 and 5 give three records.
    const ReadResult middle = ReadAll(path, {At(3).GetDate(), true}, {At(5).GetDate(), true});
    EXPECT_EQ(middle.times.size(), 3u);
    // A span start later than every record converts nothing.
    EXPECT_TRUE(ReadAll(path, {At(30).GetDate(), true}, {At(40).GetDate(), true}).times.empty());
    // A span end before the first record stops at the first record.
    EXPECT_TRUE(
        ReadAll(path, {At(0, 0).GetDate() - 1, true}, {At(0).GetDate() - 0.5, true}).times.empty());
}

TEST(TsFileReading, ProgressReachesTheEndWithoutASpan) {
    test::ScratchFolder folder;
    Bytes bytes = test::ConfigHead();
    for (int s = 0; s < 10; ++s) test::Append(bytes, VelocityRecord(At(s)));
    CTsFile file;
    ASSERT_TRUE(file.Open(folder.Write("p.hyq", bytes), true, false));
    file.BeginReading({}, {});
    FileRecord record;
    int last = -1;
    while (file.NextRecord(record)) {
        const int percent = file.Progress();
        // Progress must never go back, and it must reach 100 by the last record.
        EXPECT_GE(percent, last);
        last = percent;
    }
    EXPECT_EQ(last, 100);
}

}  // namespace
}  // namespace hydrel
