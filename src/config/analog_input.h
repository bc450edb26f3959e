#pragma once
// Scaling of the instrument's two external analog inputs from 16-bit counts (0-65535 for
// 0-5 V) to engineering units, with an optional dissolved-oxygen conversion.

#include <array>
#include <cstdint>
#include <string_view>

namespace hydrel {

// Values of CAnalogInput::conversion, in the order the conversion list offers them.
enum AnalogConversion : std::int32_t {
    kConversionNone = 0,
    kConversionDissolvedOxygen = 1,  // percent saturation to mg/l
};
inline constexpr std::array<std::string_view, 2> kAnalogConversionNames = {"NONE",
                                                                           "DO% sat -> mg/l (ppm)"};

class CAnalogInput {
public:
    virtual ~CAnalogInput() = default;

    // The engineering value of `count`: the sensor range [sensorMin, sensorMax] volts mapped
    // linearly onto [unitMin, unitMax], then the conversion, then the offset. A sensor range of
    // zero width returns the count itself. `temperature` (degrees C) and `salinity` (ppt) are
    // used by the dissolved-oxygen conversion only.
    double ScaledValue(double temperature, double salinity, double count) const;

    std::int32_t conversion = kConversionNone;
    double sensorMin = 0.0;  // volts at the low end of the sensor range
    double sensorMax = 5.0;  // volts at the high end
    double unitMin = 0.0;    // engineering value at sensorMin
    double unitMax = 65535.0;
    double offset = 0.0;  // added after the conversion
};

// The span of engineering values a chart axis gives an input: with a conversion, the converted
// values of count 0 and of full scale at 20 degrees C and `salinity` ppt (the conversion needs a
// temperature, and 20 degrees C is the typical water of a cast); without one, unit min to unit
// max.
struct AnalogSpan {
    double low = 0.0;
    double high = 0.0;
};
AnalogSpan DisplaySpan(const CAnalogInput& input, double salinity);

// Oxygen solubility of sea water in ml/l at `temperature` degrees C and `salinity` ppt (Weiss,
// 1970); 0 at or below absolute zero.
double OxygenSolubility(double temperature, double salinity);

}  // namespace hydrel
