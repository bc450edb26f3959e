/*
 * Checks RunCli's top-level dispatch. `--help` exits with kExitOk and its output contains the name
 * of each entry of Commands(). An unknown command name and an empty argument list both exit with
 * kExitUsage, and the unknown name is quoted on stderr.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_in_process.h"
#include "cli/command.h"

namespace hydrel::cli {
namespace {

TEST(Cli, HelpListsEveryCommand) {
    const Outcome result = RunCli({"--help"});
    EXPECT_EQ(result.code, kExitOk);
    for (const Command& command : Commands()) {
        EXPECT_NE(result.out.find(std::string(command.name)), std::string::npos) << command.name;
    }
}

TEST(Cli, UnknownCommandIsAUsageError) {
    const Outcome result = RunCli({"frobnicate"});
    EXPECT_EQ(result.code, kExitUsage);
    EXPECT_NE(result.err.find("unknown command 'frobnicate'"), std::string::npos);
}

TEST(Cli, NoArgumentsIsAUsageError) { EXPECT_EQ(RunCli({}).code, kExitUsage); }

}  // namespace
}  // namespace hydrel::cli
