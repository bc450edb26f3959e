#include "config/analog_input.h"

#include <cmath>

namespace hydrel {
namespace {

// The analog inputs span 0-5 V in 16-bit counts.
constexpr double kCountsPerVolt = 65535.0 / 5.0;
// Below this width the sensor range is taken as not set and the counts are shown raw.
constexpr double kMinimumRangeCounts = 1e-10;

constexpr double kKelvinOffset = 273.16;
// Weiss (1970) oxygen solubility, ml/l: ln C = A1 + A2 (100/T) + A3 ln(T/100) + A4 (T/100)
// + S (B1 + B2 (T/100) + B3 (T/100)^2), written here in the instrument software's arrangement.
constexpr double kLnTerm = 143.3483;
constexpr double kInverseTerm = 24963.39;
constexpr double kConstantTerm = -173.4292;
constexpr double kLinearTerm = -21.8492;
constexpr double kSalinityConstant = -0.033096;
constexpr double kSalinityLinear = 0.014259;
constexpr double kSalinitySquare = -0.0017;
// Millilitres of oxygen to milligrams.
constexpr double kMgPerMl = 1.4276;
constexpr double kPercent = 100.0;

constexpr double kFullScaleCount = 65535.0;
constexpr double kDisplaySpanTemperature = 20.0;  // degrees C

}  // namespace

double OxygenSolubility(double temperature, double salinity) {
    const double kelvin = temperature + kKelvinOffset;
    if (!(kelvin > 0)) return 0.0;
    const double h = kelvin * 0.01;
    const double lnC =
        kLnTerm * std::log(h) + kInverseTerm / kelvin + kConstantTerm + kLinearTerm * h +
        (kSalinityLinear * h + kSalinityConstant + kSalinitySquare * h * h) * salinity;
    return std::exp(lnC);
}

double CAnalogInput::ScaledValue(double temperature, double salinity, double count) const {
    const double s0 = sensorMin * kCountsPerVolt;
    const double s1 = sensorMax * kCountsPerVolt;
    const double width = s1 - s0;
    if (std::fabs(width) < kMinimumRangeCounts) return count;
    double value = (unitMax - unitMin) / width * (count - s0) + unitMin;
    if (conversion == kConversionDissolvedOxygen) {
        value = value / kPercent * OxygenSolubility(temperature, salinity) * kMgPerMl;
    }
    return value + offset;
}

AnalogSpan DisplaySpan(const CAnalogInput& input, double salinity) {
    if (input.conversion == kConversionNone) return {input.unitMin, input.unitMax};
    return {input.ScaledValue(kDisplaySpanTemperature, salinity, 0.0),
            input.ScaledValue(kDisplaySpanTemperature, salinity, kFullScaleCount)};
}

}  // namespace hydrel
