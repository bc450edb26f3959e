// hydrel-cli terminal on a console: the built program on a pseudo-terminal of its own as the
// person's console, hydrel-sim on another as the instrument. The console is raw while the
// session runs and has its own settings back afterwards, however the session ends.

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

constexpr int kWaitMs = 10000;

// Reads from the console until `part` appears or the time is up; all that was read.
std::string ReadUntil(int console, const std::string& part) {
    std::string seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (seen.find(part) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{console, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(console, buffer, sizeof buffer);
        if (got <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return seen;
}

bool Cooked(int console) {
    termios settings{};
    return ::tcgetattr(console, &settings) == 0 && (settings.c_lflag & ICANON) != 0 &&
           (settings.c_lflag & ECHO) != 0;
}

enum class Ending { kExitKey, kTerminated };

class TerminalOnAConsole : public ::testing::TestWithParam<Ending> {};

TEST_P(TerminalOnAConsole, KeysGoOutRawAndTheConsoleSettingsComeBack) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    int console = -1;
    const pid_t pid = ::forkpty(&console, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(HYDREL_CLI_PATH, "hydrel-cli", "terminal", "--port", sim.Device().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_NE(ReadUntil(console, "Ctrl+] ends the session").find("Ctrl+]"), std::string::npos);
    EXPECT_FALSE(Cooked(console));
    // Typed keys go out one by one as typed; the answer comes back.
    ASSERT_EQ(::write(console, "ID", 2), 2);
    EXPECT_NE(ReadUntil(console, "HYQ 2417").find("HYQ 2417"), std::string::npos);
    if (GetParam() == Ending::kExitKey)
        ASSERT_EQ(::write(console, "\x1d", 1), 1);
    else
        ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (GetParam() == Ending::kExitKey)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitOk);
    else
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(Cooked(console));
    ::close(console);
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminalOnAConsole,
                         ::testing::Values(Ending::kExitKey, Ending::kTerminated));

}  // namespace
}  // namespace hydrel::cli::test
