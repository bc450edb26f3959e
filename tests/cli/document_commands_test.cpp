// hydrel-cli deploy, stop, connect and head-config end to end against hydrel-sim on a
// pseudo-terminal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder with a plan file made by hydrel-cli plan.
class PlanFolder {
public:
    // The folder name holds the process id and the test's name, so neither concurrent test
    // processes nor different tests share files. Anything left from an earlier run under the same
    // name is removed first. The plan is made by the CLI itself, and a failure there is recorded
    // without stopping the constructor.
    PlanFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("hydrel_cli_doc_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
        plan_ = path_ / "mooring.dep";
        const CliRun made = RunCli({"plan", "new", plan_.string()});
        EXPECT_EQ(made.exitCode, kExitOk) << made.err;
    }
    ~PlanFolder() {
        // Removal errors go into the error code instead of being thrown, so the destructor never
        // throws when the folder cannot be removed.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }
    std::string Plan() const { return plan_.string(); }
    // The simulator's log sits in the same folder, so it is removed with it.
    std::string Log() const { return (path_ / "sim.log").string(); }

private:
    fs::path path_;
    fs::path plan_;
};

// The deploy log takes the plan's stem, so mooring.dep gives mooring.log. The log is written with
// CRLF line ends, while the same summary on stdout uses plain newlines.
TEST(DeployCommand, StartsTheInstrumentAndWritesTheLogBesideThePlan) {
    PlanFolder folder;
    SimulatedInstrument sim({"--recorder-size", "64", "--log", folder.Log()});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"deploy", folder.Plan(), "--name", "DEP01", "--comment",
                               "north mooring", "--now", "--port", sim.Device(), "--yes"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err << run.out;
    EXPECT_TRUE(Has(run.out, "Instrument clock set to ")) << run.out;
    EXPECT_TRUE(Has(run.out, "Deployment   : DEP01\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Successful deployment!\n\nData recording will start immediately."))
        << run.out;
    const std::string log = Read(folder.Path() / "mooring.log");
    EXPECT_TRUE(Has(log, "Deployment   : DEP01\r\n")) << log;
    EXPECT_TRUE(Has(log, "north mooring\r\n")) << log;
    // The simulator is stopped before its log is read. Its log must then contain SD, which the
    // no-answer test below expects to be absent.
    sim.Stop();
    EXPECT_TRUE(Has(Read(folder.Log()), "SD")) << Read(folder.Log());
}

TEST(DeployCommand, WithoutAnswersNothingStarts) {
    PlanFolder folder;
    SimulatedInstrument sim({"--recorder-size", "64", "--log", folder.Log()});
    ASSERT_FALSE(sim.Device().empty());
    // Without --yes the command still prints the summary, then fails. It writes no deploy log, and
    // the simulator's log must not contain SD.
    const CliRun run = RunCli(
        {"deploy", folder.Plan(), "--name", "DEP02", "--port", sim.Device(), "--clock", "keep"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "--yes answers yes")) << run.err;
    EXPECT_TRUE(Has(run.out, "Deployment   : DEP02")) << run.out;  // the summary was shown
    EXPECT_FALSE(fs::exists(folder.Path() / "mooring.log"));
    sim.Stop();
    EXPECT_FALSE(Has(Read(folder.Log()), "SD")) << Read(folder.Log());
}

// The port is /dev/null, so the name must be checked before any connection is attempted.
TEST(DeployCommand, RefusesAnInvalidNameBeforeConnecting) {
    PlanFolder folder;
    const CliRun run =
        RunCli({"deploy", folder.Plan(), "--name", "A:1", "--port", "/dev/null", "--yes"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "Please enter a valid deployment name.")) << run.err;
}

TEST(DeployCommand, RefusesAPlanThatCannotBeRead) {
    PlanFolder folder;
    // The temporary ofstream is closed at the end of this statement, before the CLI reads the
    // file.
    std::ofstream(folder.Path() / "bad.dep") << "not a plan";
    const CliRun run = RunCli({"deploy", (folder.Path() / "bad.dep").string(), "--name", "X",
                               "--port", "/dev/null", "--yes"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "Invalid configuration file!")) << run.err;
    EXPECT_TRUE(Has(run.err, "the plan was not read")) << run.err;
}

// Each case lacks or contradicts a needed argument. The cases include a day that February does not
// have, --now together with --start, and a --clock value that is not pc, keep or a time. Every
// case must end with the usage exit code.
TEST(DeployCommand, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"deploy", "x.dep", "--port", "/dev/null"}, "--name is needed"},
        {{"deploy", "--name", "A", "--port", "/dev/null"}, "a plan file (.dep) is needed"},
        {{"deploy", "x.dep", "--name", "A", "--start", "2024-02-30 10:00", "--port", "/dev/null"},
         "not a time"},
        {{"deploy", "x.dep", "--name", "A", "--now", "--start", "2024-02-03 10:00", "--port",
          "/dev/null"},
         "exclude each other"},
        {{"deploy", "x.dep", "--name", "A", "--clock", "soon", "--port", "/dev/null"},
         "not pc, keep or a time"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, kExitUsage) << run.err;
        EXPECT_TRUE(Has(run.err, c.error)) << run.err;
    }
}

TEST(StopCommand, StopsAMeasuringInstrument) {
    SimulatedInstrument sim({"--measuring"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"stop", "--port", sim.Device(), "--yes"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, "Deployment stopped!\n\nComputer time: \t")) << run.out;
    EXPECT_TRUE(Has(run.out, "\nInstrument time: \t")) << run.out;
    EXPECT_TRUE(Has(run.out, " seconds")) << run.out;
}

TEST(StopCommand, WithoutAnAnswerItGoesOnMeasuring) {
    SimulatedInstrument sim({"--measuring"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"stop", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "Are you sure you want to stop?")) << run.err;
    EXPECT_TRUE(Has(run.err, "not stopped")) << run.err;
}

TEST(ConnectCommand, ShowsConnectedAndTheBanner) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"connect", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // The output must begin with the Connected line.
    EXPECT_EQ(run.out.rfind("Connected!\n", 0), 0u) << run.out;
    // It must also be longer than that line plus a blank one, so something follows it.
    EXPECT_GT(run.out.size(), std::string("Connected!\n\n").size()) << run.out;
}

TEST(HeadConfigCommand, TheEraseWarningMustBeAnswered) {
    PlanFolder folder;
    SimulatedInstrument sim({"--log", folder.Log()});
    ASSERT_FALSE(sim.Device().empty());
    const fs::path head = folder.Path() / "head.bin";
    // The head file holds zero bytes only. Because the erase warning is never answered, the
    // simulator's log must stay empty afterwards.
    std::ofstream(head, std::ios::binary) << std::string(224, '\0');
    const CliRun run = RunCli({"head-config", head.string(), "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "will be erased when loading new head configuration")) << run.err;
    sim.Stop();
    EXPECT_EQ(Read(folder.Log()), "");  // nothing was sent
}

TEST(HeadConfigCommand, NeedsOneFile) {
    // head-config given no file is a usage error, even with a port present.
    const CliRun run = RunCli({"head-config", "--port", "/dev/null"});
    EXPECT_EQ(run.exitCode, kExitUsage);
}

}  // namespace
}  // namespace hydrel::cli::test
