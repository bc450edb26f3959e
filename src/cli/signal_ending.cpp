#include "cli/signal_ending.h"

#include <signal.h>
#include <unistd.h>

#include "platform/temporary_registry.h"

namespace hydrel::cli {

void CleanUpBeforeSignalDeath() noexcept {
    // Outputs still under their temporary names are unfinished: none may stay behind.
    platform::RemoveRegisteredTemporaries();
}

void DieOfSignal(int signal) noexcept {
    CleanUpBeforeSignalDeath();
    ::signal(signal, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signal);
    // A signal whose default action does not end the program (none of ours): end all the same.
    ::_exit(128 + signal);
}

}  // namespace hydrel::cli
