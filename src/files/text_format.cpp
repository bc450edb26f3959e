#include "files/text_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace hydrel::text {
namespace {

// Powers of ten that doubles hold exactly (up to 10^22); the fast path uses those up to the
// precision limit of its integer arithmetic.
constexpr std::array<double, 16> kPow10Double = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::array<unsigned long long, 20> kPow10 = [] {
    std::array<unsigned long long, 20> powers{};
    unsigned long long power = 1;
    for (unsigned long long& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();
// The fast path scales the value by 10^precision and rounds it as an integer. Below this bound
// the scaled double has a fraction with at least three exact bits, so the rounding direction
// of the exact product is known whenever the fraction is clearly away from one half.
constexpr double kFastScaledLimit = 1e15;
// A scaled value is within one unit in the last place of its exact product; one unit is at
// most the value times 2^-52. A margin above that sends every doubtful case to to_chars.
constexpr double kHalfwayMargin = 4.5e-16;

// Two decimal digits per table entry: halves the divisions of integer formatting.
constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

int Clamp(int value, int limit) { return std::clamp(value, 0, limit); }

// Writes the decimal digits of `value`, at least `minDigits` of them, ending at `end`; returns
// the first digit written.
char* WriteDigitsBackward(char* end, unsigned long long value, int minDigits) {
    char* p = end;
    while (value >= 100) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (value >= 10) {
        const auto pair = static_cast<std::size_t>(value) * 2;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    } else if (value > 0) {
        *--p = static_cast<char>('0' + value);
    }
    while (end - p < minDigits) *--p = '0';
    return p;
}

// Blanks in front of the text that ends at `end` and starts at `begin`, up to `width`.
char* PadBackward(char* begin, const char* end, int width) {
    while (end - begin < width) *--begin = ' ';
    return begin;
}

// Copies `body` right-justified (or left-justified) into a field of `width`.
char* Pad(char* out, const char* body, std::size_t length, int width, bool leftJustify = false) {
    const std::size_t field = static_cast<std::size_t>(width);
    const std::size_t blanks = field > length ? field - length : 0;
    if (!leftJustify) {
        std::memset(out, ' ', blanks);
        out += blanks;
    }
    std::memcpy(out, body, length);
    out += length;
    if (leftJustify) {
        std::memset(out, ' ', blanks);
        out += blanks;
    }
    return out;
}

// The body of a non-finite value as the C library prints it.
const char* NonFiniteText(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

constexpr int kBlankGroup = 8;
constexpr char kBlanks[kBlankGroup] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Decimal digits of `value`, at least one.
int DigitCount(unsigned long long value) {
    int digits = 1;
    while (digits < static_cast<int>(kPow10.size()) &&
           value >= kPow10[static_cast<std::size_t>(digits)]) {
        ++digits;
    }
    return digits;
}

// Writes a number in its final place: the sign, the digits of `whole` (at least `minDigits`;
// none for a zero with `minDigits` 0) and, with `decimals` > 0, the point and `decimals` digits
// of `fraction`, right-justified in `width`. The length is known before the first character,
// so nothing is built elsewhere and copied.
inline char* LayOut(char* out, bool negative, unsigned long long whole, int minDigits,
                    unsigned long long fraction, int decimals, int width) {
    const int wholeDigits = whole == 0 ? minDigits : std::max(DigitCount(whole), minDigits);
    const int length = (negative ? 1 : 0) + wholeDigits + (decimals > 0 ? decimals + 1 : 0);
    // The tables need a few blanks at most: they go in groups of eight by fixed-size copies
    // (a loop of single blanks would become a call of memset), which may write past the
    // number's end, inside the room every conversion has.
    for (int blanks = width - length; blanks > 0; blanks -= kBlankGroup) {
        std::memcpy(out, kBlanks, kBlankGroup);
        out += std::min(blanks, kBlankGroup);
    }
    char* const end = out + length;
    char* p = end;
    if (decimals > 0) {
        p = WriteDigitsBackward(p, fraction, decimals);
        *--p = '.';
    }
    p = WriteDigitsBackward(p, whole, wholeDigits);
    if (negative) *--p = '-';
    return end;
}

// The integer part and the decimals of a rounded scaled value; the divisor is a constant for
// the common precisions so that no division instruction runs.
struct Split {
    unsigned long long whole;
    unsigned long long decimals;
};
template <unsigned long long kUnit>
Split SplitBy(unsigned long long rounded) {
    return {rounded / kUnit, rounded % kUnit};
}
Split SplitScaled(unsigned long long rounded, int precision) {
    switch (precision) {
        case 0:
            return {rounded, 0};
        case 1:
            return SplitBy<10>(rounded);
        case 2:
            return SplitBy<100>(rounded);
        case 3:
            return SplitBy<1000>(rounded);
        case 4:
            return SplitBy<10000>(rounded);
        default: {
            const unsigned long long unit = kPow10[static_cast<std::size_t>(precision)];
            return {rounded / unit, rounded % unit};
        }
    }
}

// "%<width>.<precision>f" of a finite value by integer rounding, written at `out`; nullptr when
// the value is not finite, too large, or lies too close to a rounding boundary for that to be
// certain.
char* FastFixed(char* out, double value, int width, int precision) {
    if (precision >= static_cast<int>(kPow10Double.size())) return nullptr;
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * kPow10Double[static_cast<std::size_t>(precision)];
    if (!(scaled < kFastScaledLimit)) return nullptr;  // also every infinity and NaN
    // Truncation is the floor of a non-negative value, and the whole part below the limit
    // converts back to a double exactly.
    const auto whole = static_cast<unsigned long long>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) <= scaled * kHalfwayMargin) return nullptr;
    const Split split = SplitScaled(whole + (fraction > 0.5 ? 1 : 0), precision);
    return LayOut(out, std::signbit(value), split.whole, 1, split.decimals, precision, width);
}

// The conversion "%<width>.<precision>f" of the values the fast path leaves (non-finite, large or
// doubtful), written backward from `end` (which has at least kMaxConversionChars characters
// before it); returns its first character.
char* SlowFixedBackward(char* end, double value, int width, int precision) {
    char* begin;
    if (!std::isfinite(value)) {
        const char* body = NonFiniteText(value);
        const std::size_t length = std::strlen(body);
        begin = end - length;
        std::memcpy(begin, body, length);
        return PadBackward(begin, end, width);
    }
    // Digits of the exact binary value, rounded as printf rounds them.
    char digits[kMaxConversionChars];
    const auto result = std::to_chars(digits, digits + sizeof(digits) - 1, std::fabs(value),
                                      std::chars_format::fixed, precision);
    const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    begin = end - length;
    std::memcpy(begin, digits, length);
    if (std::signbit(value)) *--begin = '-';
    return PadBackward(begin, end, width);
}

}  // namespace

char* FormatFixed(char* out, double value, int width, int precision) {
    width = Clamp(width, kMaxWidth);
    precision = Clamp(precision, kMaxPrecision);
    if (char* end = FastFixed(out, value, width, precision)) return end;
    char buffer[kMaxConversionChars];
    char* const end = buffer + sizeof(buffer);
    const char* begin = SlowFixedBackward(end, value, width, precision);
    const std::size_t length = static_cast<std::size_t>(end - begin);
    std::memcpy(out, begin, length);
    return out + length;
}

char* FormatExponent(char* out, double value, int width, int precision) {
    width = Clamp(width, kMaxWidth);
    precision = Clamp(precision, kMaxPrecision);
    if (!std::isfinite(value)) {
        const char* body = NonFiniteText(value);
        return Pad(out, body, std::strlen(body), width);
    }
    char buffer[kMaxConversionChars];
    char* p = buffer;
    if (std::signbit(value)) *p++ = '-';
    const auto result = std::to_chars(p, buffer + sizeof(buffer), std::fabs(value),
                                      std::chars_format::scientific, precision);
    return Pad(out, buffer, static_cast<std::size_t>(result.ptr - buffer), width);
}

char* FormatUnsigned(char* out, unsigned long long value, int width, int digits) {
    width = Clamp(width, kMaxWidth);
    digits = Clamp(digits, kMaxWidth);
    char buffer[kMaxWidth + 24];
    char* const end = buffer + sizeof(buffer);
    const char* begin = WriteDigitsBackward(end, value, digits);
    return Pad(out, begin, static_cast<std::size_t>(end - begin), width);
}

char* FormatInt(char* out, long long value, int width, int digits) {
    const bool negative = value < 0;
    // The magnitude in unsigned arithmetic, which also holds that of the most negative value.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    return LayOut(out, negative, magnitude, Clamp(digits, kMaxWidth), 0, 0,
                  Clamp(width, kMaxWidth));
}

char* FormatHex(char* out, unsigned long long value, int width, int digits) {
    width = Clamp(width, kMaxWidth);
    digits = Clamp(digits, kMaxWidth);
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    char buffer[kMaxWidth + 24];
    char* const end = buffer + sizeof(buffer);
    char* begin = end;
    while (value != 0) {
        *--begin = kHexDigits[value & 0xF];
        value >>= 4;
    }
    while (end - begin < digits) *--begin = '0';
    return Pad(out, begin, static_cast<std::size_t>(end - begin), width);
}

void AppendFixed(std::string& out, double value, int width, int precision) {
    char buffer[kMaxConversionChars];
    out.append(buffer, FormatFixed(buffer, value, width, precision));
}

void AppendInt(std::string& out, long long value, int width, int digits) {
    char buffer[kMaxConversionChars];
    out.append(buffer, FormatInt(buffer, value, width, digits));
}

void AppendExponent(std::string& out, double value, int width, int precision) {
    char buffer[kMaxConversionChars];
    out.append(buffer, FormatExponent(buffer, value, width, precision));
}

void AppendUnsigned(std::string& out, unsigned long long value, int width, int digits) {
    char buffer[kMaxConversionChars];
    out.append(buffer, FormatUnsigned(buffer, value, width, digits));
}

void AppendHex(std::string& out, unsigned long long value, int width, int digits) {
    char buffer[kMaxConversionChars];
    out.append(buffer, FormatHex(buffer, value, width, digits));
}

void AppendText(std::string& out, std::string_view value, int width, bool leftJustify) {
    const std::size_t field = static_cast<std::size_t>(Clamp(width, kMaxWidth));
    const std::size_t blanks = field > value.size() ? field - value.size() : 0;
    if (!leftJustify) out.append(blanks, ' ');
    out.append(value);
    if (leftJustify) out.append(blanks, ' ');
}

std::string& LineBuffer::Flush() {
    out_.append(buffer_, static_cast<std::size_t>(end_ - buffer_));
    end_ = buffer_;
    return out_;
}

}  // namespace hydrel::text
