#include "calib/measurement_setup.h"

#include <algorithm>

#include "config/config_records.h"
#include "config/instrument_type.h"

namespace hydrel::calib {

namespace {

using namespace config;

// Velocimeters average over sample counts, not seconds: these give a short average.
constexpr std::uint16_t kSwivoAverage = 256;
constexpr std::uint16_t kMicrolaAverage = 25000;
constexpr std::size_t kVelocimeterWord452 = 452;
constexpr std::uint16_t kModeClearedBits = (1u << 1) | (1u << 7);
constexpr std::uint16_t kTimingControlRate = 2;  // bits 0-1
constexpr std::uint16_t kTimingControlRateMask = 0x3;
constexpr std::uint16_t kTestClearedBit = 1u << 14;
constexpr std::uint16_t kCoordinatesEnu = 0;
constexpr std::uint16_t kCoordinatesXyz = 1;

void SetVelocimeterAverage(CTsConf& conf, std::uint16_t average) {
    conf.SetAverageInterval(average);
    conf.User()[kVelocimeterWord452] = 0;
    conf.User()[kVelocimeterWord452 + 1] = 0;
}

void SetProfilerOneSecond(CTsConf& conf) {
    conf.SetMeasurementInterval(1);
    conf.SetAverageInterval(1);
    conf.SetModeWord(conf.ModeWord() & ~kModeClearedBits);
    conf.SetTimingControl(static_cast<std::uint16_t>(
        (conf.TimingControl() & ~kTimingControlRateMask) | kTimingControlRate));
    conf.SetModeTestWord(conf.ModeTestWord() & ~kTestClearedBit);
    // The wave block goes back to its defaults: no wave burst in a one-second measurement.
    CTsConf defaults;
    defaults.SetUserDefaults(conf.Type());
    std::copy_n(defaults.User().begin() + user::kWaveBlock, user::kWaveBlockBytes,
                conf.User().begin() + user::kWaveBlock);
}

}  // namespace

bool ApplyTemperatureSetup(CTsConf& conf) {
    switch (conf.Type()) {
        case InstrumentType::Swivo:
        case InstrumentType::Microla:
        case InstrumentType::Hydrel:
        case InstrumentType::Cirrova:
        case InstrumentType::Wavo:
        case InstrumentType::Flowa:
        case InstrumentType::Longra:
            break;
        default:
            return false;
    }
    // Without a compass the instrument cannot give earth coordinates.
    if (!conf.HasCompass() && conf.CoordinateSystem() == kCoordinatesEnu) {
        conf.SetCoordinateSystem(kCoordinatesXyz);
    }
    if (conf.Type() == InstrumentType::Swivo) {
        SetVelocimeterAverage(conf, kSwivoAverage);
    } else if (conf.Type() == InstrumentType::Microla) {
        SetVelocimeterAverage(conf, kMicrolaAverage);
    } else {
        SetProfilerOneSecond(conf);
    }
    conf.SetModeWord(conf.ModeWord() | user::kModeBit5);
    return true;
}

}  // namespace hydrel::calib
