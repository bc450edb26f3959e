#pragma once
// Building blocks of the header file's text: labels left-justified in a 38-character field
// followed by their value, the dash line between sections, continuation lines indented under
// the values. Lines end with "\n" here; the finished text gets its CR LF line ends at once.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/header_file.h"

namespace hydrel::header {

// Values start in column 39: every label is padded to this width.
inline constexpr std::size_t kLabelWidth = 38;
inline constexpr std::size_t kDashCount = 69;
// Lengths of the planning model are centimetres; the header shows metres.
inline constexpr double kMetresPerCm = 0.01;

class HeaderText {
public:
    // `label` padded to the label width, then the printf-formatted value (format with "\n").
    void Line(std::string_view label, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // `label` padded to the label width, `text` and "\n".
    void LabelText(std::string_view label, std::string_view text);
    // A line of values under the value column: 38 blanks and the formatted text.
    void Indented(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Append(std::string_view text) { text_ += text; }
    // The section separator: 69 dashes and "\n".
    void Dashes();
    // A section title: "\n", the title, "\n" and the dash line.
    void Section(std::string_view title);

    const std::string& Text() const { return text_; }

private:
    void Label(std::string_view label);
    void VPrintf(const char* format, va_list args);

    std::string text_;
};

// "YES" or "NO", "ON" or "OFF", "ENABLED" or "DISABLED" as the header spells its flags.
inline const char* YesNo(bool on) { return on ? "YES" : "NO"; }
inline const char* OnOff(bool on) { return on ? "ON" : "OFF"; }
inline const char* Enabled(bool on) { return on ? "ENABLED" : "DISABLED"; }

// "\n" line ends made into CR LF, as a text-mode file stores them.
std::string WithCrLf(std::string_view text);

// The sections of the header, each appended to `text` ("\n" line ends).
void WriteUserSetup(HeaderText& text, const HeaderContent& content);
// The set-up block of the instrument types other than the Hydrel.
void WriteOtherTypeBlock(HeaderText& text, const CConfig& plan, const CTsConf& conf);
void WriteHardwareSection(HeaderText& text, const CTsConf& conf);
void WriteHeadSection(HeaderText& text, const CTsConf& conf, bool zCellConfigured);
void WriteProcessingSection(HeaderText& text, const CTsConf& conf);
std::string ColumnDescriptionsText(const std::vector<HeaderOutputFile>& outputs);

}  // namespace hydrel::header
