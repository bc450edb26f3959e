// hydrel-cli online end to end against hydrel-sim on a pseudo-terminal.

#include <gtest/gtest.h>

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
