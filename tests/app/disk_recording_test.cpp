#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/doc_bench.h"
#include "app/recording_rules.h"
#include "data/record_builder.h"
#include "sim/instrument_config.h"

namespace hydrel::app::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kConfigBytes = 784;

Bytes Velocity(std::int16_t v1) {
    return hydrel::test::VelocityRecord(3, {v1, 200, -300}, {50, 60, 70}).Build();
}

Bytes ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A document whose link holds a Hydrel's configuration, fed records as the acquisition thread
// would feed them, on a clock the test moves.
struct RecordingBench : DocBench {
    RecordingBench() {
        doc->Link().Conf() = sim::BuildInstrumentConfig(sim::InstrumentOptions{}, 45000.0);
        doc->Link().Online().PrepareRecordObjects();
        doc->SetClock([this] { return now; });
        doc->Plan().Set(plan::kMeasurementInterval, 60);
        DocumentSettings& s = doc->Settings();
        s.diskFile = (folder.Path() / "run").string();
        s.binaryFormat = 1;
        s.asciiFormat = 1;
    }
    // One record through the stream and the document, `seconds` after the last.
    void Record(std::int16_t v1, int seconds = 1) {
        now.AddSeconds(seconds);
        const Bytes r = Velocity(v1);
        fed.insert(fed.end(), r.begin(), r.end());
        doc->Link().Online().ProcessBlock(r.data(), r.size(), std::chrono::system_clock::now());
        doc->ProcessRecord(0x01);
    }
    // A recording that closes each file at `limit` records; `onMaxSize` 0 goes on in the next
    // file, 1 stops.
    void StartSplitBySamples(int limit, int onMaxSize) {
        DocumentSettings& s = doc->Settings();
        s.maxSize = 1;
        s.maxLength = limit;
        s.maxSizeUnit = kSplitSamples;
        s.onMaxSize = onMaxSize;
        ASSERT_TRUE(doc->StartDiskRecording());
    }
    // `count` records at a fast rate: received in blocks of `piece` bytes that cut records
    // anywhere, and announced once, as the link announces a burst to the document.
    void Burst(int count, std::size_t piece) {
        Bytes stream;
        for (int i = 0; i < count; ++i) {
            const Bytes r = Velocity(static_cast<std::int16_t>(fed.size() % 1000));
            stream.insert(stream.end(), r.begin(), r.end());
            fed.insert(fed.end(), r.begin(), r.end());
        }
        for (std::size_t at = 0; at < stream.size(); at += piece)
            doc->Link().Online().ProcessBlock(stream.data() + at,
                                              std::min(piece, stream.size() - at),
                                              std::chrono::system_clock::now());
        doc->ProcessRecord(0x01);
    }
    // Records in each binary file, after its configuration head; -1 for a file that does not
    // hold whole records.
    std::vector<int> RecordsPerFile() const {
        const std::size_t record = Velocity(0).size();
        std::vector<int> counts;
        for (const auto& f : Files(".hyq")) {
            const std::size_t data = ReadWhole(f).size() - kConfigBytes;
            counts.push_back(data % record == 0 ? static_cast<int>(data / record) : -1);
        }
        return counts;
    }
    std::vector<int> LinesPerAsciiFile() const {
        std::vector<int> counts;
        for (const auto& f : Files(".hya")) {
            const Bytes b = ReadWhole(f);
            counts.push_back(static_cast<int>(std::count(b.begin(), b.end(), '\n')));
        }
        return counts;
    }
    std::vector<std::filesystem::path> Files(const std::string& extension) const {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
            if (e.path().extension() == extension) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // The data bytes of the binary files, in order, without their configuration heads.
    Bytes Joined() const {
        Bytes all;
        for (const auto& f : Files(".hyq")) {
            const Bytes b = ReadWhole(f);
            if (b.size() > kConfigBytes) all.insert(all.end(), b.begin() + kConfigBytes, b.end());
        }
        return all;
    }

    CSystemTime now{2024, 1, 31, 23, 59, 50};
    Bytes fed;
};

TEST(DiskRecording, NamesAndStatusText) {
    RecordingBench bench;
    bench.doc->Settings().autoName = 1;
    ASSERT_TRUE(bench.doc->StartDiskRecording());
    EXPECT_TRUE(bench.doc->DiskRecording());
    bench.Record(1, 9);  // 23:59:59
    const auto path = bench.folder.Path() / "run20240131235950.hyq";
    // The binary file takes its name when the recording ends; until then it is incomplete.
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".part"));
    EXPECT_TRUE(std::filesystem::exists(bench.folder.Path() / "run20240131235950.hya"));
    EXPECT_EQ(bench.ui.StatusPane(kPaneMessage).rfind("Recording to: " + path.string() + " [", 0),
              0u)
        << bench.ui.StatusPane(kPaneMessage);
    EXPECT_EQ(bench.ui.Colours(kPaneMessage), PaneColours::kRecording);
    bench.doc->StopDiskRecording();
    EXPECT_FALSE(bench.doc->DiskRecording());
    EXPECT_EQ(bench.doc->RecordingStatusText(), "");
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(DiskRecording, ReplaceQuestionCoversTheAsciiFile) {
    RecordingBench bench;
    std::ofstream(bench.folder.Path() / "run.hya") << "earlier";
    bench.ui.Answer(link::MessageAnswer::kNo);
    EXPECT_FALSE(bench.doc->StartDiskRecording());  // No, then the options dialog cancelled
    EXPECT_EQ(bench.Messages().at(0), (bench.folder.Path() / "run.hya").string() +
                                          " already exists.\rDo you want to replace it?");
    EXPECT_EQ(ReadWhole(bench.folder.Path() / "run.hya").size(), 7u);
}

TEST(DiskRecording, SplitBySamplesLosesNothingAndNamesDiffer) {
    RecordingBench bench;
    DocumentSettings& s = bench.doc->Settings();
    s.maxSize = 1;
    s.maxLength = 3;
    s.maxSizeUnit = kSplitSamples;
    s.onMaxSize = 0;
    s.autoName = 1;
    ASSERT_TRUE(bench.doc->StartDiskRecording());
    // Seven records within one second after the start: three files, the later two split in the
    // same second.
    for (int i = 0; i < 7; ++i) bench.Record(static_cast<std::int16_t>(i), i == 0 ? 1 : 0);
    EXPECT_TRUE(bench.doc->DiskRecording());
    EXPECT_TRUE(bench.doc->SplitPending());
    bench.doc->StopDiskRecording();
    const auto files = bench.Files(".hyq");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].filename(), "run20240131235950.hyq");
    EXPECT_EQ(files[1].filename(), "run20240131235951.hyq");
    EXPECT_EQ(files[2].filename(), "run20240131235951_1.hyq");
    // Every record is in exactly one file, in order; each file begins with the configuration.
    EXPECT_EQ(bench.Joined(), bench.fed);
    for (const auto& f : files) EXPECT_EQ(ReadWhole(f).at(0), 0xA5);
    EXPECT_EQ(bench.Files(".hya").size(), 3u);
}

TEST(DiskRecording, SplitBySamplesCountsEveryRecordWrittenNotTheAnnouncements) {
    RecordingBench bench;
    bench.StartSplitBySamples(3, 0);
    // Ten records faster than the announcements: each file ends right behind its third record,
    // even where a block goes on into the next record.
    bench.Burst(10, 17);
    bench.doc->StopDiskRecording();
    EXPECT_EQ(bench.RecordsPerFile(), (std::vector<int>{3, 3, 3, 1}));
    EXPECT_EQ(bench.LinesPerAsciiFile(), (std::vector<int>{3, 3, 3, 1}));
    EXPECT_EQ(bench.Joined(), bench.fed);
    EXPECT_TRUE(bench.doc->SplitPending());
}

TEST(DiskRecording, SplitBySamplesLeavesNoEmptyLastFile) {
    RecordingBench bench;
    bench.StartSplitBySamples(3, 0);
    bench.Burst(6, 64);  // the second file is full with the last record
    const std::string status = bench.ui.StatusPane(kPaneMessage);
    // Half a record comes before the stop.
    const Bytes half(bench.fed.begin(), bench.fed.begin() + 20);
    bench.doc->Link().Online().ProcessBlock(half.data(), half.size(),
                                            std::chrono::system_clock::now());
    bench.doc->StopDiskRecording();
    // No third file: it would hold no record.
    EXPECT_EQ(bench.RecordsPerFile(), (std::vector<int>{3, 3}));
    EXPECT_EQ(bench.LinesPerAsciiFile(), (std::vector<int>{3, 3}));
    // The file last reported is one that holds records.
    const std::string name = status.substr(0, status.rfind(" [")).substr(14);
    EXPECT_TRUE(std::filesystem::exists(name)) << status;
    EXPECT_EQ(bench.Joined(), bench.fed);
}

TEST(DiskRecording, SampleLimitWithStopEndsBehindTheLastRecord) {
    RecordingBench bench;
    bench.StartSplitBySamples(4, 1);
    bench.Burst(7, 1000);
    EXPECT_EQ(bench.RecordsPerFile(), (std::vector<int>{4}));
    EXPECT_FALSE(bench.doc->DiskRecording());
    EXPECT_TRUE(bench.doc->RecordingStoppedAtLimit());
    ASSERT_EQ(bench.ui.notices.size(), 1u);
    EXPECT_EQ(bench.ui.notices[0], kTextRecordingLimitReached);
}

TEST(DiskRecording, TimeSplitClosesOneIntervalEarlyForTheCurrentMeter) {
    RecordingBench bench;
    DocumentSettings& s = bench.doc->Settings();
    s.maxSize = 1;
    s.maxLength = 1;
    s.maxSizeUnit = kSplitHours;
    s.onMaxSize = 1;  // stop at the limit
    ASSERT_TRUE(bench.doc->StartDiskRecording());
    bench.Record(1, 10);    // the file's start
    bench.Record(2, 3539);  // 3539 s after it
    EXPECT_TRUE(bench.doc->DiskRecording());
    EXPECT_FALSE(bench.doc->RecordingStoppedAtLimit());
    bench.Record(3, 1);  // 3540 s: one measurement interval before the hour
    EXPECT_FALSE(bench.doc->DiskRecording());
    EXPECT_EQ(bench.ui.Colours(kPaneMessage), PaneColours::kLinkError);
    ASSERT_EQ(bench.ui.notices.size(), 1u);
    EXPECT_NE(bench.ui.notices[0].find("maximum file size"), std::string::npos);
    // Stopped as asked, not by a failure; a new recording starts without that mark.
    EXPECT_TRUE(bench.doc->RecordingStoppedAtLimit());
    s.maxSize = 0;
    bench.ui.Answer(link::MessageAnswer::kYes);
    ASSERT_TRUE(bench.doc->StartDiskRecording());
    EXPECT_FALSE(bench.doc->RecordingStoppedAtLimit());
}

TEST(DiskRecording, FreeSpaceGuardWatchesTheRecordingFolder) {
    RecordingBench bench;
    std::vector<std::filesystem::path> asked;
    std::uint64_t free = 100u << 20;
    bench.doc->SetFreeSpaceProbe([&](const std::filesystem::path& folder) {
        asked.push_back(folder);
        return std::optional<std::uint64_t>(free);
    });
    ASSERT_TRUE(bench.doc->StartDiskRecording());
    bench.Record(1);
    bench.Record(2, 299);
    EXPECT_TRUE(asked.empty());  // at most every 300 s
    bench.Record(3, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], bench.folder.Path());
    EXPECT_TRUE(bench.doc->DiskRecording());
    free = 0x500000 - 1;
    bench.Record(4, 300);
    EXPECT_FALSE(bench.doc->DiskRecording());
    EXPECT_FALSE(bench.doc->SplitPending());
    EXPECT_EQ(bench.ui.notices.size(), 1u);
}

TEST(DiskRecording, AWriteFailureOfTheLinkIsToldAndTheFlagFollows) {
    RecordingBench bench;
    ASSERT_TRUE(bench.doc->StartDiskRecording());
    bench.Record(1);
    // The link stops by itself (as after a write error); the next record tells the person.
    bench.doc->Link().Online().Recording().StopRecording();
    bench.Record(2);
    EXPECT_FALSE(bench.doc->DiskRecording());
    EXPECT_EQ(bench.ui.Colours(kPaneMessage), PaneColours::kLinkError);
    EXPECT_EQ(bench.ui.notices.size(), 1u);
}

TEST(DiskRecording, OptionsDialogRulesAndStart) {
    RecordingBench bench;
    bench.ui.diskRecording.Then([&](DiskRecordingDialog& d) {
        d.diskFile = (bench.folder.Path() / "opt.hyq").string();
        d.maxSize = true;
        d.onMaxSize = 0;
        d.append = true;
        d.fileMark = true;
        d.autoName = false;
        d.start = true;
        return true;
    });
    EXPECT_TRUE(bench.doc->OnDiskRecordingOptions());
    const DocumentSettings& s = bench.doc->Settings();
    EXPECT_EQ(s.diskFile, (bench.folder.Path() / "opt").string());
    EXPECT_EQ(s.append, 0);
    EXPECT_EQ(s.fileMark, 0);
    EXPECT_EQ(s.autoName, 1);  // a new file at the limit needs a new name
    EXPECT_TRUE(bench.doc->DiskRecording());
}

TEST(CommunicationLog, AppendsStampedLinesInTheDataFolder) {
    RecordingBench bench;
    const auto path = bench.folder.Path() / "Comm.Log";
    std::ofstream(path) << "before";
    bench.doc->OnCommLog(1, "");
    bench.doc->OnCommLog(1, "Connected\rHYQ 2417");
    bench.doc->OnCommLog(0, "plain\r\n");
    EXPECT_EQ(bench.ui.StatusPane(kPaneMessage), "plain\r\n");
    const Bytes content = ReadWhole(path);
    const std::string text(content.begin(), content.end());
    EXPECT_EQ(text, "before\n" + bench.now.Format() + " - Connected HYQ 2417\r\nplain\r\n");
}

TEST(CommunicationLog, GoesWhereItIsSentInstead) {
    RecordingBench bench;
    const auto path = bench.folder.Path() / "session" / "link.log";
    std::filesystem::create_directories(path.parent_path());
    bench.doc->SetCommLogOverride(path);
    EXPECT_EQ(bench.doc->CommLogPath(), path);
    bench.doc->OnCommLog(0, "plain\r\n");
    EXPECT_FALSE(std::filesystem::exists(bench.folder.Path() / "Comm.Log"));
    const Bytes content = ReadWhole(path);
    EXPECT_EQ(std::string(content.begin(), content.end()), "plain\r\n");
}

}  // namespace
}  // namespace hydrel::app::test
