/*
 * Drives the document's recorder-retrieval workflow end to end against a simulated instrument.
 * Files are written straight into recorder memory, and the retrieval and file dialogs are answered
 * from scripts. Each test checks what was listed, what reached the disk, the messages, the baud
 * commands and the status panes. Dialog handlers are queued before OnRecorderDataRetrieval runs
 * and are used in order, so an action queued with Then is followed by ThenDone to close the
 * dialog.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/doc_bench.h"

namespace hydrel::app::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the same bytes for the same seed: the seed is mixed once, then each byte is bits 16 to 23
// of a linear congruential step. Files made with different seeds differ and can be compared after
// a round trip.
Bytes Pattern(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

Bytes ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, because the stream iterator starts at
    // its end.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RetrievalBench : DocBench {
    // Hands a quiet instrument and the given fault plan to the bench.
    explicit RetrievalBench(sim::FaultPlan faults = {})
        : DocBench(QuietInstrument(), {}, std::move(faults)) {}

    void AddFile(const std::string& name, const Bytes& data) {
        // The result of With is asserted, and the lambda returns false when StartFile refuses the
        // file, so a refused file fails the test.
        ASSERT_TRUE(instrument.With([&](sim::Instrument& i) {
            sim::Recorder& r = i.RecorderMemory();
            if (!r.StartFile(name, sim::Recorder::kTypeHydrel, i.Config().ConfigSet(), false))
                return false;
            r.Append(data.data(), data.size());
            r.CloseFile();
            return true;
        }));
    }
    Bytes Memory(std::uint64_t from, std::size_t size) {
        Bytes out(size);
        instrument.With([&](sim::Instrument& i) {
            // Reads the simulated recorder's memory directly, for comparison with what a dump
            // saved.
            i.RecorderMemory().Read(from, size, out.data());
            return 0;
        });
        return out;
    }
    // The dialog asks for `action` on the first row with `edit`, then is closed with Done.
    void Then(
        RetrievalDialog::Action action,
        std::function<void(RetrievalDialog&)> edit = [](RetrievalDialog&) {}) {
        // The action and edit are captured by value because the handler runs later, when the
        // document shows the dialog.
        ui.retrieval.Then([action, edit](RetrievalDialog& d) {
            d.selected = 0;
            d.action = action;
            edit(d);
            // Returning true accepts the dialog.
            return true;
        });
    }
    void ThenDone() {
        ui.retrieval.Then([](RetrievalDialog& d) {
            d.action = RetrievalDialog::Action::kClose;
            return true;
        });
    }
    int BaudChanges() {
        int n = 0;
        // Counts commands that start with BR, so raising the rate and restoring it counts 2.
        for (const std::string& c : Commands()) n += c.rfind("BR", 0) == 0 ? 1 : 0;
        return n;
    }
    std::string Last() {
        const auto m = Messages();
        // Returns an empty string when nothing was said, so failure output still prints.
        return m.empty() ? "" : m.back();
    }
};

TEST(Retrieval, RefreshListsTheFilesWithTheirSpace) {
    RetrievalBench bench;
    bench.AddFile("AB:1", Pattern(3000, 1));
    bench.AddFile("DEP02", Pattern(5000, 2));
    // Only Done is queued, so the first dialog shows the list and is closed at once.
    bench.ThenDone();
    bench.doc->OnRecorderDataRetrieval();
    ASSERT_FALSE(bench.ui.retrieval.Shown().empty());
    const RetrievalDialog& shown = bench.ui.retrieval.Shown()[0];
    ASSERT_EQ(shown.files.size(), 2u) << bench.Last();
    EXPECT_EQ(shown.files[0].name, "AB:1.HYQ");
    EXPECT_EQ(shown.files[0].fatIndex, 0);
    EXPECT_EQ(shown.files[1].size, 5000u);
    EXPECT_EQ(shown.capacityBytes, 64 * 65536 - 0x7000);
    // Used and free must add up to the capacity, and used covers at least the 8000 bytes of the
    // two files.
    EXPECT_EQ(shown.usedBytes + shown.freeBytes, shown.capacityBytes);
    EXPECT_GE(shown.usedBytes, 8000);
    // The connection pane reads Disconnected once the workflow ends.
    EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Disconnected");
}

TEST(Retrieval, EmptyRecorderIsSaidAndTheSettingsKeptOnCancel) {
    RetrievalBench bench;
    // The handler changes splitFile and then cancels, so the change must not be stored.
    bench.ui.retrieval.Then([](RetrievalDialog& d) {
        d.splitFile = true;
        return false;
    });
    bench.doc->OnRecorderDataRetrieval();
    // The only message expected is the empty-recorder notice.
    EXPECT_EQ(bench.Messages(), std::vector<std::string>{"No files on recorder!"});
    EXPECT_EQ(bench.doc->Settings().fileSplit, 0);
}

TEST(Retrieval, RetrieveOffersASafeNameAtTheRetrievalRateAndRestoresIt) {
    RetrievalBench bench;
    const Bytes data = Pattern(6000, 3);
    bench.AddFile("AB:1", data);
    bench.Then(RetrievalDialog::Action::kRetrieve);
    bench.ThenDone();
    const auto path = bench.folder.Path() / "AB_1.hyq";
    // This is the file dialog's answer; the default name it offered is checked below.
    bench.ui.ChooseNext(path.string());
    bench.doc->OnRecorderDataRetrieval();
    ASSERT_EQ(bench.ui.FileRequests().size(), 1u);
    EXPECT_EQ(bench.ui.FileRequests()[0].defaultName, "AB_1.hyq");
    EXPECT_EQ(bench.Last(), "Data saved in file:\r" + path.string());
    const Bytes file = ReadWhole(path);
    // The saved file holds 784 bytes ahead of the recorder data, and the data follows unchanged.
    ASSERT_EQ(file.size(), 784u + data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + 784));
    // Switched to the retrieval rate and back: the port runs at 9600 Bd again.
    EXPECT_EQ(bench.BaudChanges(), 2);
    // The port pane showed 115200 at some point during the transfer and reads 9600 at the end.
    EXPECT_NE(std::find(bench.ui.StatusWrites(kPanePort).begin(),
                        bench.ui.StatusWrites(kPanePort).end(), "COM1 - 115200 - 1s"),
              bench.ui.StatusWrites(kPanePort).end());
    EXPECT_EQ(bench.ui.StatusPane(kPanePort), "COM1 - 9600 - 1s");
}

TEST(Retrieval, SplitPartsOnlyTheFirstWithTheHeader) {
    RetrievalBench bench;
    const Bytes data = Pattern(25000, 4);
    bench.AddFile("SPLIT", data);
    bench.Then(RetrievalDialog::Action::kRetrieve, [](RetrievalDialog& d) {
        d.splitFile = true;
        d.includeHeader = false;
        d.maxFileSizeMb = 0.01;  // 10485 bytes
    });
    bench.ThenDone();
    const auto path = bench.folder.Path() / "SPLIT.hyq";
    bench.ui.ChooseNext(path.string());
    bench.doc->OnRecorderDataRetrieval();
    // Parts are named from the chosen path's stem with _1, _2 and so on.
    const auto part = [&](int n) {
        return bench.folder.Path() / ("SPLIT_" + std::to_string(n) + ".hyq");
    };
    EXPECT_EQ(bench.Last(),
              "Data saved in files:\r" + part(1).string() + " ...\r" + part(3).string());
    Bytes joined;
    for (int n = 1; n <= 3; ++n) {
        const Bytes bytes = ReadWhole(part(n));
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    EXPECT_FALSE(std::filesystem::exists(part(4)));
    // Joined in order, the three parts hold the 784 leading bytes once and then all 25000 data
    // bytes; a fourth part must not exist.
    ASSERT_EQ(joined.size(), 784u + data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), joined.begin() + 784));
    // The persisted values follow the dialog closed with Done.
    EXPECT_EQ(bench.doc->Settings().fileSplit, 1);
    EXPECT_EQ(bench.doc->Settings().includeHeader, 0);
    EXPECT_DOUBLE_EQ(bench.doc->Settings().maxFileSize, 0.01);
}

TEST(Retrieval, FailedDownloadReportsTheCountersAndRestoresTheRate) {
    sim::FaultPlan faults;
    // A block of the download (past the reads of the file list) arrives damaged three times.
    faults.corruptDataBlock = 7;
    // The block is damaged three times, and the report expects 3 retries and 3 CRC errors.
    faults.corruptDataBlockTimes = 3;
    RetrievalBench bench(faults);
    bench.AddFile("BAD", Pattern(40000, 5));
    bench.Then(RetrievalDialog::Action::kRetrieve);
    bench.ThenDone();
    const auto path = bench.folder.Path() / "BAD.hyq";
    bench.ui.ChooseNext(path.string());
    bench.doc->OnRecorderDataRetrieval();
    bool reported = false;
    for (const std::string& m : bench.Messages())
        reported = reported || m.rfind(path.string() +
                                           "\rRead data failed.\rRead retries: 3, "
                                           "CRC errors: 3\r\rPlease check",
                                       0) == 0;
    EXPECT_TRUE(reported) << bench.Last();
    // The failed target file is not left on disk.
    EXPECT_FALSE(std::filesystem::exists(path));
    // The rate is still switched up and back although the download failed.
    EXPECT_EQ(bench.BaudChanges(), 2);
    EXPECT_EQ(bench.ui.StatusPane(kPanePort), "COM1 - 9600 - 1s");
}

TEST(Retrieval, DumpReadsTheRangeOfTheAddressRules) {
    RetrievalBench bench;
    bench.AddFile("DUMP", Pattern(40000, 6));
    bench.Then(RetrievalDialog::Action::kDump, [](RetrievalDialog& d) {
        d.dumpOffsetKb = 18;  // 0x2A00 + 18 KiB = 0x7200, inside the data area
        d.dumpAmountKb = 8;
    });
    bench.ThenDone();
    const auto path = bench.folder.Path() / "Dump.hyq";
    bench.ui.ChooseNext(path.string());
    bench.doc->OnRecorderDataRetrieval();
    // A dump offers Dump.hyq whatever the recorder file is called.
    EXPECT_EQ(bench.ui.FileRequests().at(0).defaultName, "Dump.hyq");
    EXPECT_EQ(bench.Last(), "Data saved in file:\r" + path.string());
    // The end is held to a whole kilobyte: 0x7200 + 8 KiB rounds down to 0x9000.
    EXPECT_EQ(ReadWhole(path), bench.Memory(0x7200, 0x9000 - 0x7200));
}

TEST(Retrieval, DumpOfNothingReadsNothing) {
    RetrievalBench bench;
    bench.AddFile("DUMP", Pattern(1000, 7));
    bench.Then(RetrievalDialog::Action::kDump, [](RetrievalDialog& d) {
        d.dumpOffsetKb = 1u << 30;  // beyond the recorder
        d.dumpAmountKb = 100;
    });
    bench.ThenDone();
    bench.ui.ChooseNext((bench.folder.Path() / "Dump.hyq").string());
    bench.doc->OnRecorderDataRetrieval();
    EXPECT_EQ(bench.Last(), "Unable to read data or\rcancelled by user.");
    // The range is refused before any transfer, so the rate is never changed.
    EXPECT_EQ(bench.BaudChanges(), 0);
}

}  // namespace
}  // namespace hydrel::app::test
