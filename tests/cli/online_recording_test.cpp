// hydrel-cli online with the document's disk recording, Start With Recorder, listening and the
// communication log, end to end against hydrel-sim on a pseudo-terminal. Each collection lasts
// a second, with the simulator's records five times a second.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/status_sim_process.h"
#include "config/config_records.h"
#include "data/record_framing.h"

namespace hydrel::cli::test {
namespace {

namespace fs = std::filesystem;

// Simulator arguments that, by the file's heading, give five records a second. A one-second
// collection therefore yields about five records, which is enough to fill at least two files when
// splitting by two samples.
const std::vector<std::string> kFastRecords = {"--online-interval", "200"};
// The second byte of a record (`bytes[at + 1]`) is compared with this value, so only velocity
// records count in RecordSeconds.
constexpr std::uint8_t kVelocityId = 0x01;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector rather
// than an error.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same bytes as a string, for the ASCII files and the logs.
std::string ReadText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// A fresh scratch folder for each test, named by process id and test name so that tests and
// parallel runs do not share files. Any leftover from an earlier run is removed first, and the
// destructor removes the folder again.
struct Folder {
    Folder() {
        path = fs::temp_directory_path() /
               ("hydrel-cli-online-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    // The files of `extension`, in name order.
    std::vector<fs::path> Files(const std::string& extension) const {
        // Only the folder itself is scanned, not subfolders. The extension must match exactly, dot
        // included.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(path))
            if (entry.path().extension() == extension) found.push_back(entry.path());
        // Sorting by name pairs the i-th `.hyq` file with the i-th `.hya` file in the split test.
        std::sort(found.begin(), found.end());
        return found;
    }
    fs::path path;
};

// Counts occurrences of `part` in `text`, overlapping ones included, because each search resumes
// one character after the last hit. For example, "aa" in "aaa" counts 2.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Packed decimal, one digit per nibble: 0x59 gives 5 * 10 + 9 = 59. Nibbles above 9 are not
// checked.
int BcdValue(std::uint8_t bcd) { return (bcd >> 4) * 10 + (bcd & 0x0F); }

// The seconds of the day of each velocity record of a recorded file, after checking that the
// file is the configuration records followed by whole, valid records only.
std::vector<int> RecordSeconds(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    std::vector<int> seconds;
    // A file no longer than the configuration set has no records. The check is reported as a
    // failure but does not stop the test, and the caller gets an empty list.
    EXPECT_GT(bytes.size(), config::kConfigSetBytes) << file;
    if (bytes.size() <= config::kConfigSetBytes) return seconds;
    // The first byte of the file must be the record sync byte.
    EXPECT_EQ(bytes[0], kRecordSync) << file;
    // Records begin right after the configuration set.
    std::size_t at = config::kConfigSetBytes;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        // A length of 0, or one running past the end of the file, means a truncated or unreadable
        // record. The walk stops at the first such record, so the records before it are still
        // returned.
        const std::size_t length = FileRecordLength(bytes.data() + at, left);
        if (length == 0 || length > left || !IsValidRecord(bytes.data() + at, left)) {
            ADD_FAILURE() << file << ": no whole record at byte " << at;
            break;
        }
        // The clock: minute, second, day, hour, year, month in BCD after the size word.
        const std::uint8_t* clock = bytes.data() + at + kRecordHeaderBytes;
        // Seconds of the day from hour (clock[3]), minute (clock[0]) and second (clock[1]). For
        // example, hour 0x13, minute 0x05, second 0x42 gives 13 * 3600 + 5 * 60 + 42 = 47142.
        if (bytes[at + 1] == kVelocityId)
            seconds.push_back(BcdValue(clock[3]) * 3600 + BcdValue(clock[0]) * 60 +
                              BcdValue(clock[1]));
        at += length;
    }
    return seconds;
}

TEST(OnlineRecording, SplitBySamplesLosesNothingInBinaryAndAscii) {
    Folder folder;
    SimulatedInstrument sim(kFastRecords);
    ASSERT_FALSE(sim.Device().empty());
    // The base has no extension; the recorder adds `.hyq` for binary files and `.hya` for ASCII
    // files.
    const std::string base = (folder.path / "run").string();
    // A new file is started after every two records, with an ASCII copy beside each binary file.
    const CliRun run = RunCli({"online", "--seconds", "1", "--record", base, "--ascii", "--split",
                               "2", "samples", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, "Stopped; the instrument is in command mode.")) << run.out;
    const std::vector<fs::path> binary = folder.Files(".hyq");
    const std::vector<fs::path> ascii = folder.Files(".hya");
    // About five records in a second must fill more than one file of two records.
    ASSERT_GE(binary.size(), 2u) << run.err;
    EXPECT_EQ(ascii.size(), binary.size());
    // One "Recording to:" line is printed for each binary file that was opened.
    EXPECT_EQ(Count(run.err, "Recording to: " + base), binary.size()) << run.err;
    std::vector<int> seconds;
    for (std::size_t i = 0; i < binary.size(); ++i) {
        const std::vector<int> file = RecordSeconds(binary[i]);
        // Each file closed at the limit holds exactly its two records; the one the stop closed
        // one or two: a file is made only for a record.
        if (i + 1 < binary.size()) {
            EXPECT_EQ(file.size(), 2u) << binary[i];
        } else {
            EXPECT_GE(file.size(), 1u) << binary[i];
            EXPECT_LE(file.size(), 2u) << binary[i];
        }
        seconds.insert(seconds.end(), file.begin(), file.end());
        // Each ASCII file must have content and end on a newline, so no line is left half written.
        EXPECT_GT(fs::file_size(ascii[i]), 0u) << ascii[i];
        EXPECT_EQ(ReadText(ascii[i]).back(), '\n') << ascii[i];
    }
    // One stream across the files: in order, and no second without its records.
    for (std::size_t i = 1; i < seconds.size(); ++i) {
        // The seconds collected from all files in order must never go back and never skip a
        // second.
        EXPECT_GE(seconds[i], seconds[i - 1]);
        EXPECT_LE(seconds[i] - seconds[i - 1], 1);
    }
    // Nothing is left under a temporary name.
    for (const auto& entry : fs::directory_iterator(folder.path))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

TEST(OnlineRecording, StopAtTheLimitKeepsCollecting) {
    Folder folder;
    SimulatedInstrument sim(kFastRecords);
    ASSERT_FALSE(sim.Device().empty());
    const fs::path base = folder.path / "one";
    // `--on-limit stop` ends the recording when the first file is full, while the collection
    // itself runs on to the end of its second.
    const CliRun run = RunCli({"online", "--seconds", "1", "--record", base.string(), "--split",
                               "2", "samples", "--on-limit", "stop", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(Count(run.err, "Recording stopped: the maximum file size was reached."), 1u)
        << run.err;
    // No second file is opened after the limit; the single file carries the base name plus `.hyq`.
    EXPECT_EQ(folder.Files(".hyq"), std::vector<fs::path>{fs::path(base.string() + ".hyq")});
    // The file closed at the limit holds exactly the two samples of the split.
    EXPECT_EQ(RecordSeconds(base.string() + ".hyq").size(), 2u);
    EXPECT_TRUE(Has(run.out, "Stopped; the instrument is in command mode.")) << run.out;
}

TEST(OnlineRecording, AppendContinuesTheFileAfterItsRecords) {
    Folder folder;
    SimulatedInstrument sim(kFastRecords);
    ASSERT_FALSE(sim.Device().empty());
    // The path that `--record .../long` writes to once the extension is added.
    const fs::path file = folder.path / "long.hyq";
    const std::vector<std::string> args = {
        "online",   "--seconds", "1",         "--record", (folder.path / "long").string(),
        "--append", "--port",    sim.Device()};
    // Both runs use the same arguments, so the second run appends to the file the first run made.
    ASSERT_EQ(RunCli(args).exitCode, kExitOk);
    const std::vector<std::uint8_t> first = ReadBytes(file);
    const std::size_t firstRecords = RecordSeconds(file).size();
    ASSERT_GT(firstRecords, 0u);
    const CliRun again = RunCli(args);
    ASSERT_EQ(again.exitCode, kExitOk) << again.err;
    const std::vector<std::uint8_t> both = ReadBytes(file);
    ASSERT_GT(both.size(), first.size());
    // The first run's bytes must be an unchanged prefix of the grown file.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), both.begin()));
    // One configuration head: the records of the second run follow those of the first.
    EXPECT_GT(RecordSeconds(file).size(), firstRecords);
}

TEST(OnlineRecording, WithRecorderStartsTheRecorderAndReportsTheStop) {
    SimulatedInstrument sim(kFastRecords);
    ASSERT_FALSE(sim.Device().empty());
    // Start With Recorder needs a name; "LIVE1" is later looked up in the instrument's file list.
    const CliRun run = RunCli({"online", "--seconds", "1", "--with-recorder", "--name", "LIVE1",
                               "--comment", "harbour test", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // The instrument clock is set before the deployment starts.
    EXPECT_TRUE(Has(run.out, "Instrument clock set to ")) << run.out;
    EXPECT_TRUE(Has(run.out, "Deployment stopped!\n\nComputer time: \t")) << run.out;
    // No "Invalid" text may appear, so the name and comment were accepted.
    EXPECT_FALSE(Has(run.out, "Invalid")) << run.out;
    EXPECT_TRUE(Has(run.out, "Stopped; the instrument is in command mode.")) << run.out;
    // A second command against the same simulator shows that the named recorder file exists on the
    // instrument.
    const CliRun files = RunCli({"files", "--port", sim.Device()});
    EXPECT_TRUE(Has(files.out, "LIVE1")) << files.out;
}

TEST(OnlineRecording, ListeningSendsNothingAndLeavesTheInstrumentMeasuring) {
    Folder folder;
    const fs::path log = folder.path / "sim.log";
    // The simulator starts already measuring and writes its communication log to `log`.
    SimulatedInstrument sim({"--measuring", "--log", log.string()});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"online", "--seconds", "1", "--listen", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, "Stopped listening; the instrument goes on measuring.")) << run.out;
    // An empty simulator log shows that listening sent the instrument nothing at all.
    EXPECT_EQ(ReadText(log), "");
}

TEST(OnlineRecording, CommunicationLogInTheUsersDataFolder) {
    Folder folder;
    // Points the user's data folder at the scratch folder so that the communication log is written
    // there; `setenv` returns 0 on success.
    ASSERT_EQ(::setenv("XDG_DATA_HOME", folder.path.c_str(), 1), 0);
    SimulatedInstrument sim(kFastRecords);
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"online", "--seconds", "1", "--comm-log", "--port", sim.Device()});
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // The log sits in a `Hydrel` folder under the data folder.
    const std::string log = ReadText(folder.path / "Hydrel" / "Comm.Log");
    // Each phase is logged as a line ending in CR LF.
    EXPECT_TRUE(Has(log, " - Connecting...\r\n")) << log;
    EXPECT_TRUE(Has(log, " - Collecting...\r\n")) << log;
    EXPECT_TRUE(Has(log, " - Stopping...\r\n")) << log;
    EXPECT_TRUE(Has(log, " - Disconnected\r\n")) << log;
}

// `name` becomes the name of each generated test.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class OnlineUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(OnlineUsage, IsRefusedBeforeConnecting) {
    // `/dev/null` is not a serial port, so a run that reached the port would fail with a different
    // exit code. A usage exit code therefore shows the options were refused before any connection.
    std::vector<std::string> args = {"online", "--port", "/dev/null"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, kExitUsage) << run.err;
}

// The cases include "SEVENCH", a name of seven characters, and "/tmp/", a path ending in a folder
// with no file name.
INSTANTIATE_TEST_SUITE_P(
    Options, OnlineUsage,
    ::testing::Values(
        UsageCase{"SplitWithoutRecord", {"--split", "5", "samples"}},
        UsageCase{"SplitUnitUnknown", {"--record", "r", "--split", "5", "days"}},
        UsageCase{"SplitOfNothing", {"--record", "r", "--split", "0", "s"}},
        UsageCase{"SplitAndAppend", {"--record", "r", "--split", "5s", "--append"}},
        UsageCase{"OnLimitWithoutSplit", {"--record", "r", "--on-limit", "stop"}},
        UsageCase{"OnLimitUnknown", {"--record", "r", "--split", "1", "h", "--on-limit", "wait"}},
        UsageCase{"AsciiWithoutBase", {"--ascii"}},
        UsageCase{"RecordAndBinaryDiffer", {"--record", "a", "--binary", "b"}},
        UsageCase{"RecordIntoNoFile", {"--record", "/tmp/"}},
        UsageCase{"RecorderWithoutName", {"--with-recorder"}},
        UsageCase{"NameTooLong", {"--with-recorder", "--name", "SEVENCH"}},
        UsageCase{"NameWithoutRecorder", {"--name", "A"}},
        UsageCase{"RecorderAndListen", {"--with-recorder", "--name", "A", "--listen"}},
        UsageCase{"AutoNameWithoutRecord", {"--auto-name"}}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace hydrel::cli::test
