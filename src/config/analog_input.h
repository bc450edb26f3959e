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

// Oxygen solubility of sea water in ml/l at `temperature` degrees C and `salinity` ppt (Weiss,
// 1970); 0 at or below absolute zero.
double OxygenSolubility(double temperature, double salinity);

}  // namespace hydrel
