/*
 * Implements ConsoleDisplay. Show takes back any erased characters from the open line held in
 * line_, then appends the new text. On a terminal the text is written at once in colour, an erase
 * redraws the open line in place, and line_ keeps only what follows the last line break; otherwise
 * only complete lines are written and the rest waits in line_. Clear and Finish end the open line.
 * A mutex serialises Show and Clear, while the atomic lastReceived_ can be read without it.
 */
#include "cli/terminal_console.h"

namespace hydrel::cli {
namespace {

constexpr char kLineBreak = '\n';
// Terminal controls: back to the start of the line and clear it; colours and their reset.
constexpr std::string_view kRedrawLine = "\r\x1b[K";
constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kPlain = "\x1b[0m";

// UTF-8 continuation bytes (bit pattern 10xxxxxx) belong to the character before them.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

ConsoleDisplay::ConsoleDisplay(std::ostream& out, bool terminal)
    : out_(out), terminal_(terminal), lastReceived_(std::chrono::steady_clock::now()) {}

void ConsoleDisplay::Show(const link::TerminalUpdate& update, link::TerminalColour colour) {
    std::lock_guard lock(mutex_);
    // Only updates in the received colour move this time, so echoed sent text does not delay the
    // end of a scripted session.
    if (colour == link::kReceivedColour) lastReceived_ = std::chrono::steady_clock::now();
    if (update.erase > 0) {
        Erase(update.erase);
        // The line is cleared and redrawn from line_ without colour.
        if (terminal_) out_ << kRedrawLine << line_;
    }
    line_ += update.text;
    if (terminal_) {
        out_ << (colour == link::kReceivedColour ? kGreen : kBlue) << update.text << kPlain;
        const std::size_t lastBreak = line_.rfind(kLineBreak);
        if (lastBreak != std::string::npos) line_.erase(0, lastBreak + 1);
        out_.flush();
        return;
    }
    WriteWholeLines();
}

void ConsoleDisplay::Clear() {
    std::lock_guard lock(mutex_);
    if (!line_.empty()) {
        // On a terminal the open line is already on screen, so only the line break is written; in
        // a pipe it has not been written yet.
        if (!terminal_) out_ << line_;
        out_ << kLineBreak;
    }
    line_.clear();
    out_.flush();
}

void ConsoleDisplay::Finish() { Clear(); }

void ConsoleDisplay::Erase(std::size_t characters) {
    // Only the open line can be taken back: lines already written stay as they are.
    for (std::size_t i = 0; i < characters && !line_.empty(); ++i) {
        while (line_.size() > 1 && IsContinuationByte(line_.back())) line_.pop_back();
        line_.pop_back();
    }
}

void ConsoleDisplay::WriteWholeLines() {
    const std::size_t lastBreak = line_.rfind(kLineBreak);
    if (lastBreak == std::string::npos) return;
    out_.write(line_.data(), static_cast<std::streamsize>(lastBreak + 1));
    out_.flush();
    line_.erase(0, lastBreak + 1);
}

}  // namespace hydrel::cli
