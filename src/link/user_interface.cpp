/*
 * Holds the non-virtual helpers of the interface and the silent implementation, which answers
 * every question through DefaultAnswer and only tracks whether progress is shown and where.
 */
#include "link/user_interface.h"

namespace hydrel::link {

MessageAnswer DefaultAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::kOkCancel:
            return MessageAnswer::kCancel;
        case MessageButtons::kYesNo:
            return MessageAnswer::kNo;
        case MessageButtons::kAbortRetryIgnore:
            return MessageAnswer::kAbort;
        // kOk leaves the switch and reaches the final return, answering kOk.
        case MessageButtons::kOk:
            break;
    }
    return MessageAnswer::kOk;
}

std::string DisplayText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += '\n';
            // Skips the "\n" of a "\r\n" pair, so "a\r\nb" becomes "a\nb" while "a\r\rb" keeps two
            // breaks.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

MessageAnswer SilentUserInterface::MessageBox(std::string_view, MessageButtons buttons) {
    return DefaultAnswer(buttons);
}

void SilentUserInterface::ShowProgress(std::string_view) {
    shown_ = true;
    // Each showing starts the bar again at 0.
    position_ = 0;
}

}  // namespace hydrel::link
