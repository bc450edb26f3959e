// The terminal's answers to the question that follows a Cancel (Ctrl+C): from the terminal
// when one can answer, from --yes, and from the press itself when nobody can be asked.

#include "cli/cli_user_interface.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hydrel::cli::test {
namespace {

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
}  // namespace hydrel::cli::test
