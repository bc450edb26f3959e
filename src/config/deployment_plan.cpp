#include "config/deployment_plan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>
#include <limits>

#include "data/byte_order.h"
#include "data/system_time.h"

namespace hydrel {
namespace {

using namespace plan;

// The model every new plan starts from: a 2 MHz head with three beams.
constexpr double kDefaultFrequency = 2000000.0;
constexpr int kDefaultBeams = 3;
// SetDefaults keeps the requested beam count only for heads with more than three beams.
constexpr int kFewestBeamsKept = 4;
constexpr int kTypeCount = 7;

// Defaults of a deep-water Hydrel plan.
constexpr long long kDefaultMeasurementInterval = 600;  // s
constexpr double kDeepWaterBlanking = 50.0;             // cm
constexpr double kShallowBlanking = 35.0;               // cm
constexpr double kDefaultSoundSpeed = 1525.0;           // m/s
constexpr double kDefaultSalinity = 35.0;               // ppt
constexpr long long kDefaultDiagnosticsSamples = 20;
constexpr std::int32_t kDefaultDiagnosticsInterval = 43200;  // s, every 12 hours
constexpr long long kDefaultDiagnosticsCell = 1;
constexpr long long kDefaultDiagnosticsPings = 20;
constexpr double kDefaultTransmitLength = 75.0;        // cm
constexpr double kDefaultReceiveLength = 75.0;         // cm
constexpr double kDefaultPingIntervalLength = 1000.0;  // cm
constexpr double kDefaultBurstValue = 512.0;
constexpr double kDefaultDuration = 30.0;         // days
constexpr double kDefaultBatteryCapacity = 50.0;  // Wh, the alkaline pack
constexpr long long kDefaultWaveWord = 42;
constexpr double kDefaultCellSize = 1.0;  // m

// The environment selection the defaults of the other instrument types leave behind; the
// compass site rule of the Hydrel reads it.
constexpr std::int32_t kEnvironmentLeftByOtherTypes = 2;
// Neutral values of the other types' wave-processing block.
constexpr double kWaveHalf = 0.5;
constexpr double kWaveFifth = 0.2;

double ReadF64(const std::uint8_t* p) {
    const std::uint64_t bits =
        static_cast<std::uint64_t>(ReadU32(p)) | (static_cast<std::uint64_t>(ReadU32(p + 4)) << 32);
    return std::bit_cast<double>(bits);
}

void WriteF64(std::uint8_t* p, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    WriteU32(p, static_cast<std::uint32_t>(bits));
    WriteU32(p + 4, static_cast<std::uint32_t>(bits >> 32));
}

// The computer's local time now, as an OLE automation date.
double LocalNow() {
    const std::int64_t now = std::time(nullptr);
    CSystemTime time;
    time.SetFromTimeT(&now);
    return time.GetDate();
}

}  // namespace

CConfig::CConfig() { Init(); }

// --- Field access ----------------------------------------------------------------------------

std::uint16_t CConfig::Get(U16Field field) const { return ReadU16(image_.data() + field.offset); }

void CConfig::Set(U16Field field, long long value) {
    const long long held =
        std::clamp<long long>(value, 0, std::numeric_limits<std::uint16_t>::max());
    WriteU16(image_.data() + field.offset, static_cast<std::uint16_t>(held));
}

std::int32_t CConfig::Get(I32Field field) const { return ReadI32(image_.data() + field.offset); }

void CConfig::Set(I32Field field, std::int32_t value) {
    WriteI32(image_.data() + field.offset, value);
}

double CConfig::Get(F64Field field) const { return ReadF64(image_.data() + field.offset); }

void CConfig::Set(F64Field field, double value) { WriteF64(image_.data() + field.offset, value); }

std::string CConfig::Get(TextField field) const {
    const char* text = reinterpret_cast<const char*>(image_.data() + field.offset);
    // A file may hold the field without its terminator; never read past the field.
    return std::string(text, strnlen(text, field.capacity - 1));
}

void CConfig::Set(TextField field, std::string_view text) {
    std::uint8_t* out = image_.data() + field.offset;
    std::memset(out, 0, field.capacity);
    const std::size_t length = std::min(text.size(), field.capacity - 1);
    std::memcpy(out, text.data(), length);
}

// --- Construction and defaults ---------------------------------------------------------------

void CConfig::Init() {
    Set(kPingPower, 0.0);
    Set(kEnergy, 0.0);
    for (const I32Field flag :
         {kVariantA, kHighResolutionVariant, kVariantB, kOtherTypeFlag28, kOtherTypeFlag32,
          kOtherTypeFlag40, kOtherTypeFlag44, kImmEnabled, kImmLowPower, kImmAscii,
          kShortAverageMode, kVx9srSerial, kOtherTypeFlag676, kOtherTypeFlag1230,
          kOtherTypeFlag1246, kRawMagnetometer}) {
        Set(flag, 0);
    }
    Set(kImmDeviceId, 0);
    Set(kDeepWaterModel, 1);
    std::fill(image_.begin() + kWaveBlockBegin, image_.begin() + kWaveBlockEnd, 0);
    Set(kWaveBlockHalf, kWaveHalf);
    Set(kWaveBlockFifth, kWaveFifth);
    Set(kWaveBlockOne, 1);
    // Each type's defaults leave traces in fields the others read (the site selections), so
    // all of them are built in turn before the Hydrel's own.
    for (int type = 0; type < kTypeCount; ++type) {
        SetDefaults(kDefaultFrequency, kDefaultBeams, type, 0);
    }
    SetDefaults(kDefaultFrequency, kDefaultBeams, 0, 0);
}

void CConfig::SetDefaults(double frequency, int beams, int type, int /*variant*/) {
    Set(kType, type);
    Set(kFormatMark, kFormatMarkValue);
    Set(kFrequency, frequency);
    Set(kBeams, beams < kFewestBeamsKept ? kDefaultBeams : beams);
    Set(kWaveWord, kDefaultWaveWord);
    Set(kHeadBeams, beams);
    Set(kBatteryCapacity, kDefaultBatteryCapacity);
    Set(kCells, 1);
    Set(kCellSize, kDefaultCellSize);
    Set(kBatteryPack, 0);
    Set(kFourHzMode, 0);
    if (type == static_cast<int>(InstrumentType::Hydrel)) {
        SetHydrelDefaults();
    } else {
        // The planning branches of the other instruments are carried, not planned; what
        // their defaults leave in the shared site selection is kept.
        Set(kEnvironment, kEnvironmentLeftByOtherTypes);
    }
    Set(kAssumedDuration, kDefaultDuration);
    Set(kImported, 0);
    Set(kHardwareMode, 0);
    DeriveHardware();
    Set(kDeploymentStart, LocalNow());
    Set(kDeploymentName, "");
    Set(kComments, "");
    Recompute();
}

void CConfig::SetHydrelDefaults() {
    const long long m = kDefaultMeasurementInterval;
    Set(kMeasurementInterval, m);
    Set(kAverageInterval, CapAverageInterval(static_cast<unsigned>(m)));
    Set(kBlanking, IsOn(kDeepWaterModel) ? kDeepWaterBlanking : kShallowBlanking);
    Set(kAutomaticLoad, 1);
    Set(kCoordinateSystem, 0);
    // Site rule: a sheltered site (0) or a moderate one (1) checks the compass every one or
    // two seconds, any other site once per measurement.
    switch (Get(kEnvironment)) {
        case 0:
            Set(kCompassUpdateRate, std::min(1LL, m));
            break;
        case 1:
            Set(kCompassUpdateRate, std::min(2LL, m));
            break;
        default:
            Set(kCompassUpdateRate, m);
            break;
    }
    Set(kPowerLevel, kPowerHigh);
    Set(kFixedSoundSpeed, 0);
    Set(kSoundSpeed, kDefaultSoundSpeed);
    Set(kSalinity, kDefaultSalinity);
    Set(kDiagnostics, 1);
    Set(kLegacyDiagnosticsInterval, 0);
    Set(kDiagnosticsSamples, kDefaultDiagnosticsSamples);
    Set(kDiagnosticsInterval, kDefaultDiagnosticsInterval);
    Set(kWrapMode, 0);
    Set(kSerialCt, 0);
    Set(kRawMagnetometer, 0);
    Set(kInput1, 0);
    Set(kInput2, 0);
    Set(kOutputPower, 0);
    Set(kSondeOnInput3, 0);
    Set(kImmEnabled, 0);
    Set(kImmDeviceId, 0);
    Set(kImmLowPower, 0);
    Set(kImmAscii, 0);
    Set(kTransmitLength, kDefaultTransmitLength);
    Set(kReceiveLength, kDefaultReceiveLength);
    Set(kPingIntervalLength, kDefaultPingIntervalLength);
    Set(kBurstValue, kDefaultBurstValue);
    Set(kT1SecondLag, 0);
    Set(kTimingModeFlag, 1);
    Set(kUserWord458, 0);
    Set(kDiagnosticsCell, kDefaultDiagnosticsCell);
    Set(kDiagnosticsPings, kDefaultDiagnosticsPings);
    Set(kModelFlag, 0);
}

// --- Recompute -------------------------------------------------------------------------------

int CConfig::Recompute() {
    notices_.clear();
    if (Type() != InstrumentType::Hydrel) {
        // Plans of the other instruments are carried only: no timing, no check, no budget.
        for (const F64Field result : {kBatteryUtilization, kHorizontalPrecision, kVerticalPrecision,
                                      kMemoryRequired, kPingPower, kEnergy}) {
            Set(result, 0.0);
        }
        return kPlanValid;
    }
    const bool fourHz = IsOn(kFourHzMode);
    if (IsOn(kHardwareMode)) {
        DeriveFromHardware();
    } else {
        DeriveHardware();
        // An entered load is shown back quantised to whole pings.
        Set(kMeasurementLoad, LoadFromPings(Get(kPings), Get(kBeams), fourHz));
    }
    // Instruments with a serial beginning "VX9SR" are planned without the checks.
    const int result = IsOn(kVx9srSerial) ? kPlanValid : Validate();
    RunBudget();
    Set(kLoadCopy, Get(kMeasurementLoad));
    return result;
}

}  // namespace hydrel
