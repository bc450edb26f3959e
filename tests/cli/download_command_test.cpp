// hydrel-cli files, download and erase end to end against hydrel-sim on a pseudo-terminal.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

// Length of the head that comes before the recorder data in a .hyq file. The data size the
// instrument lists is the file size minus this value.
constexpr std::size_t kHead = 784;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Folder {
    // The name holds the process id and the test's name, so each test gets its own folder, and
    // leftovers from an earlier run are removed first.
    Folder() {
        path = std::filesystem::temp_directory_path() /
               ("hydrel-cli-download-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// A generated data file for the simulator's recorder.
std::filesystem::path MakeDataFile(const Folder& folder, int records) {
    const auto path = folder.path / "source.hyq";
    ChildProcess make;
    // The simulator's make-file command writes the data file. Its output is read to the end before
    // Wait, and a nonzero status fails the test without stopping it.
    EXPECT_TRUE(make.Start(
        {HYDREL_SIM_PATH, "make-file", path.string(), "--records", std::to_string(records)}));
    make.ReadAll();
    EXPECT_EQ(make.Wait(), 0);
    return path;
}

TEST(DownloadCommand, ListsDownloadsByteIdenticalAndErases) {
    Folder folder;
    // The steps share one simulator and depend on their order: list, download, split download,
    // refused overwrite, refused erase, erase, then an empty list. The refused overwrite relies on
    // the first download having already created the target.
    const auto source = MakeDataFile(folder, 300);
    SimulatedInstrument sim({"--recorder", source.string()});
    ASSERT_FALSE(sim.Device().empty());

    const CliRun files = RunCli({"files", "--port", sim.Device()});
    ASSERT_EQ(files.exitCode, kExitOk) << files.err;
    const auto sourceBytes = ReadFile(source);
    // For example, a source of kHead + N bytes must be listed as N data bytes, and the download
    // must report the same N.
    const std::size_t dataBytes = sourceBytes.size() - kHead;
    EXPECT_TRUE(Has(files.out, "    0  ")) << files.out;
    EXPECT_TRUE(Has(files.out, std::to_string(dataBytes))) << files.out;

    const auto target = folder.path / "copy.hyq";
    const CliRun download =
        RunCli({"download", "0", "-o", target.string(), "--port", sim.Device()});
    ASSERT_EQ(download.exitCode, kExitOk) << download.err;
    EXPECT_TRUE(Has(download.out, "Downloaded " + std::to_string(dataBytes) + " bytes"));
    const auto copy = ReadFile(target);
    ASSERT_EQ(copy.size(), sourceBytes.size());
    // The data are byte-identical; the head is the file's configuration.
    EXPECT_TRUE(std::equal(sourceBytes.begin() + kHead, sourceBytes.end(), copy.begin() + kHead));
    // Only the first 272 bytes of the head are compared; the test makes no claim about the head
    // bytes after them.
    EXPECT_TRUE(std::equal(sourceBytes.begin(), sourceBytes.begin() + 272, copy.begin()));

    // With --split 4096 the first part is named part_1.hyq. It must hold a full head plus exactly
    // 4096 data bytes.
    const CliRun parts = RunCli({"download", "0", "-o", (folder.path / "part.hyq").string(),
                                 "--split", "4096", "--port", sim.Device()});
    ASSERT_EQ(parts.exitCode, kExitOk) << parts.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path / "part_1.hyq"));
    EXPECT_EQ(ReadFile(folder.path / "part_1.hyq").size(), kHead + 4096);

    // An existing file is not replaced without --yes.
    const CliRun again = RunCli({"download", "0", "-o", target.string(), "--port", sim.Device()});
    EXPECT_EQ(again.exitCode, kExitFailure);

    // Erase without --yes must fail and leave the recorder as it was. Only the second call erases,
    // after which the listing has no entry 0.
    const CliRun refused = RunCli({"erase", "--port", sim.Device()});
    EXPECT_EQ(refused.exitCode, kExitFailure);
    const CliRun erase = RunCli({"erase", "--yes", "--port", sim.Device()});
    ASSERT_EQ(erase.exitCode, kExitOk) << erase.err;
    const CliRun empty = RunCli({"files", "--port", sim.Device()});
    ASSERT_EQ(empty.exitCode, kExitOk);
    EXPECT_FALSE(Has(empty.out, "    0  ")) << empty.out;
}

TEST(DownloadCommand, ABlockThatStaysDamagedFailsAndLeavesNoFile) {
    Folder folder;
    const auto source = MakeDataFile(folder, 3000);
    // A data block's CRC is wrong in all three attempts.
    SimulatedInstrument sim({"--recorder", source.string(), "--corrupt-block", "5:3"});
    ASSERT_FALSE(sim.Device().empty());
    const auto target = folder.path / "copy.hyq";
    const CliRun download =
        RunCli({"download", "0", "-o", target.string(), "--port", sim.Device()});
    EXPECT_EQ(download.exitCode, kExitFailure);
    // Both lines must appear in this order on stderr: first the failed command's name in
    // parentheses, then the CRC reason.
    EXPECT_TRUE(Has(download.err,
                    "hydrel-cli: Command failed! (ReadData)\nhydrel-cli: CRC "
                    "checksum differs!\n"))
        << download.err;
    // A failed download must not leave a partial file at the target.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(DownloadCommand, RetrievalRateIsRestoredAfterAFailedTransfer) {
    Folder folder;
    const auto source = MakeDataFile(folder, 3000);
    SimulatedInstrument sim({"--recorder", source.string(), "--corrupt-block", "5:3"});
    ASSERT_FALSE(sim.Device().empty());
    // At the default retrieval rate of 115200 Bd, and the block fails every try.
    const CliRun download = RunCli(
        {"download", "0", "-o", (folder.path / "copy.hyq").string(), "--port", sim.Device()});
    EXPECT_EQ(download.exitCode, kExitFailure);
    // The retry and CRC error counts must be reported, but their values are not checked.
    EXPECT_TRUE(Has(download.err, "Read data failed.\nRead retries: ")) << download.err;
    EXPECT_TRUE(Has(download.err, ", CRC errors: ")) << download.err;
    // Without a search the next command finds the instrument at 9600 Bd again.
    const CliRun files = RunCli({"files", "--no-search", "--port", sim.Device()});
    EXPECT_EQ(files.exitCode, kExitOk) << files.err;
}

// A signal during the transfer: with no terminal to ask on, Ctrl+C is its own answer, and a
// request to end from outside is never asked about. The transfer is cancelled, the instrument
// brought out of it, and the program ends.
struct CancelCase {
    const char* name;
    int signal;
    int end;  // exit status, or 128 + the signal
    const char* answer;
};

class DownloadCancelledBySignal : public ::testing::TestWithParam<CancelCase> {};

// The signal is sent only after Downloading appears, so it arrives during the transfer rather than
// before it starts. The transcript must show the cancel question answered without input, and no
// output file may remain. Afterwards the instrument must answer files at 115200 Bd, the line speed
// the simulator was started with.
TEST_P(DownloadCancelledBySignal, EndsTheTransferAndLeavesTheInstrumentReady) {
    const CancelCase& c = GetParam();
    Folder folder;
    const auto source = MakeDataFile(folder, 20000);
    // Sent at the line's real speed, the download lasts long enough to be interrupted.
    SimulatedInstrument sim({"--recorder", source.string(), "--pace", "--baud", "115200"});
    ASSERT_FALSE(sim.Device().empty());
    const auto target = folder.path / "copy.hyq";
    ChildProcess cli;
    const std::string noTerminal;
    ASSERT_TRUE(cli.Start({HYDREL_CLI_PATH, "download", "0", "-o", target.string(), "--baud",
                           "115200", "--port", sim.Device()},
                          &noTerminal, true));
    std::string seen;
    ASSERT_TRUE(cli.ReadUntil("Downloading", seen)) << seen;
    cli.Signal(c.signal);
    // All remaining output is read before WaitEnd, and the exit status is then compared with the
    // case's expected end.
    seen += cli.ReadAll();
    EXPECT_EQ(cli.WaitEnd(), c.end) << seen;
    EXPECT_TRUE(Has(seen, std::string("Are you sure you want to Cancel? [y/N] ") + c.answer))
        << seen;
    EXPECT_TRUE(Has(seen, "hydrel-cli: cancelled\n")) << seen;
    EXPECT_FALSE(std::filesystem::exists(target));
    const CliRun files = RunCli({"files", "--baud", "115200", "--port", sim.Device()});
    EXPECT_EQ(files.exitCode, kExitOk) << files.err;
}

// SIGINT ends the run with the failure status. SIGTERM ends it with 128 plus the signal number,
// which is 128 + 15 = 143 on Linux.
INSTANTIATE_TEST_SUITE_P(Signals, DownloadCancelledBySignal,
                         ::testing::Values(CancelCase{"Interrupt", SIGINT, kExitFailure,
                                                      "yes (Ctrl+C, nobody to ask)"},
                                           CancelCase{"Terminate", SIGTERM, 128 + SIGTERM,
                                                      "yes (the program is asked to end)"}),
                         [](const ::testing::TestParamInfo<CancelCase>& param) {
                             // The case's name becomes the test-name suffix, so the runs are
                             // listed as .../Interrupt and .../Terminate.
                             return std::string(param.param.name);
                         });

TEST(DownloadCommand, RetrievalRateIsRestoredAfterwards) {
    Folder folder;
    const auto source = MakeDataFile(folder, 300);
    SimulatedInstrument sim({"--recorder", source.string()});
    ASSERT_FALSE(sim.Device().empty());
    const auto target = folder.path / "fast.hyq";
    // --high-baud 57600 asks for a transfer rate other than the default, and the copy must still
    // be as large as the source.
    const CliRun download = RunCli(
        {"download", "0", "-o", target.string(), "--high-baud", "57600", "--port", sim.Device()});
    ASSERT_EQ(download.exitCode, kExitOk) << download.err;
    EXPECT_EQ(ReadFile(target).size(), ReadFile(source).size());
    // Without a search the next command finds the instrument at 9600 Bd again.
    const CliRun files = RunCli({"files", "--no-search", "--port", sim.Device()});
    EXPECT_EQ(files.exitCode, kExitOk) << files.err;
    // Into a folder the file is named after the recorder file, with the data extension.
    const CliRun named =
        RunCli({"download", "0", "-o", folder.path.string(), "--port", sim.Device()});
    ASSERT_EQ(named.exitCode, kExitOk) << named.err;
    EXPECT_TRUE(Has(named.out, ".hyq")) << named.out;
}

TEST(DownloadCommand, WithoutOutputTheFileIsNamedAfterTheRecorderFileInTheDataFolder) {
    Folder folder;
    const auto source = MakeDataFile(folder, 200);
    SimulatedInstrument sim({"--recorder", source.string()});
    ASSERT_FALSE(sim.Device().empty());
    const std::filesystem::path home = folder.path / "xdg";
    // XDG_DATA_HOME is pointed into the test folder for the child, then restored, or unset if it
    // was unset before. This happens right after RunCli and before any ASSERT, so an early return
    // cannot leave the environment changed for later tests.
    const char* before = std::getenv("XDG_DATA_HOME");
    // The old value is copied because the pointer returned by getenv may not stay valid after
    // setenv.
    const std::string saved = before ? before : "";
    ::setenv("XDG_DATA_HOME", home.string().c_str(), 1);
    const CliRun download = RunCli({"download", "0", "--port", sim.Device()});
    if (before) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    ASSERT_EQ(download.exitCode, kExitOk) << download.err;
    const std::string marker = " file(s): ";
    const std::size_t at = download.out.find(marker);
    ASSERT_NE(at, std::string::npos) << download.out;
    // The path is the text from just after the marker up to the next newline. For example, with
    // the marker at 10 and the newline at 40, the length is 40 - 10 - 10 = 20 characters.
    const std::filesystem::path written =
        download.out.substr(at + marker.size(), download.out.find('\n', at) - at - marker.size());
    // Without -o, the file goes to Hydrel/Data under XDG_DATA_HOME and keeps the data extension.
    EXPECT_EQ(written.parent_path(), home / "Hydrel" / "Data");
    EXPECT_EQ(written.extension(), ".hyq");
    const auto copy = ReadFile(written);
    const auto sourceBytes = ReadFile(source);
    ASSERT_EQ(copy.size(), sourceBytes.size());
    EXPECT_TRUE(std::equal(sourceBytes.begin() + kHead, sourceBytes.end(), copy.begin() + kHead));
}

// None of these calls reaches a port. The first lacks a file index, 31 is refused as an index, and
// --split and --high-baud need numbers; those last two calls give no --port at all. --help alone
// exits OK.
TEST(DownloadCommand, WrongUsageIsRefusedBeforeConnecting) {
    EXPECT_EQ(RunCli({"download", "--port", "/dev/null"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"download", "31", "-o", "x", "--port", "/dev/null"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"download", "1", "-o", "x", "--split", "none"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"download", "1", "-o", "x", "--high-baud", "fast"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"download", "--help"}).exitCode, kExitOk);
}

// 1000000 is not a multiple of 1024. The message must offer 999424, which is 976 × 1024, the
// largest whole-kilobyte size below it (1000000 / 1024 = 976.56).
TEST(DownloadCommand, PartSizesAreWholeKilobytes) {
    const CliRun odd =
        RunCli({"download", "1", "-o", "x", "--split", "1000000", "--port", "/dev/null"});
    EXPECT_EQ(odd.exitCode, kExitUsage);
    EXPECT_TRUE(Has(odd.err, "--split 1000000: parts are whole kilobytes")) << odd.err;
    EXPECT_TRUE(Has(odd.err, "999424")) << odd.err;
}

TEST(DumpCommand, ReadsTheRangeOfTheAddressRules) {
    Folder folder;
    const auto source = MakeDataFile(folder, 300);
    SimulatedInstrument sim({"--recorder", source.string()});
    ASSERT_FALSE(sim.Device().empty());
    const auto target = folder.path / "Dump.hyq";
    // 0x2A00 + 18 KiB = 0x7200, the recorder file's data after its first 0x200 bytes; the end
    // is held to a whole kilobyte (0x7200 + 4 KiB rounds down to 0x8000).
    const CliRun dump = RunCli(
        {"dump", "-o", target.string(), "--offset", "18", "--amount", "4", "--port", sim.Device()});
    ASSERT_EQ(dump.exitCode, kExitOk) << dump.err;
    EXPECT_TRUE(Has(dump.out, "Data saved in file:\n" + target.string() + " (0x7200 to 0x8000)"))
        << dump.out;
    const auto copy = ReadFile(target);
    const auto bytes = ReadFile(source);
    // 0x8000 - 0x7200 = 0xE00, so exactly 3584 bytes are expected.
    ASSERT_EQ(copy.size(), 0x8000u - 0x7200u);
    // The recorder file's data start at 0x7000 (its configuration is kept apart).
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), bytes.begin() + kHead + 0x200));
}

TEST(DumpCommand, ARangeThatReadsNothingIsRefused) {
    Folder folder;
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    // Offsets are counted in kilobytes, as the 18 KiB case above shows. An offset this large must
    // read nothing and fail.
    const CliRun dump = RunCli({"dump", "-o", (folder.path / "d.hyq").string(), "--offset",
                                "100000000", "--port", sim.Device()});
    EXPECT_EQ(dump.exitCode, kExitFailure);
    EXPECT_TRUE(Has(dump.err, "Unable to read data or\ncancelled by user.")) << dump.err;
    // Usage errors are checked after the failed read: no -o, and --amount 0 given without a port,
    // both give the usage code, and --help exits OK.
    EXPECT_EQ(RunCli({"dump", "--port", "/dev/null"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"dump", "-o", "x", "--amount", "0"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"dump", "--help"}).exitCode, kExitOk);
}

TEST(DownloadCommand, AMissingOutputFolderIsToldBeforeThePortIsOpened) {
    // The port does not exist either: the folder is what the command must name.
    const CliRun run = RunCli({"download", "0", "-o", "/hydrel-no-such-folder/x.hyq", "--port",
                               "/dev/hydrel-no-such-port"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err,
                    "/hydrel-no-such-folder/x.hyq: the folder /hydrel-no-such-folder "
                    "does not exist"))
        << run.err;
    // stderr must not mention the port at all, which shows that the folder was checked first.
    EXPECT_FALSE(Has(run.err, "Unable to open port.")) << run.err;
}

}  // namespace
}  // namespace hydrel::cli::test
