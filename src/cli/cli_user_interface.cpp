#include "cli/cli_user_interface.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "cli/signal_ending.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kTool = "hydrel-cli: ";
constexpr int kBarWidth = 30;
constexpr int kPercent = 100;

// The signal that pressed Cancel and was not yet taken by CancelPressed (0 for none).
std::atomic<int> pendingSignal{0};
// A hang-up or termination request received: the program ends by it once the instrument is
// left in a known state.
std::atomic<int> endingSignal{0};

// Signals that press Cancel: Ctrl+C, and the requests to end of a service manager, `timeout`
// or a closed terminal, which must not leave the instrument measuring either.
constexpr int kCancellingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnCancellingSignal(int signal) {
    if (pendingSignal.exchange(signal) != 0) {
        // Sent again before the program looked: end as the signal normally does.
        DieOfSignal(signal);
    }
    if (signal != SIGINT) endingSignal = signal;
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

bool CliUserInterface::ConfirmCancel(std::string_view question) {
    // Nobody can be asked about a request to end, nor about Ctrl+C without a terminal to answer
    // from: the signal is the answer.
    if (InterruptAsCancel::Ending() || (!yes_ && !in_)) {
        EndBarLine();
        err_ << kTool << link::DisplayText(question) << ButtonsHint(link::MessageButtons::kYesNo)
             << (InterruptAsCancel::Ending() ? "yes (the program is asked to end)\n"
                                             : "yes (Ctrl+C, nobody to ask)\n");
        return true;
    }
    const bool yes =
        MessageBox(question, link::MessageButtons::kYesNo) == link::MessageAnswer::kYes;
    // A request to end that came while the question waited answers it.
    if (in_) in_->clear();
    return yes || InterruptAsCancel::Ending();
}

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
    pendingSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnCancellingSignal;
    sigemptyset(&action.sa_mask);
    // No restart: a question waiting for its answer on the terminal learns of the signal.
    for (std::size_t i = 0; i < previous_.size(); ++i)
        sigaction(kCancellingSignals[i], &action, &previous_[i]);
}

InterruptAsCancel::~InterruptAsCancel() {
    for (std::size_t i = 0; i < previous_.size(); ++i)
        sigaction(kCancellingSignals[i], &previous_[i], nullptr);
    pendingSignal = 0;
}

bool InterruptAsCancel::TakeRequest() { return pendingSignal.exchange(0) != 0; }

bool InterruptAsCancel::Requested() { return pendingSignal.load() != 0; }

bool InterruptAsCancel::Ending() { return endingSignal.load() != 0; }

void InterruptAsCancel::EndIfAsked() {
    const int signal = endingSignal.load();
    if (signal == 0) return;
    std::cout.flush();
    std::cerr.flush();
    DieOfSignal(signal);
}

}  // namespace hydrel::cli
