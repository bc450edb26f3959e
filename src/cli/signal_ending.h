#pragma once
// The program's last act when a signal ends it: the one place where whatever must not outlive
// the process is undone, called both from signal handlers and after an orderly stop.

namespace hydrel::cli {

// Undoes what must not outlive the program (unfinished output files) before a signal ends it.
// Called from inside signal handlers too: only async-signal-safe work belongs here.
void CleanUpBeforeSignalDeath() noexcept;

// Cleans up, then ends the program by `signal` with its default action, so that whoever started
// it sees it end by that signal. Async-signal-safe.
[[noreturn]] void DieOfSignal(int signal) noexcept;

}  // namespace hydrel::cli
