#include "cli/cli_user_interface.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

namespace hydrel::cli {
namespace {

constexpr std::string_view kTool = "hydrel-cli: ";
constexpr int kBarWidth = 30;
constexpr int kPercent = 100;

// Set by the Ctrl+C handler, taken by CancelPressed.
std::atomic<bool> interruptPending{false};

extern "C" void OnInterrupt(int) {
    if (interruptPending.exchange(true)) {
        // Pressed again before the program looked: end as Ctrl+C normally does.
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
}

std::string_view ButtonsHint(link::MessageButtons buttons) {
    switch (buttons) {
        case link::MessageButtons::kYesNo:
            return " [y/N] ";
        case link::MessageButtons::kOkCancel:
            return " [ok/Cancel] ";
        case link::MessageButtons::kAbortRetryIgnore:
            return " [ignore/retry/Abort] ";
        case link::MessageButtons::kOk:
            break;
    }
    return "";
}

// The answer that goes on: Yes, OK, or Ignore for a failed check.
link::MessageAnswer Affirmative(link::MessageButtons buttons) {
    switch (buttons) {
        case link::MessageButtons::kYesNo:
            return link::MessageAnswer::kYes;
        case link::MessageButtons::kAbortRetryIgnore:
            return link::MessageAnswer::kIgnore;
        case link::MessageButtons::kOk:
        case link::MessageButtons::kOkCancel:
            break;
    }
    return link::MessageAnswer::kOk;
}

bool IsAffirmative(std::string line) {
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return line == "y" || line == "yes" || line == "ok" || line == "o";
}

// The answer typed to Abort/Retry/Ignore; anything else aborts.
link::MessageAnswer AbortRetryIgnore(std::string line) {
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (line == "r" || line == "retry") return link::MessageAnswer::kRetry;
    if (line == "i" || line == "ignore") return link::MessageAnswer::kIgnore;
    return link::MessageAnswer::kAbort;
}

}  // namespace

CliUserInterface::CliUserInterface(std::ostream& err, std::istream* in, bool yes, bool terminal)
    : err_(err), in_(in), yes_(yes), terminal_(terminal) {}

link::MessageAnswer CliUserInterface::MessageBox(std::string_view text,
                                                 link::MessageButtons buttons) {
    EndBarLine();
    lastMessage_ = text;
    err_ << kTool << link::DisplayText(text);
    if (buttons == link::MessageButtons::kOk) {
        err_ << '\n';
        return link::MessageAnswer::kOk;
    }
    err_ << ButtonsHint(buttons);
    if (yes_) {
        err_ << "yes (--yes)\n";
        return Affirmative(buttons);
    }
    std::string line;
    if (in_ && std::getline(*in_, line)) {
        if (buttons == link::MessageButtons::kAbortRetryIgnore) return AbortRetryIgnore(line);
        return IsAffirmative(line) ? Affirmative(buttons) : link::DefaultAnswer(buttons);
    }
    err_ << "no (nobody to answer; --yes answers yes)\n";
    return link::DefaultAnswer(buttons);
}

void CliUserInterface::ShowProgress(std::string_view text) {
    shown_ = true;
    position_ = lower_;
    SetProgressText(text);
}

void CliUserInterface::SetProgressText(std::string_view text) {
    std::string line = link::DisplayText(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (line == text_) return;
    text_ = std::move(line);
    if (terminal_ && shown_) {
        Draw();
    } else {
        EndBarLine();
        err_ << kTool << text_ << '\n';
        lastLine_ = clock_();
    }
}

void CliUserInterface::SetProgressRange(int lower, int upper) {
    lower_ = lower;
    upper_ = std::max(upper, lower + 1);
    Draw();
}

void CliUserInterface::SetProgressPosition(int position) {
    position_ = std::clamp(position, lower_, upper_);
    Draw();
}

void CliUserInterface::StepProgress() { SetProgressPosition(position_ + step_); }

void CliUserInterface::FillProgress() { SetProgressPosition(upper_); }

bool CliUserInterface::CancelPressed() { return InterruptAsCancel::TakeRequest(); }

void CliUserInterface::CloseProgress() {
    EndBarLine();
    shown_ = false;
}

int CliUserInterface::Percent() const {
    const int span = upper_ - lower_;
    return span > 0 ? static_cast<int>(static_cast<long long>(position_ - lower_) * kPercent / span)
                    : 0;
}

void CliUserInterface::Draw() {
    if (!shown_) return;
    if (!terminal_) {
        PrintProgressLine();
        return;
    }
    const int span = upper_ - lower_;
    const int done =
        span > 0 ? static_cast<int>(static_cast<long long>(position_ - lower_) * kBarWidth / span)
                 : 0;
    err_ << '\r' << '[' << std::string(static_cast<std::size_t>(done), '#')
         << std::string(static_cast<std::size_t>(kBarWidth - done), '.') << "] " << Percent()
         << "% " << text_ << "\x1b[K" << std::flush;
    barDrawn_ = true;
}

void CliUserInterface::PrintProgressLine() {
    const Clock::time_point now = clock_();
    if (now - lastLine_ < kProgressLineInterval) return;
    err_ << kTool << text_ << ": " << Percent() << "%" << std::endl;
    lastLine_ = now;
}

void CliUserInterface::EndBarLine() {
    if (!barDrawn_) return;
    err_ << '\n';
    barDrawn_ = false;
}

InterruptAsCancel::InterruptAsCancel() {
    interruptPending = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
}

InterruptAsCancel::~InterruptAsCancel() {
    sigaction(SIGINT, &previous_, nullptr);
    interruptPending = false;
}

bool InterruptAsCancel::TakeRequest() { return interruptPending.exchange(false); }

bool InterruptAsCancel::Requested() { return interruptPending.load(); }

}  // namespace hydrel::cli
