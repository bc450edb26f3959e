#pragma once
// Expected lines for the line format tests: the C library's printf applied to the literal
// format of a line, with its "\n" written as the text files write it (CR LF).

#include <cstdarg>
#include <cstdio>
#include <string>

namespace hydrel::test {

// Not a formatter under test: the reference the formatters must reproduce byte for byte.
inline std::string FormatLine(const char* format, ...) {
    char buffer[8192];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string text;
    for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i) {
        if (buffer[i] == '\n') text += '\r';
        text += buffer[i];
    }
    return text;
}

// The separator of the tables, for the "%s" between columns.
inline constexpr const char* S = " ";

}  // namespace hydrel::test
