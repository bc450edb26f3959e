#pragma once
// The boundary to people on a terminal: messages and questions on stderr, questions answered
// by --yes or from the terminal (or "no" when nobody can answer), a progress bar on stderr
// when it is a terminal (status lines otherwise, with the share done every few seconds, so
// that a log shows long work moving), and Ctrl+C as the Cancel button.

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "link/user_interface.h"

namespace hydrel::cli {

class CliUserInterface final : public link::UserInterface {
public:
    // `in` (may be null) is where answers are read when `yes` is not set; `terminal` draws a
    // progress bar in place instead of writing status lines.
    CliUserInterface(std::ostream& err, std::istream* in, bool yes, bool terminal);

    link::MessageAnswer MessageBox(std::string_view text, link::MessageButtons buttons) override;
    // The text of the last message printed, so that a caller does not print it again.
    const std::string& LastMessage() const { return lastMessage_; }
    void ShowProgress(std::string_view text) override;
    bool ProgressShown() const override { return shown_; }
    void SetProgressText(std::string_view text) override;
    void SetProgressRange(int lower, int upper) override;
    void SetProgressStep(int step) override { step_ = step; }
    void SetProgressPosition(int position) override;
    int ProgressPosition() const override { return position_; }
    void StepProgress() override;
    void FillProgress() override;
    // True once after Ctrl+C, SIGTERM or SIGHUP (while an InterruptAsCancel is in force).
    bool CancelPressed() override;
    // Asks on the terminal; without one, and for SIGTERM or SIGHUP, the signal is the answer.
    bool ConfirmCancel(std::string_view question) override;
    void WaitForOk() override {}
    void CloseProgress() override;
    void SetWaitCursor(bool) override {}
    void SetStatusPane(int, std::string_view) override {}

    using Clock = std::chrono::steady_clock;
    // Where the time between progress lines comes from (tests set it).
    void SetClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }
    // Without a terminal: at most one progress line per this interval.
    static constexpr std::chrono::seconds kProgressLineInterval{5};

private:
    void Draw();
    void PrintProgressLine();
    void EndBarLine();
    int Percent() const;

    std::ostream& err_;
    std::istream* in_;
    bool yes_;
    bool terminal_;
    bool shown_ = false;
    bool barDrawn_ = false;
    std::string text_;
    std::string lastMessage_;
    int lower_ = 0;
    int upper_ = 100;
    int step_ = 1;
    int position_ = 0;
    std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
    Clock::time_point lastLine_{};  // when the last status or progress line was written
};

// While alive, Ctrl+C, SIGTERM and SIGHUP press the Cancel button of the CliUserInterface
// instead of ending the program at once, so that the instrument can be left in command mode; a
// second signal before the first was taken ends the program as usual. After SIGTERM or SIGHUP
// the program ends by that signal once its work is wound up (EndIfAsked).
class InterruptAsCancel {
public:
    InterruptAsCancel();
    ~InterruptAsCancel();
    InterruptAsCancel(const InterruptAsCancel&) = delete;
    InterruptAsCancel& operator=(const InterruptAsCancel&) = delete;

    // True (once) when a signal pressed Cancel since the last call.
    static bool TakeRequest();
    // Whether a signal pressed Cancel and was not yet taken (for loops that end on it).
    static bool Requested();
    // Whether SIGTERM or SIGHUP asked the program to end.
    static bool Ending();
    // Ends the program by SIGTERM or SIGHUP when one was received; returns otherwise.
    static void EndIfAsked();

private:
    std::array<struct sigaction, 3> previous_{};
};

}  // namespace hydrel::cli
