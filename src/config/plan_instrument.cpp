// The plan and the instrument's user configuration record: the plan is written into the record
// before a deployment starts, and read back from a connected instrument.

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "math/rounding.h"

namespace hydrel {
namespace {

using namespace plan;
namespace user = config::user;
namespace hw = config::hw;

// Stored when the record holds zero days, so an imported plan never gets an assumed duration of
// zero.
constexpr double kDefaultDurationDays = 30.0;
// Stored as the cell size of every Hydrel import; the record's cell size is not read.
constexpr double kImportedCellSize = 0.75;  // m
// The record's head frequency is multiplied by this before it is stored, so a record value of 2
// becomes 2000 in the plan.
constexpr double kKilohertz = 1000.0;
// A serial number with this prefix marks both kVx9srSerial and kVariantA on import, whatever the
// variant code says.
constexpr const char* kVx9srPrefix = "VX9SR";

// Saturates instead of wrapping: -5 gives 0 and 70000 gives 65535, so an out-of-range plan value
// never reaches the record as a wrapped 16-bit number.
std::uint16_t Word(long long value) {
    return static_cast<std::uint16_t>(
        std::clamp<long long>(value, 0, std::numeric_limits<std::uint16_t>::max()));
}

// Changes only the bits of `bit` and leaves the others as they were: word 0x0005 with bit 0x0004
// turned off gives 0x0001.
std::uint16_t WithBit(std::uint16_t word, std::uint16_t bit, bool on) {
    return static_cast<std::uint16_t>(on ? (word | bit) : (word & ~bit));
}

bool HasBit(std::uint16_t word, std::uint16_t bit) { return (word & bit) != 0; }

// Days as the whole number the record holds.
std::uint16_t WholeDays(double days) {
    // NaN or infinity gives 0. Finite days are truncated toward zero, then clamped, so 12.9
    // becomes 12 and -3 becomes 0.
    if (!std::isfinite(days)) return 0;
    return Word(static_cast<long long>(std::clamp(std::trunc(days), 0.0, 65535.0)));
}

}  // namespace

// Starts from the record's user defaults for this plan's type, then overwrites each word the plan
// controls. Bits of the timing, mode and test words that no setting touches keep their default
// values, so the defaults must be set first.
void CConfig::ExportToInstrument(CTsConf& conf) const {
    conf.SetUserDefaults(Type());

    conf.SetMeasurementInterval(Get(kMeasurementInterval));
    conf.SetAverageInterval(Get(kAverageInterval));
    conf.SetCompassUpdateRate(Get(kCompassUpdateRate));

    std::uint16_t timing = conf.TimingControl();
    // Clamping keeps the shifted level within the power levels the page offers before it is merged
    // under kPowerLevelMask.
    const int level = std::clamp(Get(kPowerLevel), kPowerHigh, kPowerLow);
    timing = static_cast<std::uint16_t>((timing & ~user::kPowerLevelMask) |
                                        (level << user::kPowerLevelShift));
    timing = WithBit(timing, user::kProfileContinuous, Get(kProfileContinuous) == 1);
    // The record's bit is the inverse of the plan flag: it is set when kTimingModeFlag is 0, and
    // the import reverses this.
    timing = WithBit(timing, user::kTimingModeClear, Get(kTimingModeFlag) == 0);
    conf.SetTimingControl(timing);

    std::uint16_t mode = conf.ModeWord();
    mode = WithBit(mode, user::kModeFixedSoundSpeed, Get(kFixedSoundSpeed) == 1);
    mode = WithBit(mode, user::kModeDiagnostics, Get(kDiagnostics) == 1);
    mode = WithBit(mode, user::kModeRawMagnetometer, Get(kRawMagnetometer) == 1);
    // Bit 4 is always written cleared, whatever the defaults held.
    mode = WithBit(mode, user::kModeBit4, false);
    mode = WithBit(mode, user::kModeOutputPower, Get(kOutputPower) == 1);
    mode = WithBit(mode, user::kModeSerialCt, Get(kSerialCt) == 1);
    conf.SetModeWord(mode);

    conf.SetSoundSpeed(Get(kSoundSpeed));
    conf.SetSalinity(Get(kSalinity));
    // A negative interval is written as 0, because the record field is unsigned.
    conf.SetDiagnosticsInterval(static_cast<std::uint32_t>(std::max(Get(kDiagnosticsInterval), 0)));
    conf.SetDiagnosticsSamples(Get(kDiagnosticsSamples));
    conf.SetWrapMode(Get(kWrapMode));
    conf.EncodeAnalogInputs(Get(kInput1), Get(kInput2));

    std::uint16_t test = conf.ModeTestWord();
    test = WithBit(test, user::kTestSondeMs5, Get(kSondeOnInput3) == 1);
    test = WithBit(test, user::kTestModelFlag, Get(kModelFlag) == 1);
    // When the record has no modem support, neither the IMM bits nor the device id are written,
    // and the test word keeps its default IMM bits.
    if (conf.SupportsImm()) {
        test = WithBit(test, user::kTestImmEnabled, Get(kImmEnabled) != 0);
        test = WithBit(test, user::kTestImmLowPower, Get(kImmLowPower) == 1);
        test = WithBit(test, user::kTestImmAscii, Get(kImmAscii) == 1);
        conf.SetImmDeviceId(Get(kImmDeviceId));
    }
    conf.SetModeTestWord(test);

    // The record always gets a single cell whose size is the plan's T3, and T3 is also written as
    // its own word below.
    conf.SetCells(1);
    conf.SetCellSize(Get(kT3));
    conf.SetDiagnosticsCell(Get(kDiagnosticsCell));
    conf.SetDiagnosticsPings(Get(kDiagnosticsPings));
    conf.SetCoordinateSystem(Word(Get(kCoordinateSystem)));
    conf.SetT1(Get(kT1));
    conf.SetSecondLagT1(Get(kT1SecondLag));
    conf.SetT2(Get(kT2));
    conf.SetT3(Get(kT3));
    conf.SetT4(Get(kT4));
    conf.SetT5(Get(kT5));
    conf.SetPings(Get(kPings));
    conf.SetBeams(Get(kBeams));
    conf.SetWord458(Get(kUserWord458));
    conf.SetWaveWord(Get(kWaveWord));

    conf.SetDeploymentName(Get(kDeploymentName));
    conf.SetDeploymentTime(Get(kDeploymentStart));
    conf.SetComments(Get(kComments));
    // Only whole days are written, so 30.7 days are exported as 30.
    conf.SetAssumedDuration(WholeDays(Get(kAssumedDuration)));
}

// Classify runs on a copy, and that copy is also asked about modem support below. Common words are
// read for every type, and Hydrel-only words are read through ImportHydrelFields. The caller's
// hardware mode is applied only after Recompute and is returned unchanged.
int CConfig::ImportFromInstrument(const CTsConf& conf, int hardwareMode) {
    CTsConf classified = conf;
    const InstrumentType type = classified.Classify();
    const std::uint16_t days = conf.AssumedDuration();
    Set(kAssumedDuration, days == 0 ? kDefaultDurationDays : static_cast<double>(days));
    Set(kType, static_cast<std::int32_t>(type));

    const std::uint16_t variant = conf.VariantCode();
    const bool vx9sr = conf.SerialNumber().starts_with(kVx9srPrefix);
    SetOn(kVariantA, vx9sr || variant == hw::kVariantAst || variant == hw::kVariantWpc ||
                         variant == hw::kVariantIce);
    SetOn(kHighResolutionVariant, variant == hw::kVariantHighResolution);
    SetOn(kVariantB, variant == hw::kVariantB);
    SetOn(kVx9srSerial, vx9sr);
    // A zero wave word leaves the plan's current value in place.
    if (conf.WaveWord() != 0) Set(kWaveWord, conf.WaveWord());

    const std::uint16_t test = conf.ModeTestWord();
    // Modem settings are read only for Hydrel and Cirrova records with modem support; otherwise
    // the plan keeps its current modem settings.
    if ((type == InstrumentType::Hydrel || type == InstrumentType::Cirrova) &&
        classified.SupportsImm()) {
        SetOn(kImmEnabled, HasBit(test, user::kTestImmEnabled));
        Set(kImmDeviceId, conf.ImmDeviceId());
        SetOn(kImmLowPower, HasBit(test, user::kTestImmLowPower));
        SetOn(kImmAscii, HasBit(test, user::kTestImmAscii));
    }
    // Cleared for every type; only ImportHydrelFields sets it again from the test word.
    Set(kSondeOnInput3, 0);
    Set(kFrequency, conf.HeadFrequency() * kKilohertz);

    Set(kT1, conf.T1());
    Set(kT1SecondLag, conf.SecondLagT1());
    Set(kT2, conf.T2());
    Set(kT3, conf.T3());
    Set(kT4, conf.T4());
    Set(kT5, conf.T5());
    Set(kPings, conf.Pings());
    Set(kHeadBeams, conf.HeadBeams());
    // Beams are capped at the head's count, so a record with 4 beams on a 3-beam head imports as
    // 3.
    Set(kBeams, std::min(conf.HeadBeams(), conf.Beams()));
    const std::uint16_t timing = conf.TimingControl();
    SetOn(kProfileContinuous, HasBit(timing, user::kProfileContinuous));
    SetOn(kTimingModeFlag, !HasBit(timing, user::kTimingModeClear));
    const auto spare = conf.SpareTimingWords();
    Set(kSpareTiming0, spare[0]);
    Set(kSpareTiming1, spare[1]);
    Set(kSpareTiming2, spare[2]);
    Set(kDiagnosticsCell, conf.DiagnosticsCell());
    Set(kDiagnosticsPings, conf.DiagnosticsPings());
    Set(kUserWord458, conf.Word458());
    // 4 Hz mode is inferred from T5 alone. It must be set before ImportHydrelFields, which uses it
    // to compute the measurement load.
    SetOn(kFourHzMode, conf.T5() == user::kT5FourHz);
    SetOn(kModelFlag, HasBit(test, user::kTestModelFlag));

    if (type == InstrumentType::Hydrel) ImportHydrelFields(conf);

    Set(kImported, 1);
    // Recompute runs with hardware mode forced to 1, whatever the caller passed.
    Set(kHardwareMode, 1);
    Recompute();
    Set(kHardwareMode, hardwareMode);
    return hardwareMode;
}

// The measurement load is rebuilt from pings, beams and the 4 Hz flag, and automatic load is
// switched off so that this load is kept. The power level is unpacked with the same mask and shift
// the export uses.
void CConfig::ImportHydrelFields(const CTsConf& conf) {
    const std::uint16_t timing = conf.TimingControl();
    const std::uint16_t mode = conf.ModeWord();
    const std::uint16_t test = conf.ModeTestWord();
    Set(kMeasurementInterval, conf.MeasurementInterval());
    Set(kAverageInterval, conf.AverageInterval());
    Set(kMeasurementLoad, LoadFromPings(conf.Pings(), conf.Beams(), IsOn(kFourHzMode)));
    Set(kAutomaticLoad, 0);
    Set(kCompassUpdateRate, conf.CompassUpdateRate());
    Set(kCoordinateSystem, conf.CoordinateSystem());
    Set(kPowerLevel, (timing & user::kPowerLevelMask) >> user::kPowerLevelShift);
    SetOn(kFixedSoundSpeed, HasBit(mode, user::kModeFixedSoundSpeed));
    Set(kSoundSpeed, conf.FixedSoundSpeed());
    Set(kSalinity, conf.Salinity());
    Set(kDiagnostics, HasBit(mode, user::kModeDiagnostics) ? 1 : 0);
    // Capped at the largest int32 so that a large unsigned record value cannot turn negative in
    // the plan.
    Set(kDiagnosticsInterval,
        static_cast<std::int32_t>(std::min<std::uint32_t>(
            conf.DiagnosticsInterval(),
            static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))));
    Set(kDiagnosticsSamples, conf.DiagnosticsSamples());
    Set(kWrapMode, conf.WrapMode());
    SetOn(kRawMagnetometer, HasBit(mode, user::kModeRawMagnetometer));
    const AnalogInputs inputs =
        DecodeAnalogInputWord(InstrumentType::Hydrel, conf.AnalogInputWord());
    Set(kInput1, inputs.in1);
    Set(kInput2, inputs.in2);
    SetOn(kSondeOnInput3, HasBit(test, user::kTestSondeMs5));
    SetOn(kOutputPower, HasBit(mode, user::kModeOutputPower));
    SetOn(kSerialCt, HasBit(mode, user::kModeSerialCt));
    Set(kCells, conf.Cells());
    Set(kCellSize, kImportedCellSize);
}

}  // namespace hydrel
