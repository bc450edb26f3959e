#include "config/plan_number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace hydrel {
namespace {

// Room for any double in fixed notation with a sensible number of decimals.
constexpr std::size_t kNumberBuffer = 512;
constexpr int kMaxDecimals = 100;

// The words printf prints for values that are no number; to_chars would print "inf" too,
// but spells NaN differently across libraries.
std::string NonFinite(double value) {
    if (std::isnan(value)) return "nan";
    return value < 0 ? "-inf" : "inf";
}

std::string ToChars(double value, std::chars_format format, int precision) {
    if (!std::isfinite(value)) return NonFinite(value);
    std::array<char, kNumberBuffer> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    if (result.ec != std::errc{}) return NonFinite(value);
    return std::string(buffer.data(), result.ptr);
}

bool IsConversionLetter(char c) { return std::strchr("diouxXeEfFgGaAcsp", c) != nullptr; }

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > kMaxDecimals) decimals = kMaxDecimals;
    // Values beyond 1e300 do not fit fixed notation in the buffer; they never occur in a plan.
    if (std::isfinite(value) && std::fabs(value) > 1e300) {
        return ToChars(value, std::chars_format::scientific, decimals);
    }
    return ToChars(value, std::chars_format::fixed, decimals);
}

std::string FormatGeneral(double value, int significant) {
    if (significant < 1) significant = 1;
    if (significant > kMaxDecimals) significant = kMaxDecimals;
    return ToChars(value, std::chars_format::general, significant);
}

std::string FormatInteger(long long value) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string> values) {
    std::string out;
    out.reserve(format.size() + 32);
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Skip flags, width, precision and length up to the conversion letter.
        std::size_t end = i + 1;
        while (end < format.size() && !IsConversionLetter(format[end])) ++end;
        if (next != values.end()) out += *next++;
        i = end;
    }
    return out;
}

}  // namespace hydrel
