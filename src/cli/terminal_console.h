#pragma once
// The service terminal's display on a console: what the terminal engine shows, written to the
// standard output. On a terminal the changes appear at once, received text in green and sent
// text in blue, and an open line that is taken back (a backspace, a hex dump line being
// filled) is drawn again in place. Into a pipe or a file only whole lines are written, each
// in its final form; the last, open line follows when the session ends.

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>

#include "link/terminal.h"

namespace hydrel::cli {

class ConsoleDisplay final : public link::TerminalDisplay {
public:
    // `terminal`: `out` is a terminal that understands colours and in-place redrawing.
    ConsoleDisplay(std::ostream& out, bool terminal);

    void Show(const link::TerminalUpdate& update, link::TerminalColour colour) override;
    // Ends the open line; what follows starts afresh.
    void Clear() override;
    // Writes the open line (into a pipe or file) and ends it; at the end of the session.
    void Finish();

    // When bytes from the line were last shown (the start when none came yet).
    std::chrono::steady_clock::time_point LastReceived() const { return lastReceived_.load(); }

private:
    void Erase(std::size_t characters);
    void WriteWholeLines();

    std::ostream& out_;
    const bool terminal_;
    std::mutex mutex_;
    std::string line_;  // the open line: the text after the last line break shown
    std::atomic<std::chrono::steady_clock::time_point> lastReceived_;
};

}  // namespace hydrel::cli
