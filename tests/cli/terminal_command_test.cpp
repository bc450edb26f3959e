// hydrel-cli terminal end to end against hydrel-sim on a pseudo-terminal, scripted from a pipe.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("hydrel_cli_terminal_" + std::to_string(::getpid()) + "_" + name);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs hydrel-cli terminal with `input` as its piped input; its output and errors together.
CliRun RunTerminal(std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), {HYDREL_CLI_PATH, "terminal"});
    ChildProcess cli;
    CliRun run;
    if (!cli.Start(args, &input, true)) return run;
    run.out = cli.ReadAll();
    run.exitCode = cli.Wait();
    return run;
}

TEST(TerminalCommand, ACommandLineGoesOutInUpperCaseAndTheAnswerIsShownAndLogged) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    const auto log = TempPath("answer.log");
    const CliRun run =
        RunTerminal({"--port", sim.Device(), "--log", log.string(), "--wait", "300"}, "id\n");
    EXPECT_EQ(run.exitCode, kExitOk) << run.out;
    // The identification, then the two acknowledge bytes shown as pilcrows.
    EXPECT_TRUE(Has(run.out, "HYQ 2417")) << run.out;
    EXPECT_TRUE(Has(run.out, "\xC2\xB6\xC2\xB6")) << run.out;
    const std::string logged = ReadFile(log);
    EXPECT_TRUE(Has(logged, "HYQ 2417")) << logged;
    EXPECT_TRUE(Has(logged, "\x06\x06")) << logged;
    std::filesystem::remove(log);
}

TEST(TerminalCommand, HexCommandsAndTheHexDump) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    // A line that is no hex is refused whole; then "ID" as hex bytes: 0x49 0x44.
    const CliRun run = RunTerminal({"--port", sim.Device(), "--hex", "--binary", "--wait", "300"},
                                   "zz 1g\n49 44\n");
    EXPECT_EQ(run.exitCode, kExitOk) << run.out;
    EXPECT_TRUE(Has(run.out, "\"zz 1g\"\nis not a line of hexadecimal bytes: nothing was sent."))
        << run.out;
    EXPECT_FALSE(Has(run.out, " 01 ")) << run.out;  // nothing of it reached the instrument
    // "HYQ 2417" in the dump: hex bytes first, the characters at column 52.
    EXPECT_TRUE(Has(run.out, " 48 59 51 20 32 34 31 37")) << run.out;
    EXPECT_TRUE(Has(run.out, "HYQ 2417")) << run.out;
}

TEST(TerminalCommand, ALostLineEndsTheSession) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    ChildProcess cli;
    const std::string input;
    ASSERT_TRUE(cli.Start({HYDREL_CLI_PATH, "terminal", "--port", sim.Device(), "--wait", "600000"},
                          &input, true));
    // The session runs: it has said where.
    EXPECT_TRUE(Has(cli.ReadLine(), "hydrel-cli terminal: on "));
    sim.Stop();
    const std::string out = cli.ReadAll();
    EXPECT_EQ(cli.Wait(), kExitFailure);
    EXPECT_TRUE(Has(out, "hydrel-cli terminal: the line was lost")) << out;
}

TEST(TerminalCommand, APortThatCannotBeOpenedIsReported) {
    const CliRun run = RunCli({"terminal", "--port", "/dev/hydrel-no-such-port"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(
        run.err,
        "hydrel-cli: Unable to open port.\nhydrel-cli: /dev/hydrel-no-such-port: there is no such "
        "port\n");
}

TEST(TerminalCommand, WrongUsageIsRefusedBeforeAnyPortIsOpened) {
    EXPECT_EQ(RunCli({"terminal", "--port", "/dev/null", "--wait", "x"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"terminal", "--port", "/dev/null", "--log"}).exitCode, kExitUsage);
    const CliRun help = RunCli({"terminal", "--help"});
    EXPECT_EQ(help.exitCode, kExitOk);
    EXPECT_TRUE(Has(help.out, "Ctrl+] ends the session")) << help.out;
}

TEST(TerminalCommand, AnExistingLogIsNotReplacedWithoutBeingAsked) {
    const auto log = TempPath("kept.log");
    std::ofstream(log, std::ios::binary) << "earlier session";
    // Nobody can answer the question here, so the answer is no, before any port is opened.
    const CliRun run = RunCli({"terminal", "--port", "/nonexistent/port", "--log", log.string()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, log.string() + " already exists.")) << run.err;
    EXPECT_TRUE(Has(run.err, "not replaced")) << run.err;
    EXPECT_EQ(ReadFile(log), "earlier session");
    EXPECT_EQ(RunCli({"terminal", "--append"}).exitCode, kExitUsage);
    std::filesystem::remove(log);
}

}  // namespace
}  // namespace hydrel::cli::test
