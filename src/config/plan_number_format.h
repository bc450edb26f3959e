#pragma once
// Numbers in the planning texts, always with "." as the decimal separator whatever the
// locale: the desktop program runs under the user's locale, the texts must not follow it.

#include <initializer_list>
#include <string>
#include <string_view>

namespace hydrel {

// `value` with `decimals` digits after the point, as printf "%.*f" in the C locale.
std::string FormatFixed(double value, int decimals);
// As printf "%.*g" in the C locale (15 significant digits by default, trailing zeros dropped).
std::string FormatGeneral(double value, int significant = 15);
std::string FormatInteger(long long value);

// Replaces each printf conversion of `format` ("%d", "%.2lf", ...) in turn by the next of the
// already formatted `values`; "%%" gives "%". Conversions without a value left become empty.
std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string> values);

}  // namespace hydrel
