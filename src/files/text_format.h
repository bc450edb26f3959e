#pragma once
// Number and text formatting with the exact output of the C library's printf conversions that
// the table files use ("%8.3f", "%5d", "%2.2d", "%2.2X", "%5s", ...), appended to a line under
// construction. Conversions multiply with the size of a data file, so none goes through
// snprintf: digits come from integer arithmetic, or from std::to_chars where a value could
// round either way, which yields the correctly rounded digits printf gives. The output is the
// same whatever the process locale ("." is always the decimal separator).

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Each Format function writes its conversion at `out` and returns its end. `out` must have
// room for kMaxConversionChars characters: a conversion may use that room beyond its end.

// printf "%<width>.<precision>f" (also "%lf"): fixed notation, right-justified with blanks;
// "-" for every value with the sign bit set, so -0.0 and -0.0001 give "-0.000" at 3
// decimals; "inf", "-inf", "nan" and "-nan" for the special values.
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

// A line under construction in a fixed buffer, appended to its string in one piece: the many
// short columns of a table line then cost no string bookkeeping each. Every conversion first
// makes room for its longest form, handing the text so far to the string when needed, so no
// value can overrun the buffer. The destructor appends what is left.
class LineBuffer {
public:
    explicit LineBuffer(std::string& out) : out_(out) {}
    ~LineBuffer() { Flush(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    void Char(char c) {
        MakeRoom(1);
        *end_++ = c;
    }
    void Text(std::string_view text) {
        if (text.size() > kBytes) {
            Flush().append(text);
            return;
        }
        MakeRoom(text.size());
        std::memcpy(end_, text.data(), text.size());
        end_ += text.size();
    }
    void Fixed(double value, int width, int precision) {
        MakeRoom(kMaxConversionChars);
        end_ = FormatFixed(end_, value, width, precision);
    }
    void Int(long long value, int width, int digits = 1) {
        MakeRoom(kMaxConversionChars);
        end_ = FormatInt(end_, value, width, digits);
    }
    // Appends the text so far to the string and returns it, for writers that append there.
    std::string& Flush();

private:
    // Room for a few hundred characters of columns beside the longest single conversion.
    static constexpr std::size_t kBytes = 1024;
    void MakeRoom(std::size_t count) {
        if (static_cast<std::size_t>(buffer_ + kBytes - end_) < count) Flush();
    }

    std::string& out_;
    char buffer_[kBytes];
    char* end_ = buffer_;
};

}  // namespace hydrel::text
