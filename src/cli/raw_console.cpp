#include "cli/raw_console.h"

#include <signal.h>
#include <unistd.h>

#include <array>

#include "cli/signal_ending.h"

namespace hydrel::cli {
namespace {

// The signals that end a session while the console is raw: from outside, and the program's
// own faults.
constexpr std::array kEndingSignals{SIGHUP,  SIGTERM, SIGQUIT, SIGINT,
                                    SIGABRT, SIGSEGV, SIGBUS,  SIGFPE};

// What the signal handler restores: written before the handlers are installed.
int savedFd = -1;
termios savedSettings{};
std::array<struct sigaction, kEndingSignals.size()> previousActions{};

void RestoreSettings() {
    if (savedFd >= 0) ::tcsetattr(savedFd, TCSANOW, &savedSettings);
}

extern "C" void OnEndingSignal(int signal) {
    // Only async-signal-safe calls here: restore the console, then die of the signal as usual.
    RestoreSettings();
    DieOfSignal(signal);
}

void InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
}

void RemoveHandlers() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
}

}  // namespace

RawConsole::RawConsole(int fd) : fd_(fd) {
    if (!::isatty(fd) || ::tcgetattr(fd, &savedSettings) != 0) return;
    raw_ = savedSettings;
    // Keys one by one, unechoed, with no signal keys, no flow-control keys, no CR mapping.
    raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw_.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    savedFd = fd;
    InstallHandlers();
    active_ = ::tcsetattr(fd, TCSANOW, &raw_) == 0;
    if (!active_) {
        RemoveHandlers();
        savedFd = -1;
    }
}

RawConsole::~RawConsole() {
    if (!active_) return;
    RestoreSettings();
    RemoveHandlers();
    savedFd = -1;
}

void RawConsole::Suspend() {
    if (active_) RestoreSettings();
}

void RawConsole::Resume() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &raw_);
}

}  // namespace hydrel::cli
