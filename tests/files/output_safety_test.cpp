// A conversion, repair, truncation or merge never replaces an input, never mixes outputs of
// two inputs or two runs under one name, and leaves nothing half-written when the disk fills.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "files/batch_conversion.h"
#include "files/batch_conversion_merge.h"
#include "files/conversion_outputs.h"
#include "files/ts_file.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ScratchFolder;

// Builds a simulated data file of the given record count and damage kinds.
Bytes DataFile(std::size_t records, std::vector<sim::Damage> damage = {}) {
    sim::DataFileOptions options;
    options.records = records;
    options.damage = std::move(damage);
    return sim::BuildDataFile(options);
}

TEST(OutputSafety, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    ScratchFolder folder;
    const Bytes data = DataFile(10);
    // The velocity table of "A.hyq.dat" would be named "A.hyq.dat".
    const std::string input = folder.Write("A.hyq.dat", data);
    BatchOptions options;
    const auto results = ConvertBatch({input}, options);
    ASSERT_EQ(results.size(), 1u);
    // The run fails with a message naming the input, leaves its bytes as they were and writes
    // nothing else into the folder.
    EXPECT_FALSE(results[0].ok);
    EXPECT_NE(results[0].message.find(input + "\rThis output would replace an input"),
              std::string::npos)
        << results[0].message;
    EXPECT_EQ(ScratchFolder::Read(input), data);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"A.hyq.dat"}));
}

TEST(OutputSafety, InputsWhoseOutputsWouldMeetAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* first;
        const char* second;
        bool burstFiles;
        bool clash;
    };
    // Expected clashes: D.hyq from two folders sent to one output folder, D with D_ENU, and D with
    // D001 when burst files are on; D with D001 without burst files and DEP1 with DEP11 with burst
    // files are accepted.
    for (const Case c :
         {Case{"b/D.hyq", "a/D.hyq", false, true}, Case{"a/D.hyq", "a/D_ENU.hyq", false, true},
          Case{"a/D.hyq", "a/D001.hyq", true, true}, Case{"a/D.hyq", "a/D001.hyq", false, false},
          Case{"a/DEP1.hyq", "a/DEP11.hyq", true, false}}) {
        ScratchFolder folder;
        fs::create_directories(folder.Folder() / "a");
        fs::create_directories(folder.Folder() / "b");
        fs::create_directories(folder.Folder() / "out");
        const std::vector<std::string> inputs{folder.Write(c.first, DataFile(5)),
                                              folder.Write(c.second, DataFile(6))};
        BatchOptions options;
        options.naming.folder = folder.Path("out");
        options.request.burstFiles = c.burstFiles;
        options.jobs = 2;
        std::string message;
        // ValidateBatch and ConvertBatch agree: on a clash both inputs fail and the output folder
        // stays empty, so the check runs before either job writes, even with two jobs.
        EXPECT_EQ(ValidateBatch(inputs, options, &message), !c.clash) << c.first << c.second;
        const auto results = ConvertBatch(inputs, options);
        EXPECT_EQ(results[0].ok, !c.clash) << results[0].message;
        EXPECT_EQ(results[1].ok, !c.clash) << results[1].message;
        EXPECT_EQ(fs::is_empty(folder.Folder() / "out"), c.clash) << c.first << c.second;
    }
}

TEST(OutputSafety, ARunReplacesTheWholeSetOfAnEarlierRunUnderItsBase) {
    ScratchFolder folder;
    const std::string input = folder.Write("demo.hyq", DataFile(20));
    BatchOptions options;
    ASSERT_TRUE(ConvertBatch({input}, options)[0].ok);
    ASSERT_TRUE(fs::exists(folder.Path("demo.hdr")));
    // A span after the last record converts nothing and leaves the earlier set as it was.
    options.request.spanStart = {46000.0, true};
    options.request.spanEnd = {47000.0, true};
    const BatchResult empty = ConvertBatch({input}, options)[0];
    // The failing run leaves the four files of the first run in place.
    EXPECT_FALSE(empty.ok);
    EXPECT_NE(empty.message.find("No data record in the time span"), std::string::npos);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"demo.dat", "demo.hdr", "demo.hyq", "demo.ssl"}));
    // A run with fewer outputs removes those it did not write.
    options.request.spanStart = {};
    options.request.spanEnd = {};
    // Only the velocity table is asked for, so the header and the .ssl file of the first run are
    // removed and demo.dat remains beside the input.
    options.request.selection = output_selection::kVelocity;
    ASSERT_TRUE(ConvertBatch({input}, options)[0].ok);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"demo.dat", "demo.hyq"}));
}

// Runs `work` in a child process whose files may not grow beyond `limit` bytes (as on a full
// disk); true when it reported failure.
bool FailsWithSmallFiles(const std::function<bool()>& work, rlim_t limit) {
    // The child ignores SIGXFSZ so a write past the limit fails with an error the code must handle
    // instead of ending the process; soft and hard limits are both set, and _exit skips the
    // parent's exit handlers in the child.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a normal exit with code 1, meaning work returned false, counts; a crash or a success
    // gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(OutputSafety, AFullDiskLeavesNoFileUnderAnyName) {
    ScratchFolder folder;
    // The time jump gives the truncation a point to cut at.
    const Bytes data = DataFile(400, {sim::Damage::TimeJump});
    const std::string input = folder.Write("big.hyq", data);
    // Two 6000-byte card files, larger than the 4096-byte limit below, for the merge to read.
    std::ofstream(folder.Path("c_000001.nrc"), std::ios::binary) << std::string(6000, 'c');
    std::ofstream(folder.Path("d_000001.nrd"), std::ios::binary) << std::string(6000, 'd');
    // Names before any command; each failed command must leave exactly these.
    const std::vector<std::string> before = folder.Names();
    const std::vector<std::pair<const char*, std::function<bool()>>> commands{
        {"convert", [&] { return ConvertBatch({input}, BatchOptions{})[0].ok; }},
        {"truncate",
         [&] {
             CTsFile file;
             // An open failure returns true, so it cannot pass for a failure caused by the full
             // disk.
             if (!file.Open(input, true, false)) return true;
             file.BeginReading({}, {});
             FileRecord record;
             while (file.NextRecord(record) && file.TruncateAt() == 0) file.CheckRecordTime(record);
             std::string copy;
             return file.Truncate(copy);
         }},
        {"merge",
         [&] {
             std::string message;
             // An empty result means the merge failed.
             return !MergeCardFiles(folder.Path("c_000001.nrc"), "", &message).empty();
         }},
    };
    for (const auto& [name, work] : commands) {
        EXPECT_TRUE(FailsWithSmallFiles(work, 4096)) << name;
        EXPECT_EQ(folder.Names(), before) << name;
    }
    // After all three commands the input is byte for byte as written.
    EXPECT_EQ(ScratchFolder::Read(input), data);
}

}  // namespace
}  // namespace hydrel
