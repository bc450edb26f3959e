// The disk recording fed by the online stream: configuration head, annotation records, the
// exact received bytes, the ASCII lines, and the failures that stop it.

#include <gtest/gtest.h>

#include <fstream>

#include "data/byte_order.h"
#include "data/record_builder.h"
#include "link/online_stream.h"
#include "link/recorder_sim_support.h"
#include "link/recording_annotation.h"
#include "link/ts_comm.h"
#include "sim/instrument_config.h"

namespace hydrel::link {
namespace {

using test::Bytes;
using test::ReadWholeFile;
using test::TempFolder;

// Size of the configuration head written at the start of a new binary file.
constexpr std::size_t kHead = config::kConfigSetBytes;
const CSystemTime kNow(2024, 3, 7, 12, 30, 15);

// A three-beam velocity record whose first velocity varies between calls. The flush test counts
// each such record as 42 bytes.
Bytes Velocity(std::int16_t v1) {
    return hydrel::test::VelocityRecord(3, {v1, 200, -300}, {50, 60, 70}).Build();
}

// Connects a link carrying a simulated instrument configuration to an online stream. The local
// clock is pinned to kNow so annotation clocks and automatic names are predictable.
struct RecordingBench {
    RecordingBench() {
        link.Conf() = sim::BuildInstrumentConfig(sim::InstrumentOptions{}, 45000.0);
        online.PrepareRecordObjects();
        recording().SetLocalClock([] { return kNow; });
    }
    CRecording& recording() { return online.Recording(); }
    void Feed(const Bytes& bytes) {
        online.ProcessBlock(bytes.data(), bytes.size(), std::chrono::system_clock::now());
    }
    std::string Base() const { return (folder.path / "online").string(); }

    TempFolder folder;
    CTsComm link;
    COnlineStream online{link};
};

// The annotation that a recording started with marks on is expected to write for mark number n.
Bytes Mark(int n) { return BuildAnnotation("File mark: " + std::to_string(n), EncodeClock(kNow)); }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(RecordingWriter, BinaryFileIsHeadThenTheExactReceivedBytes) {
    RecordingBench bench;
    // As these tests use them, the three flags are automatic name, append, and file marks.
    ASSERT_TRUE(bench.recording().StartRecording(bench.Base(), false, false, false));
    const Bytes block1 = Cat({{0x13, 0x37}, Velocity(1)});  // junk is recorded too
    const Bytes block2 = Velocity(2);
    bench.Feed(block1);
    bench.Feed(block2);
    EXPECT_TRUE(bench.recording().StopRecording());
    const Bytes file = ReadWholeFile(bench.Base() + ".hyq");
    const auto conf = bench.link.Conf().ConfigSet();
    // The file is exactly the head followed by both blocks unchanged, with nothing inserted
    // between them.
    ASSERT_EQ(file.size(), kHead + block1.size() + block2.size());
    EXPECT_TRUE(std::equal(conf.begin(), conf.end(), file.begin()));
    EXPECT_TRUE(std::equal(block1.begin(), block1.end(), file.begin() + kHead));
    EXPECT_TRUE(std::equal(block2.begin(), block2.end(), file.begin() + kHead + block1.size()));
}

TEST(RecordingWriter, ThreeAppendingRecordingsWithMarksHaveOneHeadAndMarks1To3) {
    RecordingBench bench;
    std::vector<Bytes> blocks;
    // Each pass appends to the same base. Only the first pass writes the head, and each start
    // writes the next mark before its block.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(bench.recording().StartRecording(bench.Base(), false, true, true));
        blocks.push_back(Velocity(static_cast<std::int16_t>(n)));
        bench.Feed(blocks.back());
        bench.recording().StopRecording();
    }
    const Bytes file = ReadWholeFile(bench.Base() + ".hyq");
    const auto conf = bench.link.Conf().ConfigSet();
    const Bytes expected = Cat({Bytes(conf.begin(), conf.end()), Mark(1), blocks[0], Mark(2),
                                blocks[1], Mark(3), blocks[2]});
    EXPECT_TRUE(file == expected);
    EXPECT_EQ(bench.recording().FileMarkCount(), 3);
}

TEST(RecordingWriter, NewEmptyFileGetsTheHeadEvenWhenMarksCountOn) {
    RecordingBench bench;
    ASSERT_TRUE(bench.recording().StartRecording(bench.Base(), false, true, true));
    bench.Feed(Velocity(1));
    bench.recording().StopRecording();
    const std::string other = (bench.folder.path / "other").string();
    // A new file gets the head first even with marks on. The mark numbering carries over from the
    // earlier recording, so this file's first mark is number 2.
    ASSERT_TRUE(bench.recording().StartRecording(other, false, true, true));
    bench.Feed(Velocity(2));
    bench.recording().StopRecording();
    const Bytes file = ReadWholeFile(other + ".hyq");
    ASSERT_GT(file.size(), kHead);
    EXPECT_EQ(file[0], 0xA5);
    EXPECT_EQ(file[1], 0x05);
    const Bytes mark = Mark(2);
    EXPECT_TRUE(std::equal(mark.begin(), mark.end(), file.begin() + kHead));
}

TEST(RecordingWriter, WithoutMarksThereAreNoAnnotations) {
    RecordingBench bench;
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(bench.recording().StartRecording(bench.Base(), false, true, false));
        bench.Feed(Velocity(1));
        bench.recording().StopRecording();
    }
    const Bytes file = ReadWholeFile(bench.Base() + ".hyq");
    for (std::size_t i = 0; i + 1 < file.size(); ++i)
        EXPECT_FALSE(file[i] == 0xA5 && file[i + 1] == 0x0F) << "annotation at " << i;
}

TEST(RecordingWriter, BytesWrittenGrowsOnlyAtFlushes) {
    RecordingBench bench;
    // An hour-long flush interval keeps the fed records in memory, so the written count stays at
    // the head size.
    bench.recording().SetFlushInterval(3600000);
    ASSERT_TRUE(bench.recording().StartRecording(bench.Base(), false, false, false));
    bench.Feed(Velocity(1));
    EXPECT_EQ(bench.recording().BytesWritten(), static_cast<std::int64_t>(kHead));
    bench.Feed(Velocity(2));
    EXPECT_EQ(bench.recording().BytesWritten(), static_cast<std::int64_t>(kHead));
    bench.recording().SetFlushInterval(1);
    // Once the interval drops to 1 ms and 5 ms have passed, the next feed flushes all three
    // 42-byte records: kHead plus 126.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bench.Feed(Velocity(3));
    EXPECT_EQ(bench.recording().BytesWritten(), static_cast<std::int64_t>(kHead + 3 * 42));
    bench.recording().StopRecording();
    // Stopping resets the written count to zero.
    EXPECT_EQ(bench.recording().BytesWritten(), 0);
}

TEST(RecordingWriter, BinaryFileThatCannotBeCreatedFailsTheStart) {
    RecordingBench bench;
    // The folder does not exist, so the binary file cannot be created and the start fails with a
    // reason.
    const std::string base = (bench.folder.path / "missing" / "online").string();
    EXPECT_FALSE(bench.recording().StartRecording(base, false, false, false));
    EXPECT_FALSE(bench.recording().RecordingOn());
    EXPECT_FALSE(bench.recording().StopReason().empty());
}

TEST(RecordingWriter, WriteErrorStopsTheRecordingWithItsReason) {
    RecordingBench bench;
    // With no extension the base is the file itself, so writing goes to /dev/full, where every
    // write fails with no space left.
    bench.recording().SetBinaryExtension("");
    ASSERT_TRUE(bench.recording().StartRecording("/dev/full", false, true, false));
    bench.Feed(Velocity(1));
    EXPECT_FALSE(bench.recording().RecordingOn());
    // The stop reason names the file that failed.
    EXPECT_NE(bench.recording().StopReason().find("/dev/full"), std::string::npos);
}

TEST(RecordingWriter, AsciiFileHasOneLinePerVelocityRecord) {
    // Runs once with the text file kept open and once closing it after each write. In both cases
    // the file must read complete between records.
    for (const bool closeAfterWrite : {false, true}) {
        RecordingBench bench;
        bench.recording().SetAsciiFormat(true);
        bench.recording().SetCloseAfterWrite(closeAfterWrite);
        const auto files = bench.recording().OutputFiles(bench.Base());
        ASSERT_EQ(files.size(), 2u);
        // Turning text output on adds a second output file with the .hya extension.
        EXPECT_EQ(files[1].filename(), "online.hya");
        ASSERT_TRUE(bench.recording().StartRecording(bench.Base(), false, false, false));
        bench.Feed(Cat({Velocity(100), Velocity(-250)}));
        const Bytes text = ReadWholeFile(bench.Base() + ".hya");  // complete between records
        bench.recording().StopRecording();
        const std::string lines(text.begin(), text.end());
        ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
        // Lines carry the record's own clock, not the pinned local clock kNow.
        EXPECT_EQ(lines.substr(0, 20), "03 05 2021 14 07 09 ");
        // The record fed as -250 shows as -0.250 and 200 as 0.200, so velocities are printed at a
        // thousandth of their raw value.
        EXPECT_NE(lines.find("  -0.250   0.200  -0.300  50  60  70"), std::string::npos) << lines;
        EXPECT_EQ(lines.substr(lines.size() - 2), "\r\n");
    }
}

TEST(RecordingWriter, AutoNameStampsTheStartTime) {
    RecordingBench bench;
    ASSERT_TRUE(bench.recording().StartRecording(bench.Base(), true, false, false));
    // Automatic naming appends the local start time to the base as year, month, day, hour, minute
    // and second.
    EXPECT_EQ(std::filesystem::path(bench.recording().CurrentFileName()).filename(),
              "online20240307123015.hyq");
    bench.recording().StopRecording();
}

}  // namespace
}  // namespace hydrel::link
