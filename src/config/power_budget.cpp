/*
 * Turns a plan's timing, ping and sensor settings into its battery, precision and memory figures.
 * CConfig::RunBudget reads the plan fields into a BudgetInputs, and ComputeBudget runs the power,
 * precision and memory steps in turn, each filling its own fields of one BudgetResults. RunBudget
 * then writes the figures back into the plan. The steps share nothing but the inputs, so their
 * order does not change the result. Zero or negative intervals, pulse lengths and rates are raised
 * to 1 before any division, and an unset capacity is replaced by 1 Wh.
 */
#include "config/power_budget.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "config/deployment_plan.h"
#include "math/rounding.h"

namespace hydrel {
namespace {

// Days become hours for the energy terms and seconds for the memory count.
constexpr double kHoursPerDay = 24.0;
constexpr double kSecondsPerDay = 86400.0;

// --- Power -------------------------------------------------------------------------------------
// Watts per ping at each power level for the reference 75 cm pulse, on top of the receiver's
// fixed share; the deep-water transmitter draws less at full power.
constexpr std::array<double, 4> kPowerFactor{1.2, 0.68, 0.23, 0.11};
// Replaces only the full-power factor (index 0) when the deep-water model is on.
constexpr double kDeepWaterHighPowerFactor = 0.95;
constexpr double kReferencePulseCm = 75.0;
constexpr double kPingBaseWatts = 0.43;
constexpr double kSleepWatts = 0.0017;           // the whole deployment
constexpr double kIdleActiveWatts = 0.06;        // awake but not pinging
constexpr double kCompassWattSeconds = 0.5;      // one compass reading ...
constexpr double kCompassWatts = 0.045;          // ... at this draw
constexpr double kRawMagnetometerWatts = 0.013;  // while averaging
constexpr double kFourHzFactor = 4.0;
constexpr double kDiagnosticsExtraWatts = 0.0225;
// Inductive modem: energy of one transfer per measurement, by transmit power.
constexpr double kImmLowPowerWh = 0.015;
constexpr double kImmHighPowerWh = 0.05;
constexpr double kImmTransferScale = 10.0;
constexpr double kImmTransferBaseWh = 0.4995;
constexpr double kSmallestCapacity = 0.0001;  // Wh

// --- Precision -----------------------------------------------------------------------------------
// Single-ping standard deviation for a 1 cm pulse over one second, scaled by pings and pulse.
constexpr double kPrecisionConstant = 843.75;
constexpr double kDeepWaterHorizontalFactor = 0.9;
constexpr double kDeepWaterVerticalFactor = 1.37;
constexpr double kShallowVerticalFactor = 1.7;

// --- Memory --------------------------------------------------------------------------------------
// Record sizes in bytes: three bytes per beam plus the fixed part of each record kind.
constexpr double kBytesPerBeam = 3.0;
constexpr double kVelocityRecordFixed = 32.0;
constexpr double kSondeRecordFixed = 68.0;
constexpr double kRawMagnetometerRecordFixed = 42.0;
constexpr double kDiagnosticsHeaderBytes = 36.0;
constexpr double kBytesPerMegabyte = 1048576.0;

// Rounds a record size up to an even byte count: 41 becomes 42, and 42 stays 42.
double RoundUpToEven(double bytes) { return std::ceil(bytes / 2.0) * 2.0; }

double OneDecimal(double value) {
    if (!std::isfinite(value)) return value;
    return static_cast<double>(math::RoundHalfAway(value * 10.0)) / 10.0;
}

// Energy in Wh sums watts times hours: pinging at the load while averaging, sleep over the whole
// deployment, idle draw for the unloaded share of averaging, and compass readings.
void ComputePower(const BudgetInputs& in, BudgetResults& out) {
    const double hours = in.durationDays * kHoursPerDay;
    const double load = in.loadPercent / 100.0;
    const double m = std::max(in.measurementInterval, 1.0);
    const double a = std::max(in.averageInterval, 1.0);
    const double compass = std::max(in.compassUpdateRate, 1.0);
    const double pulse = std::max(in.transmitLength, 1.0);
    std::array<double, 4> factor = kPowerFactor;
    if (in.deepWaterModel) factor[0] = kDeepWaterHighPowerFactor;
    // The level is clamped between kPowerHigh and kPowerLow before it indexes the four factors.
    const int level = std::clamp(in.powerLevel, kPowerHigh, kPowerLow);

    // The average's share of each measurement interval: a = 60 s and m = 600 s over 10 days (240
    // h) give 24 active hours.
    const double activeHours = a / m * hours;
    // With a 75 cm pulse at index 0 and no deep-water model, this is 1.2 + 0.43 = 1.63 W.
    double power =
        pulse / kReferencePulseCm * factor[static_cast<std::size_t>(level)] + kPingBaseWatts;
    double energy = power * load * activeHours + hours * kSleepWatts +
                    (1.0 - load) * kIdleActiveWatts * activeHours +
                    kCompassWattSeconds / compass * kCompassWatts * activeHours;
    if (in.rawMagnetometer) energy += activeHours * kRawMagnetometerWatts;
    // Multiplies every term summed so far, sleep and compass included, and the ping power. The
    // diagnostics and modem terms below are added afterwards and are not multiplied, although the
    // diagnostics use the multiplied power.
    if (in.fourHz) {
        energy *= kFourHzFactor;
        power *= kFourHzFactor;
    }
    if (in.diagnostics) {
        // For example, 30 samples every 3600 s over 240 h give 2 diagnostics hours.
        const double diagnosticsHours =
            in.diagnosticsSamples / std::max(in.diagnosticsInterval, 1.0) * hours;
        const double diagnosticsLoad = in.diagnosticsLoadPercent / 100.0;
        energy += diagnosticsLoad * power * diagnosticsHours +
                  (1.0 - diagnosticsLoad) * kIdleActiveWatts * diagnosticsHours +
                  diagnosticsHours * kDiagnosticsExtraWatts;
    }
    if (in.immEnabled) {
        const double transfer = in.immLowPower ? kImmLowPowerWh : kImmHighPowerWh;
        // At high power one transfer costs 0.05 × 10 + 0.4995 = 0.9995; with m = 600 and 240 h
        // this adds about 0.4 Wh.
        energy += (transfer * kImmTransferScale + kImmTransferBaseWh) / m * hours;
    }
    out.pingPower = power;
    out.energy = energy;
    // The validation replaces an unset capacity by 1 Wh; plans that skip it get the same.
    const double capacity = in.batteryCapacity > kSmallestCapacity ? in.batteryCapacity : 1.0;
    // Whole percent, truncated: 12.7 Wh of a 50 Wh pack gives 25.4 and is stored as 25.
    out.batteryUtilization = std::trunc(energy * 100.0 / capacity);
}

void ComputePrecision(const BudgetInputs& in, BudgetResults& out) {
    // A plan always takes at least one ping; timing edited by hand may say 0.
    const double spread = std::sqrt(std::max(in.pings, 1.0) * std::max(in.averageInterval, 1.0));
    const double pulse = std::max(in.transmitLength, 1.0);
    // For example, 4 pings, a 60 s average and a 75 cm pulse give a spread of about 15.49 and h of
    // about 0.726. The shallow model then shows 0.7 horizontal and 1.2 vertical.
    const double h = kPrecisionConstant / (spread * pulse);
    // The deep-water model scales both components and divides them by the square root of 2. The
    // shallow model keeps h for horizontal and scales only the vertical component.
    if (in.deepWaterModel) {
        out.horizontalPrecision = OneDecimal(h * kDeepWaterHorizontalFactor / std::sqrt(2.0));
        out.verticalPrecision = OneDecimal(h * kDeepWaterVerticalFactor / std::sqrt(2.0));
    } else {
        out.horizontalPrecision = OneDecimal(h);
        out.verticalPrecision = OneDecimal(h * kShallowVerticalFactor);
    }
}

void ComputeMemory(const BudgetInputs& in, BudgetResults& out) {
    const double seconds = in.durationDays * kSecondsPerDay;
    const double m = std::max(in.measurementInterval, 1.0);
    const double beamBytes = kBytesPerBeam * in.beams;
    // Kept apart because diagnostics records use this size even when the main record is a sonde or
    // raw magnetometer record. Three beams give 9 + 32 = 41, rounded up to 42 bytes.
    const double velocityRecord = RoundUpToEven(beamBytes + kVelocityRecordFixed);
    double record = velocityRecord;
    // The sonde record wins over the raw magnetometer record when both are on.
    if (in.sondeOnInput3) {
        record = RoundUpToEven(beamBytes + kSondeRecordFixed);
    } else if (in.rawMagnetometer) {
        // One record per second of the average interval.
        record = RoundUpToEven(beamBytes + kRawMagnetometerRecordFixed) *
                 std::max(in.averageInterval, 1.0);
    }
    // One record for each measurement interval over the deployment's seconds.
    double bytes = seconds / m * record;
    if (in.fourHz) bytes *= kFourHzFactor;
    if (in.diagnostics) {
        // Each diagnostics interval stores its samples as velocity records plus one fixed header.
        bytes += seconds / std::max(in.diagnosticsInterval, 1.0) *
                 (velocityRecord * in.diagnosticsSamples + kDiagnosticsHeaderBytes);
    }
    out.memoryBytes = bytes;
    // MB of 1048576 bytes at one decimal; the raw byte count stays in memoryBytes.
    out.memoryRequired = OneDecimal(bytes / kBytesPerMegabyte);
}

}  // namespace

BudgetResults ComputeBudget(const BudgetInputs& in) {
    BudgetResults out;
    ComputePower(in, out);
    ComputePrecision(in, out);
    ComputeMemory(in, out);
    return out;
}

// The load passed on comes from LoadFromPings of the pings, beams and four Hz mode, not from the
// plan's load field. The diagnostics load is taken the same way from the diagnostics pings.
void CConfig::RunBudget() {
    using namespace plan;
    const bool fourHz = IsOn(kFourHzMode);
    BudgetInputs in;
    in.measurementInterval = Get(kMeasurementInterval);
    in.averageInterval = Get(kAverageInterval);
    in.pings = Get(kPings);
    in.beams = Get(kBeams);
    in.fourHz = fourHz;
    in.loadPercent = LoadFromPings(Get(kPings), Get(kBeams), fourHz);
    in.compassUpdateRate = Get(kCompassUpdateRate);
    in.powerLevel = Get(kPowerLevel);
    in.transmitLength = Get(kTransmitLength);
    in.diagnostics = IsOn(kDiagnostics);
    in.diagnosticsSamples = Get(kDiagnosticsSamples);
    in.diagnosticsInterval = Get(kDiagnosticsInterval);
    in.diagnosticsLoadPercent = LoadFromPings(Get(kDiagnosticsPings), Get(kBeams), fourHz);
    in.rawMagnetometer = IsOn(kRawMagnetometer);
    in.sondeOnInput3 = IsOn(kSondeOnInput3);
    in.immEnabled = IsOn(kImmEnabled);
    in.immLowPower = IsOn(kImmLowPower);
    in.durationDays = Get(kAssumedDuration);
    in.batteryCapacity = Get(kBatteryCapacity);
    in.deepWaterModel = IsOn(kDeepWaterModel);

    const BudgetResults out = ComputeBudget(in);
    // Six results go back into the plan; memoryBytes stays behind in the BudgetResults.
    Set(kPingPower, out.pingPower);
    Set(kEnergy, out.energy);
    Set(kBatteryUtilization, out.batteryUtilization);
    Set(kHorizontalPrecision, out.horizontalPrecision);
    Set(kVerticalPrecision, out.verticalPrecision);
    Set(kMemoryRequired, out.memoryRequired);
}

}  // namespace hydrel
