// Building blocks of the header file's text.

#include "files/header_file_text.h"

#include <locale.h>

#include <cstdio>
#include <vector>

namespace hydrel::header {
namespace {

// The C locale, made once for the life of the process: numbers in the header always take "."
// as the decimal separator, whatever locale the program runs in.
locale_t NumericLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Formats in the C locale on this thread only; other threads and the dates keep theirs.
int FormatInCLocale(char* buffer, std::size_t size, const char* format, va_list args) {
    const locale_t c = NumericLocale();
    const locale_t previous = c != static_cast<locale_t>(0) ? uselocale(c) : nullptr;
    const int length = std::vsnprintf(buffer, size, format, args);
    if (previous != nullptr) uselocale(previous);
    return length;
}

}  // namespace

void HeaderText::Label(std::string_view label) {
    text_ += label;
    if (label.size() < kLabelWidth) text_.append(kLabelWidth - label.size(), ' ');
}

void HeaderText::VPrintf(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int length = FormatInCLocale(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return;
    if (static_cast<std::size_t>(length) < sizeof small) {
        text_.append(small, static_cast<std::size_t>(length));
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    FormatInCLocale(large.data(), large.size(), format, args);
    text_.append(large.data(), static_cast<std::size_t>(length));
}

void HeaderText::Line(std::string_view label, const char* format, ...) {
    Label(label);
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void HeaderText::LabelText(std::string_view label, std::string_view text) {
    Label(label);
    text_ += text;
    text_ += '\n';
}

void HeaderText::Indented(const char* format, ...) {
    text_.append(kLabelWidth, ' ');
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void HeaderText::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void HeaderText::Dashes() {
    text_.append(kDashCount, '-');
    text_ += '\n';
}

void HeaderText::Section(std::string_view title) {
    text_ += '\n';
    text_ += title;
    text_ += '\n';
    Dashes();
}

std::string WithCrLf(std::string_view text) {
    // Line by line rather than byte by byte: a header is several kilobytes and every
    // conversion writes one.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t from = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', from)) {
        out.append(text.substr(from, end - from)).append("\r\n");
        from = end + 1;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace hydrel::header
