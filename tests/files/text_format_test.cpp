/*
 * Checks the formatting library's text conversions against the C library's snprintf, which serves
 * as the reference throughout. Fixed and exponent conversions of doubles, signed, unsigned and hex
 * integers, and padded text are compared on hand-picked edge values. Fixed and integer conversions
 * are then compared on 200000 random cases each. The last test drives a LineBuffer over a string
 * that already holds text, and checks that nothing is lost or reordered when lines outgrow its
 * buffer.
 */
#include "files/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace hydrel::text {
namespace {

// Formats with the C library into a 1024-character stack buffer and returns as many characters as
// snprintf reports, so the tests compare whole outputs, padding included.
std::string Printf(const char* format, auto... args) {
    char buffer[1024];
    const int n = std::snprintf(buffer, sizeof(buffer), format, args...);
    return std::string(buffer, static_cast<std::size_t>(n));
}

// Fixed and Exponent wrap the appending calls so that each conversion can be compared as a fresh
// string.
std::string Fixed(double value, int width, int precision) {
    std::string out;
    AppendFixed(out, value, width, precision);
    return out;
}

std::string Exponent(double value, int width, int precision) {
    std::string out;
    AppendExponent(out, value, width, precision);
    return out;
}

TEST(TextFormatTest, FixedMatchesTheCLibraryOnItsEdgeValues) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kNan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        int width;
        int precision;
        const char* expected;
    } kCases[] = {
        {0.0, 8, 3, "   0.000"},
        {-0.0, 8, 3, "  -0.000"},
        {-0.0001, 8, 3, "  -0.000"},  // rounds to zero, keeps its sign
        {0.0005, 8, 3, "   0.001"},   // the double lies above the half
        {0.0015, 8, 3, "   0.002"},   // the double lies above the half
        {0.0025, 8, 3, "   0.003"},   // the double lies above the half
        {0.125, 0, 2, "0.12"},        // an exact tie goes to the even digit
        {0.375, 0, 2, "0.38"},
        {2.5, 0, 0, "2"},
        {3.5, 0, 0, "4"},
        {-2.5, 5, 0, "   -2"},
        {1.0, 8, 3, "   1.000"},
        {90.0, 8, 2, "   90.00"},
        {1234567.891, 8, 3, "1234567.891"},  // wider than the field: never cut
        {1e300, 0, 2, nullptr},
        {-1e-300, 0, 20, nullptr},
        {5e-324, 0, 20, nullptr},
        {9.999999, 5, 1, " 10.0"},
        {kInf, 8, 3, "     inf"},
        {-kInf, 6, 1, "  -inf"},
        {kNan, 8, 3, "     nan"},
        {-kNan, 8, 3, "    -nan"},
        {-kInf, 0, 1, "-inf"},
    };
    // A null expected text takes the C library's own output, for values too long to write out,
    // such as 1e300 at two decimals. The second check makes the table agree with the platform's
    // snprintf, so a hand-written case cannot drift from the reference.
    for (const auto& c : kCases) {
        const std::string expected =
            c.expected != nullptr ? c.expected : Printf("%*.*f", c.width, c.precision, c.value);
        EXPECT_EQ(Fixed(c.value, c.width, c.precision), expected)
            << c.value << " %" << c.width << "." << c.precision << "f";
        EXPECT_EQ(Printf("%*.*f", c.width, c.precision, c.value), expected);
    }
}

TEST(TextFormatTest, IntegersMatchTheCLibrary) {
    const long long kValues[] = {0,
                                 1,
                                 -1,
                                 9,
                                 10,
                                 99,
                                 100,
                                 -5,
                                 12345,
                                 -12345,
                                 2024,
                                 65535,
                                 32767,
                                 -32768,
                                 99999999,
                                 -99999999,
                                 1LL << 40,
                                 -(1LL << 40),
                                 std::numeric_limits<long long>::min(),
                                 std::numeric_limits<long long>::max()};
    for (long long v : kValues) {
        // Widths 0 and 1 are narrower than most values and must never cut them, and 25 is wider
        // than any 64-bit number. The digits count is the minimum number of digits: with v 0 and
        // digits 0 the C library prints no digit at all, so width 4 gives four spaces.
        for (int width : {0, 1, 2, 4, 5, 8, 10, 25}) {
            for (int digits : {0, 1, 2, 3, 4, 12}) {
                std::string d;
                AppendInt(d, v, width, digits);
                EXPECT_EQ(d, Printf("%*.*lld", width, digits, v)) << v;
                std::string u;
                // Negative values wrap modulo 2^64 in the unsigned and hex conversions, so -1
                // prints as FFFFFFFFFFFFFFFF in hex and the long long minimum as 8000000000000000.
                AppendUnsigned(u, static_cast<unsigned long long>(v), width, digits);
                EXPECT_EQ(u, Printf("%*.*llu", width, digits, static_cast<unsigned long long>(v)));
                std::string x;
                AppendHex(x, static_cast<unsigned long long>(v), width, digits);
                EXPECT_EQ(x, Printf("%*.*llX", width, digits, static_cast<unsigned long long>(v)));
            }
        }
    }
}

TEST(TextFormatTest, TextIsPaddedToItsWidth) {
    std::string out;
    // The first call pads on the left and the true flag pads on the right, like %-5s. Text longer
    // than its width is kept whole, so the expected result is "  abcabc  abcdef".
    AppendText(out, "abc", 5);
    AppendText(out, "abc", 5, true);
    AppendText(out, "abcdef", 3);
    EXPECT_EQ(out, Printf("%5s%-5s%3s", "abc", "abc", "abcdef"));
}

TEST(TextFormatTest, ExponentMatchesTheCLibrary) {
    const double kValues[] = {
        0.0,    -0.0,  1.0,     -1.5,   123456.789,
        1e-310, 1e300, 9.99995, 0.0001, std::numeric_limits<double>::infinity()};
    for (double v : kValues) {
        for (int precision : {0, 1, 3, 6, 12}) {
            // A width of 12 with precisions up to 12 covers both padded and overflowing results.
            // At precision 3, 9.99995 carries into the exponent and becomes 1.000e+01, and 1e-310
            // is subnormal.
            EXPECT_EQ(Exponent(v, 12, precision), Printf("%12.*e", precision, v)) << v;
        }
    }
}

// Values that exercise every path of the fixed conversion: all magnitudes from random bit
// patterns, decimal ties and near-ties at the printed precision, small integers and halves.
double RandomValue(std::mt19937_64& random, int precision) {
    // The low bits of the next draw pick one of the four cases with equal weight.
    switch (random() % 4) {
        case 0: {
            double v;
            // Any 64-bit pattern is a double, so this case also yields infinities, NaNs,
            // subnormals and both zeros.
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        case 1: {
            // n + 1/2 unit of the last printed digit, give or take a few units in the last place.
            const double unit = std::pow(10.0, -precision);
            // The multiplier runs from -999999.5 to 999999.5 in whole steps. At precision 2 a draw
            // of 1000000 gives 0.005, a tie at the second decimal as near as a double can hold it.
            const double tie = (static_cast<double>(random() % 2000000) - 1000000.0 + 0.5) * unit;
            // steps lies in -3..3, and each step moves one representable double up or down, so the
            // value lands just above, on, or just below the computed tie.
            const int steps = static_cast<int>(random() % 7) - 3;
            double v = tie;
            for (int i = 0; i < std::abs(steps); ++i) {
                v = std::nextafter(v, steps > 0 ? 1e300 : -1e300);
            }
            return v;
        }
        case 2:
            // An integer below 100000 in magnitude, divided by a power of two from 1 to 2048, is
            // held exactly. This gives exact halves such as 5/2 = 2.5 and other dyadic ties.
            return static_cast<double>(static_cast<std::int64_t>(random() % 200000) - 100000) /
                   static_cast<double>(1ULL << (random() % 12));
        default: {
            std::uniform_real_distribution<double> range(-1e6, 1e6);
            // Scales a uniform draw by 10^-16 through 10^7, spreading magnitudes up to about 1e13
            // and down to tiny fractions.
            return range(random) * std::pow(10.0, static_cast<int>(random() % 24) - 16);
        }
    }
}

TEST(TextFormatTest, RandomFixedConversionsMatchTheCLibrary) {
    std::mt19937_64 random(20240131);
    constexpr int kRounds = 200000;
    int mismatches = 0;
    char ours[kMaxConversionChars];
    char theirs[1024];
    // Stops after ten mismatches so that one fault cannot flood the log with thousands of
    // failures; the count is still checked at the end.
    for (int i = 0; i < kRounds && mismatches < 10; ++i) {
        const int precision = static_cast<int>(random() % 11);
        const int width = static_cast<int>(random() % 13);
        const double value = RandomValue(random, precision);
        // FormatFixed writes into a buffer of kMaxConversionChars and returns the end of what it
        // wrote, so the length is end - ours and no terminator is involved.
        const char* end = FormatFixed(ours, value, width, precision);
        const int n = std::snprintf(theirs, sizeof theirs, "%*.*f", width, precision, value);
        if (std::string_view(ours, static_cast<std::size_t>(end - ours)) !=
            std::string_view(theirs, static_cast<std::size_t>(n))) {
            ++mismatches;
            ADD_FAILURE() << "%" << width << "." << precision << "f of " << theirs;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(TextFormatTest, RandomIntegerConversionsMatchTheCLibrary) {
    std::mt19937_64 random(7);
    char ours[kMaxConversionChars];
    char theirs[128];
    for (int i = 0; i < 200000; ++i) {
        // Shifting a random 64-bit value right by 0 to 63 places keeps its sign and spreads
        // magnitudes over every size, down to 0 and -1.
        const auto value = static_cast<long long>(random()) >> (random() % 64);
        const int width = static_cast<int>(random() % 12);
        const int digits = static_cast<int>(random() % 6);
        const char* end = FormatInt(ours, value, width, digits);
        const int n = std::snprintf(theirs, sizeof theirs, "%*.*lld", width, digits, value);
        // ASSERT stops at the first mismatch, since one failure out of 200000 is enough to report.
        ASSERT_EQ(std::string_view(ours, static_cast<std::size_t>(end - ours)),
                  std::string_view(theirs, static_cast<std::size_t>(n)));
    }
}

TEST(TextFormatTest, LineBufferKeepsLinesLongerThanItsBuffer) {
    // Huge values and long texts force the buffer to hand its text over mid-line; the string
    // must still get every character in order.
    std::string expected = "head";
    std::string out = "head";
    {
        LineBuffer line(out);
        for (int i = 0; i < 12; ++i) {
            // Every third value is 1e300, whose %9.3f text is over 300 characters long, far longer
            // than a normal line.
            const double value = i % 3 == 0 ? 1e300 : -12.3456 * i;
            line.Char(' ');
            line.Fixed(value, 9, 3);
            // Prints -i * 1000003 with at least three digits at width 12; for example, i 1 gives "
            // -1000003".
            line.Int(-i * 1000003LL, 12, 3);
            expected += ' ' + Printf("%9.3f", value) + Printf("%12.3lld", -i * 1000003LL);
        }
        const std::string text(3000, 'x');
        line.Text(text);
        line.Text("\r\n");
        expected += text + "\r\n";
        // Flush hands back the string, so text appended to it after the flush must land after
        // every character the line held.
        line.Flush().append("|tail");
        expected += "|tail";
    }
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace hydrel::text
