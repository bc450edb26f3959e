// Downloads from the simulated instrument's recorder: every file byte-identical to what the
// instrument recorded, also after a retried block; parts, header rules, cancel and failures.

#include <gtest/gtest.h>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "link/recorder_sim_support.h"

namespace hydrel::link::test {
namespace {

// Head and Data below split a downloaded file at this offset into its configuration head and the
// recorded bytes.
constexpr std::size_t kHead = config::kConfigSetBytes;

Bytes Head(const Bytes& file) { return Bytes(file.begin(), file.begin() + kHead); }
Bytes Data(const Bytes& file) { return Bytes(file.begin() + kHead, file.end()); }

// As these tests call it, DownloadFile takes the slot index, split into parts, a head in every
// part, the part size, the path and CRC checking. It returns the number of files written, or -1 on
// failure.
TEST(Download, FileIsByteIdenticalWithTheConfigurationHead) {
    RecorderBench bench;
    const Bytes data = Pattern(10000, 1);
    bench.AddFile("DEP001", data);
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.LoadFileList(), 1);
    TempFolder folder;
    const auto path = folder.path / "dep001.hyq";
    ASSERT_EQ(bench.recorder.DownloadFile(0, false, false, 0, path, true), 1)
        << bench.link.ErrorText();
    const Bytes file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), kHead + data.size());
    EXPECT_TRUE(Data(file) == data);
    // The head is the file's configuration, marked as downloaded with CRC in word 466.
    const Bytes head = Head(file);
    const auto conf = bench.InstrumentConfig();
    // The first 272 bytes of the head equal the instrument's configuration. The 512 bytes after
    // them form the user area, whose checksum must still hold after word 466 has been marked.
    EXPECT_TRUE(std::equal(conf.begin(), conf.begin() + 272, head.begin()));
    const std::uint8_t* user = head.data() + 272;
    EXPECT_EQ(ReadU16(user + 466) & 3, 3);
    EXPECT_TRUE(HasValidChecksum(user, 512));
    // A finished download leaves no partial file beside it.
    EXPECT_FALSE(std::filesystem::exists(PartialPath(path)));
}

TEST(Download, SystemLogIsSavedAsItsPlainText) {
    RecorderBench bench;
    bench.AddFile("DEP001", Pattern(3000, 2));
    // The system log becomes a second entry, so the list holds two files with the log in slot 1.
    ASSERT_TRUE(bench.instrument.With([](sim::Instrument& i) { return i.AddSystemLog(nullptr); }));
    const std::string text =
        bench.instrument.With([](sim::Instrument& i) { return i.SystemLogText(); });
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.LoadFileList(), 2);
    EXPECT_EQ(bench.recorder.Slot(1).name, "SYSLOG.TXT");
    TempFolder folder;
    const auto path = folder.path / "syslog.txt";
    // Asked for a head in every part: a text file has none to carry.
    ASSERT_EQ(bench.recorder.DownloadFile(1, true, true, 1 << 20, path, true), 1)
        << bench.link.ErrorText();
    const Bytes file = ReadWholeFile(path);
    EXPECT_EQ(std::string(file.begin(), file.end()), text);
}

// 9000 bytes go as 4096, 4096 and 808, so block answer 3 is the second data block. One or two bad
// answers are made good by the next attempt, and each counts as a checksum failure. Three or more
// use up all three attempts, so five bad answers still count only 3 and the download fails.
TEST(Download, BadBlockCrcsAreRetriedUpToThreeAttempts) {
    // The probe is block answer 1, the first data block 2: the second data block is hit,
    // once, twice in a row, or on every attempt.
    struct Case {
        std::uint64_t badAnswers;
        bool completes;
        int checksumFailures;
    };
    for (const Case& c :
         {Case{1, true, 1}, Case{2, true, 2}, Case{3, false, 3}, Case{5, false, 3}}) {
        sim::FaultPlan faults;
        // corruptDataBlock picks the damaged block answer, counted from 1, and
        // corruptDataBlockTimes says how many answers in a row are damaged.
        faults.corruptDataBlock = 3;
        faults.corruptDataBlockTimes = c.badAnswers;
        RecorderBench bench(QuietInstrument(), faults);
        const Bytes data = Pattern(9000, 2);
        bench.AddFile("DEP002", data);
        bench.ConnectInCommandMode();
        ASSERT_EQ(bench.recorder.ReadFAT(), 1);
        TempFolder folder;
        const auto path = folder.path / "dep002.hyq";
        const int files = bench.recorder.DownloadFile(0, false, false, 0, path, true);
        EXPECT_EQ(bench.recorder.ChecksumFailures(), c.checksumFailures) << c.badAnswers;
        if (c.completes) {
            ASSERT_EQ(files, 1) << bench.link.ErrorText();
            EXPECT_TRUE(Data(ReadWholeFile(path)) == data);
            EXPECT_FALSE(std::filesystem::exists(PartialPath(path)));
            continue;
        }
        EXPECT_EQ(files, -1) << c.badAnswers;
        EXPECT_EQ(bench.link.ErrorCode(), kErrRecorderReadFailed);
        const std::string& text = bench.link.ErrorText();
        // rfind from position 0 can only match at the start, so this checks that the text begins
        // with the read-failure line.
        EXPECT_EQ(text.rfind("Recorder data read failed!", 0), 0u) << text;
        EXPECT_NE(text.find("\rCRC checksum differs!"), std::string::npos) << text;
        // Nothing under the file's name; what came intact (the head and the first block) is
        // kept under the partial name only.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(ReadWholeFile(PartialPath(path)).size(), kHead + 4096);
    }
}

TEST(Dump, TakesItsNameOnlyWhenCompleteAndKeepsWhatArrivedAfterAFailure) {
    // A dump of 0x7000-0xA000 is three blocks; a file of the same name is there before.
    struct Case {
        std::uint64_t badBlock;  // 0: none
        bool completes;
        std::size_t keptBytes;  // under the partial name after a failure; 0: nothing kept
    };
    // A bad block 1 fails the first of the three blocks, so nothing is kept; a bad block 3 fails
    // the last one, leaving the first two, 8192 bytes.
    for (const Case& c : {Case{0, true, 0}, Case{1, false, 0}, Case{3, false, 8192}}) {
        sim::FaultPlan faults;
        if (c.badBlock != 0) {
            faults.corruptDataBlock = c.badBlock;
            // 99 bad answers in a row outlast every retry.
            faults.corruptDataBlockTimes = 99;
        }
        RecorderBench bench(QuietInstrument(), faults);
        bench.AddFile("DEP004", Pattern(20000, 4));
        bench.ConnectInCommandMode();
        TempFolder folder;
        const auto path = folder.path / "Dump.hyq";
        { std::ofstream(path) << "an earlier dump"; }
        std::filesystem::path kept;
        // DumpToFile returns whether the dump completed and puts the path of any partial file into
        // kept; kept stays empty when nothing was kept.
        const bool done = bench.recorder.DumpToFile(0x7000, 0xA000, path, true, &kept);
        EXPECT_EQ(done, c.completes) << c.badBlock;
        EXPECT_EQ(kept.empty(), c.keptBytes == 0) << c.badBlock;
        if (c.completes) {
            // On success the earlier file's contents are replaced by the 0x3000 recorder bytes
            // from 0x7000.
            EXPECT_TRUE(ReadWholeFile(path) == bench.RecorderBytes(0x7000, 0x3000));
        } else {
            // The earlier file is untouched, the new bytes are under the partial name only.
            const Bytes earlier = ReadWholeFile(path);
            EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier dump");
            EXPECT_FALSE(bench.link.ErrorText().empty());
        }
        const auto partial = PartialPath(path);
        EXPECT_EQ(std::filesystem::exists(partial), c.keptBytes != 0) << c.badBlock;
        if (c.keptBytes != 0) {
            EXPECT_EQ(kept, partial);
            EXPECT_TRUE(ReadWholeFile(partial) == bench.RecorderBytes(0x7000, c.keptBytes));
        }
    }
}

TEST(Download, RefusedBlockFailsAfterThreeAttempts) {
    sim::FaultPlan faults;
    // The simulated instrument refuses every DC request.
    faults.refuse = {"DC"};
    RecorderBench bench(QuietInstrument(), faults);
    bench.AddFile("DEP003", Pattern(6000, 3));
    bench.ConnectInCommandMode();
    MemorySink sink;
    // Each refusal counts as a failed read, and the read gives up after the third. Nothing reaches
    // the sink, and the progress text carries the retry number, as in "(2)".
    EXPECT_FALSE(bench.recorder.ReadData(0x7000, 0x7000 + 6000, sink, true, true));
    EXPECT_EQ(bench.link.ErrorCode(), kErrAckNotReceived);
    EXPECT_EQ(bench.link.ErrorText(), "Command failed! (ReadData)\rAcknowledge not received.");
    EXPECT_EQ(bench.recorder.FailedReads(), 3);
    EXPECT_TRUE(sink.bytes.empty());
    const auto texts = bench.ui.ProgressTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Reading data... (2)"), texts.end());
}

TEST(Download, RangeOutsideTheRecorderIsNotRequested) {
    RecorderBench bench;
    bench.ConnectInCommandMode();
    const std::size_t before = bench.Commands().size();
    MemorySink sink;
    const std::uint64_t end = bench.link.Conf().RecorderBytes();
    // The range starts 16 bytes before the recorder's end and runs 4096 past it. ReadData rejects
    // it without sending anything, as the unchanged command count shows.
    EXPECT_FALSE(bench.recorder.ReadData(end - 16, end + 4096, sink, true, true));
    EXPECT_EQ(bench.link.ErrorCode(), kErrDataReadFailed);
    EXPECT_EQ(bench.Commands().size(), before);
}

TEST(Download, RawDumpReadsFromTheStartWithTheFatOrPastIt) {
    RecorderBench bench;
    const Bytes data = Pattern(3000, 4);
    bench.AddFile("DEP001", data);
    bench.ConnectInCommandMode();
    // The data area starts at 0x7000 and the file fills its first 3000 bytes. A read up to 0x7000
    // + 4096 therefore ends with the file's first block, whichever of the two starts is used.
    const std::uint64_t end = 0x7000 + 4096;
    for (const std::uint64_t start : {std::uint64_t{0}, std::uint64_t{0x2A00}}) {
        MemorySink sink;
        ASSERT_TRUE(bench.recorder.ReadData(start, end, sink, true, true)) << start;
        EXPECT_TRUE(sink.bytes == bench.RecorderBytes(start, end - start)) << start;
        // The first 3000 of the last 4096 bytes read are the file.
        const Bytes file(sink.bytes.end() - 4096, sink.bytes.end() - 4096 + 3000);
        EXPECT_TRUE(file == data) << start;
    }
    MemorySink withFat;
    ASSERT_TRUE(bench.recorder.ReadData(0, 512, withFat, true, true));
    // A read from address 0 covers the file table, whose first entry begins with the file's name.
    EXPECT_EQ(std::string(withFat.bytes.begin(), withFat.bytes.begin() + 6), "DEP001");

    MemorySink beyond;
    const std::uint64_t recorderEnd = bench.link.Conf().RecorderBytes();
    // Asking for 1024 bytes past the recorder's end fails the whole read.
    EXPECT_FALSE(bench.recorder.ReadData(0, recorderEnd + 1024, beyond, true, true));
    EXPECT_EQ(bench.link.ErrorCode(), kErrDataReadFailed);
}

// 10000 bytes are two blocks of 4096 and a last one of 1808. transferred reports the total, and
// the last three lines of the instrument's log show one block each, in order.
TEST(Download, TenThousandBytesGoInBlocksOf4096And1808) {
    RecorderBench bench;
    const Bytes data = Pattern(10000, 9);
    bench.AddFile("DEP007", data);
    bench.ConnectInCommandMode();
    MemorySink sink;
    std::uint64_t transferred = 0;
    ASSERT_TRUE(bench.recorder.ReadData(0x7000, 0x7000 + 10000, sink, true, true, &transferred));
    EXPECT_EQ(transferred, 10000u);
    EXPECT_TRUE(sink.bytes == data);
    const auto lines = bench.instrument.Log().Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[lines.size() - 3].find("4096 bytes"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("4096 bytes"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 1].find("1808 bytes"), std::string::npos);
}

TEST(Download, SplitPartsCarryTheHeaderFirstOrInEach) {
    RecorderBench bench;
    const Bytes data = Pattern(5000, 4);
    bench.AddFile("DEP004", data);
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.LoadFileList(), 1);
    TempFolder folder;
    const auto path = folder.path / "dep004.hyq";
    // 2000 bytes asked: parts of 1024 bytes (rounded down to whole kilobytes), five of them.
    ASSERT_EQ(bench.recorder.DownloadFile(0, true, false, 2000, path, true), 5)
        << bench.link.ErrorText();
    // Only part 1 carries the head. Parts 1 to 4 hold 1024 bytes each and part 5 the remaining
    // 5000 - 4096 = 904; joining the data of all five gives the file back, and nothing is written
    // under the plain name.
    Bytes joined;
    for (int n = 1; n <= 5; ++n) {
        const Bytes part = ReadWholeFile(DownloadPartPath(path, n));
        const std::size_t head = n == 1 ? kHead : 0;
        EXPECT_EQ(part.size(), head + (n < 5 ? 1024u : 5000u - 4096u)) << n;
        joined.insert(joined.end(), part.begin() + head, part.end());
    }
    EXPECT_TRUE(joined == data);
    EXPECT_FALSE(std::filesystem::exists(path));

    const auto each = folder.path / "each.hyq";
    // With parts of 2048 and a head in each, 5000 bytes make three parts. CRC checking is off
    // here, and every part begins with the same two header bytes.
    ASSERT_EQ(bench.recorder.DownloadFile(0, true, true, 2048, each, false), 3);
    joined.clear();
    for (int n = 1; n <= 3; ++n) {
        const Bytes part = ReadWholeFile(DownloadPartPath(each, n));
        ASSERT_GE(part.size(), kHead);
        EXPECT_EQ(part[0], 0xA5);
        EXPECT_EQ(part[1], 0x05);
        // Without CRC check only the "downloaded" bit is set.
        EXPECT_EQ(ReadU16(part.data() + 272 + 466) & 3, 2);
        joined.insert(joined.end(), part.begin() + kHead, part.end());
    }
    EXPECT_TRUE(joined == data);
}

TEST(Download, ExactMultipleOfThePartSizeMakesNoEmptyPart) {
    RecorderBench bench;
    bench.AddFile("DEP005", Pattern(4096, 5));
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.LoadFileList(), 1);
    TempFolder folder;
    // 4096 bytes in parts of 2048 make exactly two parts.
    EXPECT_EQ(bench.recorder.DownloadFile(0, true, true, 2048, folder.path / "x.hyq", true), 2);
    EXPECT_FALSE(std::filesystem::exists(folder.path / "x_3.hyq"));
}

TEST(Download, WrappedFileRunsOnFromTheDataAreaStart) {
    sim::InstrumentOptions options = QuietInstrument();
    options.recorderUnits = 2;  // 128 KiB: 100 KiB of data area
    RecorderBench bench(options);
    const Bytes older = Pattern(70000, 6);
    const Bytes newer = Pattern(60000, 7);
    bench.AddFile("OLDER", older, true);
    bench.AddFile("NEWER", newer, true);  // runs past the end and over the older file's start
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.LoadFileList(), 2);
    // 131072 - 0x7000 leaves 102400 bytes of data area. The files total 130000, so the newer one
    // overwrites 27600 bytes at the older one's start. The older entry then reports 70000 - 27600
    // = 42400 bytes and downloads as the last 42400 bytes of its pattern.
    const std::uint64_t area = 131072 - 0x7000;
    const std::uint64_t overwritten = older.size() + newer.size() - area;
    EXPECT_EQ(bench.recorder.FileSize(1), newer.size());
    EXPECT_EQ(bench.recorder.FileSize(0), older.size() - overwritten);
    TempFolder folder;
    ASSERT_EQ(bench.recorder.DownloadFile(1, false, false, 0, folder.path / "n.hyq", true), 1)
        << bench.link.ErrorText();
    // The newer file, read up to the end and on from 0x7000, arrives whole.
    EXPECT_TRUE(Data(ReadWholeFile(folder.path / "n.hyq")) == newer);
    ASSERT_EQ(bench.recorder.DownloadFile(0, false, false, 0, folder.path / "o.hyq", true), 1);
    const Bytes survivor(older.begin() + static_cast<std::ptrdiff_t>(overwritten), older.end());
    EXPECT_TRUE(Data(ReadWholeFile(folder.path / "o.hyq")) == survivor);
}

TEST(Download, CancelSaysSoAndLeavesOnlyAPartialFile) {
    RecorderBench bench;
    bench.AddFile("DEP006", Pattern(40000, 8));
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.ReadFAT(), 1);
    // Cancel is pressed at the third poll, and the confirmation question is answered yes.
    bench.ui.PressCancelAtPoll(3);
    bench.ui.Answer(MessageAnswer::kYes);  // "Are you sure you want to Cancel?"
    TempFolder folder;
    const auto path = folder.path / "dep006.hyq";
    EXPECT_EQ(bench.recorder.DownloadFile(0, false, false, 0, path, true), -1);
    EXPECT_EQ(bench.link.ErrorCode(), kErrRecorderReadFailed);
    EXPECT_NE(bench.link.ErrorText().find("Data retrieval cancelled by user."), std::string::npos);
    EXPECT_TRUE(bench.link.Cancelled());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(PartialPath(path)));
    // The instrument was broken out of the transfer and answers the next sequence.
    bench.link.SetCancelled(false);
    EXPECT_TRUE(bench.link.SetCommandMode()) << bench.link.ErrorText();
    const auto commands = bench.Commands();
    // The instrument's command log holds two SOFTBREAK lines over the whole run.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "SOFTBREAK"), 2);
}

TEST(Download, ImplausibleOrEmptyEntryWritesNothing) {
    RecorderBench bench;
    bench.ConnectInCommandMode();
    // With an empty table, slot 0 gives 0 files and slot 31 gives -1; neither call leaves anything
    // in the folder.
    ASSERT_EQ(bench.recorder.ReadFAT(), 0);
    TempFolder folder;
    EXPECT_EQ(bench.recorder.DownloadFile(0, false, false, 0, folder.path / "e.hyq", true), 0);
    EXPECT_EQ(bench.recorder.DownloadFile(31, false, false, 0, folder.path / "e.hyq", true), -1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

}  // namespace
}  // namespace hydrel::link::test
