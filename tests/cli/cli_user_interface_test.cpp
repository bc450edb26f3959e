// The terminal side of the boundary to people: progress without a terminal on stderr (status
// lines, and the share done every few seconds so that a log of long work shows it moving), and
// the answers to the question that follows a Cancel (Ctrl+C): from the terminal when one can
// answer, from --yes, and from the press itself when nobody can be asked.

#include "cli/cli_user_interface.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>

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

constexpr std::string_view kQuestion = "Are you sure you want to Cancel?";

struct ConfirmCase {
    const char* name;
    const char* typed;  // what the terminal answers; null: no terminal
    bool yes;           // --yes
    bool cancels;
    const char* shown;  // the end of what is printed after the question
};

class CancelQuestion : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(CancelQuestion, IsAnsweredByWhoeverCan) {
    const ConfirmCase& c = GetParam();
    std::ostringstream err;
    std::istringstream terminal(c.typed ? c.typed : "");
    CliUserInterface ui(err, c.typed ? &terminal : nullptr, c.yes, false);
    EXPECT_EQ(ui.ConfirmCancel(kQuestion), c.cancels);
    EXPECT_EQ(err.str(),
              "hydrel-cli: Are you sure you want to Cancel? [y/N] " + std::string(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Answers, CancelQuestion,
                         ::testing::Values(ConfirmCase{"NobodyToAsk", nullptr, false, true,
                                                       "yes (Ctrl+C, nobody to ask)\n"},
                                           ConfirmCase{"Yes", nullptr, true, true, "yes (--yes)\n"},
                                           ConfirmCase{"TerminalSaysYes", "y\n", false, true, ""},
                                           ConfirmCase{"TerminalSaysNo", "n\n", false, false, ""}),
                         [](const ::testing::TestParamInfo<ConfirmCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace hydrel::cli
