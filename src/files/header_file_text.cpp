// Building blocks of the header file's text.

#include "files/header_file_text.h"

#include <cstdio>
#include <vector>

namespace hydrel::header {

void HeaderText::Label(std::string_view label) {
    text_ += label;
    if (label.size() < kLabelWidth) text_.append(kLabelWidth - label.size(), ' ');
}

void HeaderText::VPrintf(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return;
    if (static_cast<std::size_t>(length) < sizeof small) {
        text_.append(small, static_cast<std::size_t>(length));
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, args);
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
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

CNumericScope::CNumericScope() {
    // A copy of the thread's locale with only the numeric category replaced, so that the
    // dates of the header keep the user's short date form.
    const locale_t current = duplocale(uselocale(static_cast<locale_t>(0)));
    if (current == static_cast<locale_t>(0)) return;
    numeric_ = newlocale(LC_NUMERIC_MASK, "C", current);
    if (numeric_ == static_cast<locale_t>(0)) {
        freelocale(current);
        numeric_ = nullptr;
        return;
    }
    previous_ = uselocale(numeric_);
}

CNumericScope::~CNumericScope() {
    if (numeric_ == nullptr) return;
    uselocale(previous_);
    freelocale(numeric_);
}

}  // namespace hydrel::header
