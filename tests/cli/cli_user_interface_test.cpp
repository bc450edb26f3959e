// Progress without a terminal on stderr: status lines, and the share done every few seconds so
// that a log of long work shows it moving.

#include "cli/cli_user_interface.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hydrel::cli {
namespace {

using Clock = CliUserInterface::Clock;

TEST(CliProgress, WithoutATerminalAProgressLineComesEveryFewSeconds) {
    std::ostringstream err;
    CliUserInterface ui(err, nullptr, false, false);
    Clock::time_point now{};
    ui.SetClock([&now] { return now; });
    ui.ShowProgress("Downloading DEP001.HYQ");
    ui.SetProgressRange(0, 200);
    for (int second = 1; second <= 12; ++second) {
        now += std::chrono::seconds(1);
        ui.SetProgressPosition(second * 10);
    }
    ui.CloseProgress();
    EXPECT_EQ(err.str(),
              "hydrel-cli: Downloading DEP001.HYQ\n"
              "hydrel-cli: Downloading DEP001.HYQ: 25%\n"
              "hydrel-cli: Downloading DEP001.HYQ: 50%\n");
}

TEST(CliProgress, OnATerminalTheBarIsDrawnInPlace) {
    std::ostringstream err;
    CliUserInterface ui(err, nullptr, false, true);
    ui.ShowProgress("Reading");
    ui.SetProgressRange(0, 10);
    ui.SetProgressPosition(5);
    ui.CloseProgress();
    EXPECT_NE(err.str().find("\r[###############...............] 50% Reading"), std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("Reading: 50%"), std::string::npos);
}

}  // namespace
}  // namespace hydrel::cli
