#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace hydrel::cli {
namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunCli(std::vector<std::string> args) {
    std::ostringstream out, err;
    Streams io{out, err};
    const int code = Run(args, io);
    return {code, out.str(), err.str()};
}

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
