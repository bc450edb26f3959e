// Recorder access against the simulated instrument: file list, names, first record times, file
// information, free space, erase, and the plain transfer of older firmware.

#include <gtest/gtest.h>

#include "data/record_builder.h"
#include "link/recorder_sim_support.h"

namespace hydrel::link::test {
namespace {

// Velocity records of the simulated instrument's three beams, the first with the clock
// 2021-03-05 14:07:09, behind a few junk bytes.
Bytes DataWithFirstRecordAt(std::size_t junk) {
    // The junk bytes come first, then twenty identical 42-byte records. A file built with 7 junk
    // bytes is therefore 7 + 840 bytes long.
    Bytes data(junk, 0x00);
    for (int i = 0; i < 20; ++i) {
        const Bytes r = hydrel::test::VelocityRecord(3, {1, 2, 3}, {4, 5, 6}).Build();
        data.insert(data.end(), r.begin(), r.end());
    }
    return data;
}

TEST(Recorder, FileListNamesSharedNamesAndFindsTheFirstRecord) {
    RecorderBench bench;
    // The two names differ only in case and are treated as one shared name. Each gets a two-digit
    // number in list order, while the unique "OTHER" gets the extension of its type.
    bench.AddFile("DEPLOY", DataWithFirstRecordAt(7));
    bench.AddFile("deploy", DataWithFirstRecordAt(0));
    bench.AddFile("OTHER", Pattern(100, 1));
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.LoadFileList(), 3);
    RecorderFileInfo info;
    ASSERT_TRUE(bench.recorder.GetRecorderFileInfo(0, &info));
    EXPECT_EQ(info.name, "DEPLOY01");
    // The size includes the junk bytes in front of the first record.
    EXPECT_EQ(info.size, 7u + 20 * 42);
    EXPECT_EQ(info.readOnly, "");
    CSystemTime first;
    // The first record time is found after skipping the junk and is decoded back into a calendar
    // time.
    first.SetFromDate(info.firstRecordTime);
    EXPECT_EQ(first, CSystemTime(2021, 3, 5, 14, 7, 9));
    ASSERT_TRUE(bench.recorder.GetRecorderFileInfo(1, &info));
    EXPECT_EQ(info.name, "deploy02");
    ASSERT_TRUE(bench.recorder.GetRecorderFileInfo(2, &info));
    EXPECT_EQ(info.name, "OTHER.HYQ");
    EXPECT_EQ(info.firstRecordTime, 0.0);  // no record in the pattern bytes
}

TEST(Recorder, InvalidIndexIsRefusedWithItsText) {
    RecorderBench bench;
    bench.ConnectInCommandMode();
    // Index 31 is refused before anything is read. A null info pointer is accepted, and the text
    // reaches the bench's message display.
    EXPECT_FALSE(bench.recorder.GetRecorderFileInfo(31, nullptr));
    EXPECT_EQ(bench.link.ErrorCode(), kErrInvalidFatIndex);
    EXPECT_EQ(bench.ui.MessageTexts().back(), "Invalid FAT index.");
}

TEST(Recorder, FreeSpaceAfterTheNewestFile) {
    sim::InstrumentOptions options = QuietInstrument();
    options.recorderUnits = 2;
    RecorderBench bench(options);
    bench.ConnectInCommandMode();
    int highest = -1;
    // Two units make 131072 bytes, and 131072 - 0x7000 = 102400 are free on an empty recorder.
    // highestSlot is 0 with no file.
    EXPECT_EQ(bench.recorder.RecorderFreeSpace(&highest), 131072u - 0x7000);
    EXPECT_EQ(highest, 0);
    bench.AddFile("A", Pattern(1000, 1));
    bench.AddFile("B", Pattern(2000, 2));
    EXPECT_EQ(bench.recorder.RecorderFreeSpace(&highest), 131072u - 0x7000 - 3000);
    // After two files of 1000 and 2000 bytes, 3000 bytes are used. highest is 2, one past the last
    // used slot.
    EXPECT_EQ(highest, 2);
    // A recorder that has wrapped has no free space.
    bench.AddFile("C", Pattern(100000, 3), true);
    // C is started with wrap, and the 3000 bytes before it plus its own 100000 exceed the
    // 102400-byte area, so no space is reported free.
    EXPECT_EQ(bench.recorder.RecorderFreeSpace(), 0u);
}

TEST(Recorder, CommandsOutsideCommandAndRetrievalModeSendNothing) {
    RecorderBench bench;
    bench.ConnectInCommandMode();
    // The mode changes only on the link object; nothing is sent to the instrument.
    bench.link.SetMode(kModeMeasurement);
    const std::size_t before = bench.Commands().size();
    EXPECT_EQ(bench.recorder.ReadFAT(), -1);
    EXPECT_EQ(bench.link.ErrorText(), "Command failed! (ReadFAT)\rInstrument not in command mode.");
    EXPECT_FALSE(bench.recorder.ReadFileConfig(0));
    EXPECT_FALSE(bench.recorder.Format(true));
    // None of the three refused calls put a command on the line.
    EXPECT_EQ(bench.Commands().size(), before);
}

TEST(Recorder, FormatErasesTheRecorder) {
    RecorderBench bench;
    bench.AddFile("A", Pattern(1000, 1));
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.ReadFAT(), 1);
    ASSERT_TRUE(bench.recorder.Format(true)) << bench.link.ErrorText();
    EXPECT_TRUE(bench.Sent("FO"));
    // The FAT read after formatting lists no files.
    EXPECT_EQ(bench.recorder.ReadFAT(), 0);
}

TEST(Recorder, OlderFirmwareReadsWithoutCrcAndStaysByteIdentical) {
    sim::InstrumentOptions options = QuietInstrument();
    options.firmware = "2.90";
    RecorderBench bench(options);
    const Bytes data = Pattern(9000, 4);
    bench.AddFile("OLDFW", data);
    bench.ConnectInCommandMode();
    ASSERT_EQ(bench.recorder.LoadFileList(), 1);
    EXPECT_FALSE(bench.recorder.SupportsCrcRead());
    TempFolder folder;
    // The call returns 1 when the file is saved.
    ASSERT_EQ(bench.recorder.DownloadFile(0, false, false, 0, folder.path / "o.hyq", true), 1)
        << bench.link.ErrorText();
    const Bytes file = ReadWholeFile(folder.path / "o.hyq");
    // The saved file is the configuration set followed by the recorder bytes, copied unchanged.
    // With this firmware they are fetched by "RD".
    ASSERT_EQ(file.size(), config::kConfigSetBytes + data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + config::kConfigSetBytes));
    EXPECT_TRUE(bench.Sent("RD"));
}

}  // namespace
}  // namespace hydrel::link::test
