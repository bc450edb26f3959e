#pragma once
// The temporary files this process is writing, kept where a signal handler can find them: a
// program ended by Ctrl+C or SIGTERM removes them before it dies, so no half-written file is
// left behind under any name.
//
// Registering and unregistering may happen on any thread. RemoveRegisteredTemporaries uses
// only atomic operations and unlink(), so every signal handler of the program may call it
// before it ends the process by the signal.

#include <string_view>

namespace hydrel::platform {

// A registered path; kNoTemporaryTicket when none.
using TemporaryTicket = void*;
inline constexpr TemporaryTicket kNoTemporaryTicket = nullptr;

// Notes `path` (an absolute path, or one relative to a working folder that does not change) as
// a file to remove when the process is ended by a signal.
TemporaryTicket RegisterTemporary(std::string_view path);
// The file is no longer temporary (renamed or removed by its owner).
void UnregisterTemporary(TemporaryTicket ticket);

// Removes every registered file. Async-signal-safe.
void RemoveRegisteredTemporaries() noexcept;

// Makes SIGINT, SIGTERM and SIGHUP remove the registered files and then end the process by the
// same signal, as they would have. A signal the program was started with ignored (nohup) stays
// ignored. Handlers installed later take over; they call RemoveRegisteredTemporaries themselves.
void RemoveTemporariesOnTerminationSignals();

}  // namespace hydrel::platform
