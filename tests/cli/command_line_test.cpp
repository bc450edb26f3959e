// The rules every command's options follow: the equals form, "--" before arguments that look
// like options, the instrument options before the command's name, and exit status 2 with a
// named cause for every usage error, whatever the command.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_in_process.h"
#include "cli/command.h"

namespace hydrel::cli {
namespace {

namespace fs = std::filesystem;

// One wrong command line and a piece of the message stderr must contain for it.
struct UsageRule {
    std::vector<std::string> args;
    std::string message;  // a part of what stderr says
};

// The command line as the test's name shows it.
void PrintTo(const UsageRule& rule, std::ostream* out) {
    // Comparing addresses rather than text puts a space before every argument but the first, even
    // when two arguments are equal.
    for (const std::string& arg : rule.args) *out << (&arg == &rule.args.front() ? "" : " ") << arg;
}

class UsageErrors : public ::testing::TestWithParam<UsageRule> {};

// Each case must exit with the usage status, name its cause on stderr and print nothing at all on
// stdout.
TEST_P(UsageErrors, ExitTwoAndNameTheCause) {
    const Outcome run = RunCli(GetParam().args);
    EXPECT_EQ(run.code, kExitUsage) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// The cases cover unknown options, values missing at the end of the line, bad values given with
// "=", names holding a slash, missing files or indexes, and instrument options placed before the
// command.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, UsageErrors,
    ::testing::Values(
        // Unknown options.
        UsageRule{{"convert", "--frobnicate", "a.hyq"}, "unexpected argument '--frobnicate'"},
        UsageRule{{"info", "--frobnicate", "a.hyq"}, "unexpected argument '--frobnicate'"},
        UsageRule{{"plot", "--frobnicate", "a.hyq"}, "unexpected argument '--frobnicate'"},
        UsageRule{{"repair", "-x", "a.hyq"}, "unexpected argument '-x'"},
        UsageRule{{"merge", "--frobnicate", "o", "a"}, "unexpected argument '--frobnicate'"},
        UsageRule{{"plan", "show", "a.dep", "--frobnicate"}, "unexpected argument"},
        UsageRule{{"ports", "extra"}, "unexpected argument 'extra'"},
        UsageRule{{"version", "--frobnicate"}, "unexpected argument '--frobnicate'"},
        UsageRule{{"status", "--port", "/dev/null", "--frobnicate"}, "unexpected argument"},
        UsageRule{{"deploy", "a.dep", "--name", "X", "--port", "/dev/null", "--frob"},
                  "unexpected argument '--frob'"},
        // Missing values, in both forms.
        UsageRule{{"convert", "a.hyq", "--select"}, "--select needs a value"},
        UsageRule{{"plot", "a.hyq", "-o"}, "--output needs a value"},
        UsageRule{{"download", "1", "--port", "/dev/null", "-o"}, "-o needs a value"},
        UsageRule{{"clock", "--port", "/dev/null", "--set"}, "--set needs a value"},
        UsageRule{{"terminal", "--port", "/dev/null", "--log"}, "--log needs a value"},
        // Invalid values, given with "=".
        UsageRule{{"convert", "--select=", "a.hyq"}, "--select"},
        UsageRule{{"convert", "--select=bogus", "a.hyq"}, "unknown output 'bogus'"},
        UsageRule{{"convert", "--jobs=0", "a.hyq"}, "--jobs 0: needs a whole number"},
        UsageRule{{"convert", "--coordinates=north", "a.hyq"}, "needs enu, xyz or beam"},
        UsageRule{{"status", "--port=/dev/null", "--baud=14400"},
                  "--baud 14400: not a line speed of the instrument"},
        UsageRule{{"dump", "--port=/dev/null", "-o", "x", "--amount=0"},
                  "--amount 0: needs kilobytes"},
        UsageRule{{"online", "--port=/dev/null", "--seconds=-3"}, "--seconds"},
        UsageRule{{"terminal", "--port=/dev/null", "--wait=x"}, "--wait x:"},
        // Names that would leave the output folder.
        UsageRule{{"convert", "--prefix", "a/b", "a.hyq"}, "/"},
        UsageRule{{"convert", "--postfix=/x", "a.hyq"}, "/"},
        // Missing arguments.
        UsageRule{{"convert"}, "no data file given"}, UsageRule{{"info"}, "no data file given"},
        UsageRule{{"truncate"}, "give one data file"},
        UsageRule{{"download", "--port", "/dev/null"}, "INDEX is needed"},
        // Instrument options before the command are checked like after it.
        UsageRule{{"--baud", "14400", "status"}, "14400"},
        UsageRule{{"--port", "/dev/null", "convert", "a.hyq"}, "unexpected argument '--port'"}));

class CommandLineTest : public ::testing::Test {
protected:
    // The folder is named after the running test so cases do not share files, and removed before
    // creation so leftovers from an earlier run cannot change the result.
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("hydrel_command_line_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // A path inside this test's own folder.
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(CommandLineTest, EqualsFormIsTheSameAsTheSpacedForm) {
    // The plan file must be made first, since both show runs below read it.
    const Outcome spaced = RunCli({"plan", "new", Path("a.dep"), "measurement-interval=900"});
    ASSERT_EQ(spaced.code, kExitOk) << spaced.err;
    const Outcome shownSpaced = RunCli({"plan", "show", Path("a.dep"), "--json"});
    // "--json=true" placed before the file must give the same output as "--json" placed after it.
    const Outcome shownEquals = RunCli({"plan", "show", "--json=true", Path("a.dep")});
    EXPECT_EQ(shownSpaced.code, kExitOk);
    EXPECT_EQ(shownSpaced.out, shownEquals.out);
}

TEST_F(CommandLineTest, DoubleDashEndsTheOptions) {
    // A name that begins with a dash is a file after "--", not an option.
    const std::string name = "-no-such-file.hyq";
    // After "--" the dash-led name is a file: opening it fails with the failure status and names
    // it, not a usage error.
    const Outcome run = RunCli({"info", "--", name});
    EXPECT_EQ(run.code, kExitFailure) << run.err;
    EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
    // Without "--" the same name is read as an unknown option.
    const Outcome refused = RunCli({"info", name});
    EXPECT_EQ(refused.code, kExitUsage) << refused.err;
}

TEST_F(CommandLineTest, InstrumentOptionsBeforeTheCommandReachIt) {
    // The port before the command is the one the command opens.
    const Outcome run = RunCli({"--port", Path("no-such-port"), "--timeout=2", "status"});
    EXPECT_EQ(run.code, kExitFailure) << run.err;
    EXPECT_NE(run.err.find("Unable to open port."), std::string::npos) << run.err;
    // With no port at all, the command is refused as a usage error.
    const Outcome missing = RunCli({"--timeout", "2", "status"});
    EXPECT_EQ(missing.code, kExitUsage);
}

TEST_F(CommandLineTest, HelpAnywhereAmongTheOptionsPrintsTheCommandsHelp) {
    for (const Command& command : Commands()) {
        const std::string name(command.name);
        const Outcome run = RunCli({name, "--help"});
        EXPECT_EQ(run.code, kExitOk) << name << run.err;
        // rfind with position 0 only matches at the start, so the help must begin with the usage
        // line for that command's name.
        EXPECT_EQ(run.out.rfind("Usage: hydrel-cli " + name, 0), 0u) << name << '\n' << run.out;
        EXPECT_NE(run.out.find("Exit status"), std::string::npos) << name;
    }
    // Help is honoured even after a file argument.
    EXPECT_EQ(RunCli({"convert", "a.hyq", "-h"}).code, kExitOk);
    // Help without any command also exits with success.
    EXPECT_EQ(RunCli({"--help"}).code, kExitOk);
}

}  // namespace
}  // namespace hydrel::cli
