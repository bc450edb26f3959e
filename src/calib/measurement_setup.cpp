/*
 * Rewrites the user configuration of `conf` in place for the short readings of the temperature and
 * pressure calibrations. Each entry point first rejects any type outside the seven it knows, then
 * chooses by instrument type. The two velocimeter types get a short sample-count average. Flowa
 * and the other profilers get a one-second or a ten-second set-up. Each profiler set-up ends by
 * replacing bits 0-1 of the timing control and restoring the wave block from a default record of
 * the same type, and both entry points finish by setting mode bit 5.
 */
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
// Bytes 452 and 453 of the user record; the velocimeter set-up and the high-resolution profiler
// both set them to zero.
constexpr std::size_t kVelocimeterWord452 = 452;
// Both bits are cleared by the one-second profiler set-up; the zero runs clear only bit 1, and
// Flowa's zero run sets bit 7 again.
constexpr std::uint16_t kModeClearedBits = (1u << 1) | (1u << 7);
constexpr std::uint16_t kTimingControlRate = 2;  // bits 0-1
constexpr std::uint16_t kTimingControlRateMask = 0x3;
constexpr std::uint16_t kTestClearedBit = 1u << 14;
constexpr std::uint16_t kCoordinatesEnu = 0;
constexpr std::uint16_t kCoordinatesXyz = 1;
// The automatic run in air needs only a reading every ten seconds, averaged briefly.
constexpr std::uint16_t kZeroRunInterval = 10;
constexpr std::uint16_t kZeroRunCompassRate = 10;
constexpr std::uint16_t kZeroRunPings = 1;
constexpr std::uint16_t kZeroRunLongRecorderAverage = 2;
constexpr std::uint16_t kFlowaZeroRunPings = 2;
constexpr std::uint16_t kFlowaZeroRunAverage = 2;
constexpr std::size_t kFlowaWord440 = 440;
constexpr std::uint16_t kFlowaWord440Value = 2;
constexpr std::uint16_t kModeBit1 = 1u << 1;
constexpr std::uint16_t kModeBit7 = 1u << 7;

// The average here is a sample count (256 or 25000), and bytes 452-453 are zeroed on every call.
void SetVelocimeterAverage(CTsConf& conf, std::uint16_t average) {
    conf.SetAverageInterval(average);
    conf.User()[kVelocimeterWord452] = 0;
    conf.User()[kVelocimeterWord452 + 1] = 0;
}

// Every bit above bits 0-1 is kept and `rate` is ORed in, so `rate` must fit in two bits: 0x00F1
// with rate 2 gives 0x00F2.
void SetTimingRate(CTsConf& conf, std::uint16_t rate) {
    conf.SetTimingControl(
        static_cast<std::uint16_t>((conf.TimingControl() & ~kTimingControlRateMask) | rate));
}

// The wave block goes back to its defaults: no wave burst in a short measurement.
void ClearWaveBlockAndTest(CTsConf& conf) {
    conf.SetModeTestWord(conf.ModeTestWord() & ~kTestClearedBit);
    // The defaults are built for this record's own type, so the copied wave bytes match it.
    CTsConf defaults;
    defaults.SetUserDefaults(conf.Type());
    std::copy_n(defaults.User().begin() + user::kWaveBlock, user::kWaveBlockBytes,
                conf.User().begin() + user::kWaveBlock);
}

void SetProfilerOneSecond(CTsConf& conf) {
    conf.SetMeasurementInterval(1);
    conf.SetAverageInterval(1);
    conf.SetModeWord(conf.ModeWord() & ~kModeClearedBits);
    SetTimingRate(conf, kTimingControlRate);
    ClearWaveBlockAndTest(conf);
}

// Flowa's run in air uses two pings averaged over 2, one reading every ten seconds, user bytes
// 440-441 set to 2 and 0, and timing rate 0.
void SetFlowaZeroRun(CTsConf& conf) {
    conf.SetPings(kFlowaZeroRunPings);
    conf.SetAverageInterval(kFlowaZeroRunAverage);
    conf.SetMeasurementInterval(kZeroRunInterval);
    conf.User()[kFlowaWord440] = kFlowaWord440Value;
    conf.User()[kFlowaWord440 + 1] = 0;
    conf.SetModeWord(static_cast<std::uint16_t>((conf.ModeWord() & ~kModeBit1) | kModeBit7));
    SetTimingRate(conf, 0);
    ClearWaveBlockAndTest(conf);
}

void SetProfilerZeroRun(CTsConf& conf) {
    conf.SetMeasurementInterval(kZeroRunInterval);
    conf.SetAverageInterval(conf.RecorderExtensionValid() ? kZeroRunLongRecorderAverage : 1);
    conf.SetCompassUpdateRate(kZeroRunCompassRate);
    conf.SetPings(kZeroRunPings);
    // Unlike the one-second set-up, only bit 1 is cleared here, and bit 7 keeps its value.
    conf.SetModeWord(conf.ModeWord() & ~kModeBit1);
    SetTimingRate(conf, 0);
    ClearWaveBlockAndTest(conf);
}

bool KnownType(InstrumentType type) {
    switch (type) {
        case InstrumentType::Swivo:
        case InstrumentType::Microla:
        case InstrumentType::Hydrel:
        case InstrumentType::Cirrova:
        case InstrumentType::Wavo:
        case InstrumentType::Flowa:
        case InstrumentType::Longra:
            return true;
        default:
            return false;
    }
}

// Without a compass the instrument cannot give earth coordinates.
void MeasureInInstrumentFrame(CTsConf& conf) {
    // Only ENU is switched to XYZ; any other coordinate system, and any instrument with a compass,
    // is left as it is.
    if (!conf.HasCompass() && conf.CoordinateSystem() == kCoordinatesEnu) {
        conf.SetCoordinateSystem(kCoordinatesXyz);
    }
}

}  // namespace

bool ApplyPressureSetup(CTsConf& conf, PressureRun run) {
    // This check runs first, so an unknown type returns false before any field is touched.
    if (!KnownType(conf.Type())) return false;
    // The velocimeters are matched before `run` is looked at, so both runs give them the same
    // short average.
    if (conf.Type() == InstrumentType::Swivo) {
        SetVelocimeterAverage(conf, kSwivoAverage);
    } else if (conf.Type() == InstrumentType::Microla) {
        SetVelocimeterAverage(conf, kMicrolaAverage);
    } else if (run == PressureRun::kZeroPressure && conf.Type() == InstrumentType::Flowa) {
        SetFlowaZeroRun(conf);
    } else if (run == PressureRun::kZeroPressure) {
        SetProfilerZeroRun(conf);
    } else {
        SetProfilerOneSecond(conf);
        if (conf.VariantCode() == hw::kVariantHighResolution) {
            conf.User()[kVelocimeterWord452] = 0;
            conf.User()[kVelocimeterWord452 + 1] = 0;
        }
        // Only the interactive profiler run moves to the instrument frame; the zero runs keep
        // their coordinates.
        MeasureInInstrumentFrame(conf);
    }
    // Mode bit 5 is set for every known type and every run.
    conf.SetModeWord(conf.ModeWord() | user::kModeBit5);
    return true;
}

bool ApplyTemperatureSetup(CTsConf& conf) {
    if (!KnownType(conf.Type())) return false;
    // Here the frame check comes first and applies to every known type, the velocimeters included.
    MeasureInInstrumentFrame(conf);
    if (conf.Type() == InstrumentType::Swivo) {
        SetVelocimeterAverage(conf, kSwivoAverage);
    } else if (conf.Type() == InstrumentType::Microla) {
        SetVelocimeterAverage(conf, kMicrolaAverage);
    } else {
        // Flowa has no branch of its own here and gets the one-second profiler set-up.
        SetProfilerOneSecond(conf);
    }
    conf.SetModeWord(conf.ModeWord() | user::kModeBit5);
    return true;
}

}  // namespace hydrel::calib
