// hydrel-cli online end to end against hydrel-sim on a pseudo-terminal.

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

TEST(OnlineCommand, StartsAndLeavesTheInstrumentInCommandMode) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"online", "--seconds", "1", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_NE(run.out.find("Stopped; the instrument is in command mode."), std::string::npos);
    // The instrument answers the next command sequence at once.
    const CliRun files = RunCli({"files", "--port", sim.Device()});
    EXPECT_EQ(files.exitCode, kExitOk) << files.err;
}

TEST(OnlineCommand, ALostLineIsReportedAndEndsTheRun) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    // The instrument goes away while it measures (its line hangs up).
    std::thread unplug([&sim] {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        sim.Stop();
    });
    const CliRun run = RunCli({"online", "--seconds", "600", "--port", sim.Device()});
    unplug.join();
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_NE(run.err.find("hydrel-cli online: the instrument's line was lost"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Stopped"), std::string::npos) << run.out;
}

// A request to end from outside stops the measurement like Ctrl+C; SIGTERM and SIGHUP then end
// the program by that signal, Ctrl+C with the run's own status.
struct EndingCase {
    const char* name;
    int signal;
    int end;  // exit status, or 128 + the signal
};

class OnlineEndedBySignal : public ::testing::TestWithParam<EndingCase> {};

TEST_P(OnlineEndedBySignal, LeavesTheInstrumentInCommandMode) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    ChildProcess cli;
    const std::string noInput;
    ASSERT_TRUE(cli.Start({HYDREL_CLI_PATH, "online", "--port", sim.Device()}, &noInput, true));
    std::string seen;
    ASSERT_TRUE(cli.ReadUntil("  id 0x", seen)) << seen;  // measuring: a record came
    cli.Signal(GetParam().signal);
    seen += cli.ReadAll();
    EXPECT_EQ(cli.WaitEnd(), GetParam().end) << seen;
    EXPECT_NE(seen.find("Stopped; the instrument is in command mode."), std::string::npos) << seen;
    // Measuring, the instrument would need a question answered first; status finds it ready.
    const CliRun status = RunCli({"status", "--port", sim.Device()});
    EXPECT_EQ(status.exitCode, kExitOk) << status.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, OnlineEndedBySignal,
                         ::testing::Values(EndingCase{"Interrupt", SIGINT, kExitOk},
                                           EndingCase{"Terminate", SIGTERM, 128 + SIGTERM},
                                           EndingCase{"HangUp", SIGHUP, 128 + SIGHUP}),
                         [](const ::testing::TestParamInfo<EndingCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(OnlineCommand, WrongUsageIsRefusedBeforeConnecting) {
    EXPECT_EQ(RunCli({"online", "--seconds", "0", "--port", "/dev/null"}).exitCode, kExitUsage);
    // A duration beyond any clock's range is a usage error, not an instant stop.
    EXPECT_EQ(RunCli({"online", "--seconds", "10000000000", "--port", "/dev/null"}).exitCode,
              kExitUsage);
    EXPECT_EQ(RunCli({"online", "--binary", "a", "--ascii", "b"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"online", "--help"}).exitCode, kExitOk);
}

}  // namespace
}  // namespace hydrel::cli::test
