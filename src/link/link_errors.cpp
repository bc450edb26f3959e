/*
 * Builds the link's error texts from string-table entries: ErrorReason fetches a reason by its
 * number, CommandFailedText joins the "Command failed!" text, an operation tag and a reason, and
 * FormatReason uses a table text as a printf format.
 */
#include "link/link_errors.h"

#include <cstdio>

#include "config/string_table.h"

namespace hydrel::link {
namespace {

// Room for the longest formatted string-table text.
constexpr std::size_t kFormatBuffer = 512;

}  // namespace

std::string ErrorReason(std::uint32_t code) {
    return std::string(StringTableText(static_cast<int>(code)));
}

std::string CommandFailedText(std::string_view tag, std::string_view reason) {
    std::string text = ErrorReason(kErrCommandFailed);
    text += tag;
    text += reason;
    return text;
}

std::string FormatReason(std::uint32_t code, int value) {
    const std::string format = ErrorReason(code);
    char buffer[kFormatBuffer];
    std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    // snprintf keeps at most 511 characters and the terminator, so a longer formatted text is cut
    // short.
    return buffer;
}

std::string FormatReason(std::uint32_t code, int first, int second) {
    const std::string format = ErrorReason(code);
    char buffer[kFormatBuffer];
    std::snprintf(buffer, sizeof buffer, format.c_str(), first, second);
    return buffer;
}

}  // namespace hydrel::link
