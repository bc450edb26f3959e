// Compares the fixed, exponent and integer conversions with the C library's printf for
// arbitrary values, widths and precisions.

#include "files/text_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Aborting makes the fuzzer record a crash whenever our text differs from the C library's;
// `length` is the count snprintf returned.
void Check(std::string_view ours, const char* theirs, int length) {
    if (ours != std::string_view(theirs, static_cast<std::size_t>(length))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hydrel::text;
    constexpr std::size_t kInputBytes = 10;
    if (size < kInputBytes) return 0;
    double value;
    // The first eight bytes are taken as raw double bits, so NaN, infinities, subnormals and
    // negative zero all reach the conversions.
    std::memcpy(&value, data, sizeof value);
    const int width = data[8] % 20;
    // Width runs over 0..19 and precision over 0..kMaxPrecision.
    const int precision = data[9] % (kMaxPrecision + 1);
    char ours[kMaxConversionChars];
    char theirs[1024];

    const char* end = FormatFixed(ours, value, width, precision);
    int n = std::snprintf(theirs, sizeof theirs, "%*.*f", width, precision, value);
    Check(std::string_view(ours, static_cast<std::size_t>(end - ours)), theirs, n);

    end = FormatExponent(ours, value, width, precision);
    n = std::snprintf(theirs, sizeof theirs, "%*.*e", width, precision, value);
    Check(std::string_view(ours, static_cast<std::size_t>(end - ours)), theirs, n);

    long long integer;
    std::memcpy(&integer, data, sizeof integer);
    // The integer precision runs over 0..7; for example, a precision of 13 gives 5, compared with
    // "%*.5lld".
    const int digits = precision % 8;
    end = FormatInt(ours, integer, width, digits);
    n = std::snprintf(theirs, sizeof theirs, "%*.*lld", width, digits, integer);
    Check(std::string_view(ours, static_cast<std::size_t>(end - ours)), theirs, n);

    // The same bits read as unsigned, so a negative integer shows its two's-complement digits, in
    // the upper case that %llX uses.
    end = FormatHex(ours, static_cast<unsigned long long>(integer), width, digits);
    n = std::snprintf(theirs, sizeof theirs, "%*.*llX", width, digits,
                      static_cast<unsigned long long>(integer));
    Check(std::string_view(ours, static_cast<std::size_t>(end - ours)), theirs, n);
    return 0;
}
