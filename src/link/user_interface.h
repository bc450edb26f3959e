#pragma once
// The boundary between the link (and the document above it) and the person at the computer:
// message boxes and questions, the progress window with its Cancel button, the wait cursor and
// the status panes. The desktop program shows real dialogs, the command-line tool writes to
// stderr and answers from its flags, and tests answer from a script. Texts keep the program's
// "\r" line breaks; an implementation turns them into line breaks only when it shows them.

#include <string>
#include <string_view>

namespace hydrel::link {

enum class MessageButtons { kOk, kOkCancel, kYesNo, kAbortRetryIgnore };
enum class MessageAnswer { kOk, kCancel, kYes, kNo, kAbort, kRetry, kIgnore };

// Status-bar panes the program writes to (1 to 3).
inline constexpr int kFirstStatusPane = 1;
inline constexpr int kLastStatusPane = 3;

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A modal message; returns the button chosen. An implementation that cannot ask answers
    // kOk for kOk, kCancel for kOkCancel, kNo for kYesNo and kAbort for kAbortRetryIgnore.
    virtual MessageAnswer MessageBox(std::string_view text, MessageButtons buttons) = 0;

    // --- Progress window (modeless, over the main window) ------------------------------------
    // Shows the window with `text` as its status text (the window is reused when shown).
    virtual void ShowProgress(std::string_view text) = 0;
    virtual bool ProgressShown() const = 0;
    // The status text line of the window.
    virtual void SetProgressText(std::string_view text) = 0;
    virtual void SetProgressRange(int lower, int upper) = 0;
    virtual void SetProgressStep(int step) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual int ProgressPosition() const = 0;
    // Advances the bar by one step.
    virtual void StepProgress() = 0;
    // Moves the bar to the end of its range.
    virtual void FillProgress() = 0;
    // True when the person pressed Cancel since the last call; polled by long operations (once
    // per received byte).
    virtual bool CancelPressed() = 0;
    // Asks the person who pressed Cancel whether they meant it (`question` is a Yes/No
    // question such as "Are you sure you want to Cancel?"); true to cancel. An implementation
    // where nobody can be asked takes the press itself as the answer.
    virtual bool ConfirmCancel(std::string_view question) {
        return MessageBox(question, MessageButtons::kYesNo) == MessageAnswer::kYes;
    }
    // Relabels Cancel as "OK" and waits until the person presses it.
    virtual void WaitForOk() = 0;
    virtual void CloseProgress() = 0;

    // --- Window state ---------------------------------------------------------------------------
    // Wait cursor on or off; calls nest (each `true` is matched by one `false`).
    virtual void SetWaitCursor(bool on) = 0;
    // Text of status pane 1 to 3.
    virtual void SetStatusPane(int pane, std::string_view text) = 0;
    // The main window should repaint itself after a progress window has gone.
    virtual void Repaint() {}
};

// Keeps the wait cursor on for its lifetime.
class WaitCursor {
public:
    explicit WaitCursor(UserInterface& ui) : ui_(ui) { ui_.SetWaitCursor(true); }
    ~WaitCursor() { ui_.SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    UserInterface& ui_;
};

// Shows nothing, asks nobody: questions get the answer of an absent person (kOk, kCancel,
// kNo), Cancel is never pressed. The link uses it while no other one is set.
class SilentUserInterface final : public UserInterface {
public:
    MessageAnswer MessageBox(std::string_view text, MessageButtons buttons) override;
    void ShowProgress(std::string_view text) override;
    bool ProgressShown() const override { return shown_; }
    void SetProgressText(std::string_view) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressStep(int) override {}
    void SetProgressPosition(int position) override { position_ = position; }
    int ProgressPosition() const override { return position_; }
    void StepProgress() override { ++position_; }
    void FillProgress() override {}
    bool CancelPressed() override { return false; }
    void WaitForOk() override {}
    void CloseProgress() override { shown_ = false; }
    void SetWaitCursor(bool) override {}
    void SetStatusPane(int, std::string_view) override {}

private:
    bool shown_ = false;
    int position_ = 0;
};

// The answer an absent person gives to a message with `buttons`.
MessageAnswer DefaultAnswer(MessageButtons buttons);

// The text with its "\r" line breaks as "\n" (a "\r\n" pair stays one break), for display.
std::string DisplayText(std::string_view text);

}  // namespace hydrel::link
