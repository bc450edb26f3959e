#pragma once
// Number and text formatting with the exact output of the C library's printf conversions that
// the table files use ("%8.3f", "%5d", "%2.2d", "%2.2X", "%5s", ...), appended to a line under
// construction. Conversions multiply with the size of a data file, so none goes through
// snprintf: digits come from integer arithmetic, or from std::to_chars where a value could
// round either way, which yields the correctly rounded digits printf gives. The output is the
// same whatever the process locale ("." is always the decimal separator).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hydrel::text {

// Widths and precisions accepted; larger requests are held at these limits. They exceed every
// format of the output files.
inline constexpr int kMaxWidth = 64;
inline constexpr int kMaxPrecision = 20;
// Characters one conversion can produce at most: the integer digits of the largest double,
// the point, the decimals and the sign, or the width.
inline constexpr std::size_t kMaxConversionChars = 400;

// printf "%<width>.<precision>f" (also "%lf"): fixed notation, right-justified with blanks;
// "-" for every value with the sign bit set, so -0.0 and -0.0001 give "-0.000" at 3
// decimals; "inf", "-inf", "nan" and "-nan" for the special values. Writes at most
// kMaxConversionChars characters at `out` and returns the end of what it wrote.
char* FormatFixed(char* out, double value, int width, int precision);
// printf "%<width>.<precision>e": one digit, the point, the decimals, "e", the sign and at
// least two exponent digits.
char* FormatExponent(char* out, double value, int width, int precision);
// printf "%<width>.<digits>d" for a signed value: at least `digits` digits (leading zeros),
// right-justified in `width` with blanks; "%5d" is width 5, digits 1; "%2.2d" is 2 and 2.
char* FormatInt(char* out, long long value, int width, int digits = 1);
// printf "%<width>.<digits>u".
char* FormatUnsigned(char* out, unsigned long long value, int width, int digits = 1);
// printf "%<width>.<digits>X": upper-case hexadecimal.
char* FormatHex(char* out, unsigned long long value, int width, int digits = 1);

// The same conversions appended to a string.
void AppendFixed(std::string& out, double value, int width, int precision);
void AppendExponent(std::string& out, double value, int width, int precision);
void AppendInt(std::string& out, long long value, int width, int digits = 1);
void AppendUnsigned(std::string& out, unsigned long long value, int width, int digits = 1);
void AppendHex(std::string& out, unsigned long long value, int width, int digits = 1);
// printf "%<width>s" (right-justified) or, with `leftJustify`, "%-<width>s".
void AppendText(std::string& out, std::string_view value, int width = 0, bool leftJustify = false);

}  // namespace hydrel::text
