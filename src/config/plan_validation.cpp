// The check of a Hydrel plan between the derivation of its timing and its budget: silent
// corrections first, then notices for corrections the user must know about, then the first
// real fault as an error that keeps the user on the planning page.

#include <algorithm>
#include <limits>

#include "config/deployment_plan.h"
#include "config/plan_messages.h"
#include "config/plan_number_format.h"

namespace hydrel {
namespace {

using namespace plan;

constexpr long long kFullLoad = 100;                // %
constexpr double kSmallestCapacity = 0.0001;        // Wh; anything at or below counts as unset
constexpr double kReplacementCapacity = 1.0;        // Wh
constexpr long long kDiagnosticsSettleSeconds = 5;  // between the average and the diagnostics
// The inductive modem needs a minute after each average to move the data up the cable.
constexpr long long kImmTransferSeconds = 60;
// The serial CT sensor needs at least this average and two seconds after it.
constexpr long long kSerialCtMinAverage = 15;
constexpr long long kSerialCtReadSeconds = 2;
// The HydroLab MS5 sonde needs this long an average and two seconds after it.
constexpr long long kSondeMinAverage = 58;
constexpr long long kSondeReadSeconds = 2;

constexpr double kCmPerMetre = 100.0;
constexpr double kDeepWaterMinBlanking = 0.50;  // m
constexpr double kShallowMinBlanking = 0.35;    // m
constexpr double kMaxBlanking = 5.0;            // m
// The pings of one sample may span at most this many centimetres of two-way travel per beam.
constexpr double kMaxPingSpanCm = 69000.0;
// The ping interval must leave the transmit pulse this share of it per beam.
constexpr double kTransmitShare = 0.066;
constexpr long long kMinDiagnosticsRoom = 6;  // s between average and measurement end

constexpr long long kLongestDiagnosticsInterval = std::numeric_limits<std::int32_t>::max();

// `value` rounded up to a whole multiple of `step` (at least 1).
long long RoundUpToMultiple(long long value, long long step) {
    step = std::max(step, 1LL);
    if (value <= 0) return value / step * step;
    return (value + step - 1) / step * step;
}

}  // namespace

int CConfig::Validate() {
    // 1. Silent limits.
    Set(kMeasurementLoad, std::min<long long>(Get(kMeasurementLoad), kFullLoad));
    if (!(Get(kBatteryCapacity) > kSmallestCapacity)) Set(kBatteryCapacity, kReplacementCapacity);
    if (!(Get(kSalinity) >= 0.0)) Set(kSalinity, 0.0);

    const bool diagnostics = IsOn(kDiagnostics);
    const long long samples = Get(kDiagnosticsSamples);
    long long m = Get(kMeasurementInterval);
    long long a = Get(kAverageInterval);
    // Raises an interval field; words hold at 65535 rather than wrap. A notice is given only
    // when the value really changed.
    auto raise = [this](U16Field field, long long& local, long long value, const char* notice) {
        const long long before = local;
        Set(field, value);
        local = Get(field);
        if (notice != nullptr && local != before) notices_.emplace_back(notice);
    };

    // 2. The average fits in the measurement interval.
    if (a > m) raise(kAverageInterval, a, m, nullptr);

    // 3. Diagnostics run after the average and on whole measurement intervals.
    if (diagnostics) {
        const long long wanted = std::max({static_cast<long long>(Get(kDiagnosticsInterval)),
                                           a + samples + kDiagnosticsSettleSeconds, m});
        const long long interval =
            std::min(RoundUpToMultiple(wanted, m), kLongestDiagnosticsInterval);
        Set(kDiagnosticsInterval, static_cast<std::int32_t>(interval));
    }

    // 4. Room for the modem transfer.
    if (IsOn(kImmEnabled)) {
        const long long needed = std::max(m, a + kImmTransferSeconds + (diagnostics ? samples : 0));
        if (m < needed) raise(kMeasurementInterval, m, needed, plan_text::kImmIntervalNotice);
    }

    // 5. Room for the serial CT sensor.
    if (IsOn(kSerialCt)) {
        if (a < kSerialCtMinAverage) {
            raise(kAverageInterval, a, kSerialCtMinAverage, nullptr);
            raise(kMeasurementInterval, m, std::max(m, kSerialCtMinAverage), nullptr);
            notices_.emplace_back(plan_text::kSerialCtIntervalNotice);
        }
        if (m < a + kSerialCtReadSeconds) {
            raise(kMeasurementInterval, m, a + kSerialCtReadSeconds,
                  plan_text::kSerialCtIntervalNotice);
        }
    }

    // 6. The compass is read at least once per measurement.
    Set(kCompassUpdateRate, std::min<long long>(Get(kCompassUpdateRate), m));

    // 7. The HydroLab sonde.
    if (IsOn(kSondeOnInput3)) {
        if (a < kSondeMinAverage) raise(kAverageInterval, a, kSondeMinAverage, nullptr);
        if (m < a + kSondeReadSeconds)
            raise(kMeasurementInterval, m, a + kSondeReadSeconds, nullptr);
        Set(kCompassUpdateRate, 1);
    }

    // 8. Timing edited by hand is the service engineer's responsibility.
    if (IsOn(kHardwareMode)) {
        if (m != a) Set(kProfileContinuous, 0);
        return kPlanValid;
    }

    // 9. Reporting checks.
    validation_message_.clear();
    int result = kPlanValid;
    if (IsOn(kImmEnabled) && IsOn(kImmLowPower)) {
        validation_message_ = plan_text::kImmLowPowerWarning;
        result = kPlanWarning;
    }

    // 10. Blanking distance; a value that is no number is out of range too.
    const double blanking = Get(kBlanking) / kCmPerMetre;
    const double lowest = IsOn(kDeepWaterModel) ? kDeepWaterMinBlanking : kShallowMinBlanking;
    if (!(blanking >= lowest && blanking <= kMaxBlanking)) {
        validation_message_ = FillPlaceholders(
            plan_text::kInvalidBlanking, {FormatFixed(lowest, 2), FormatFixed(kMaxBlanking, 1)});
        return kPlanError;
    }

    // 11, 12. Timing of the pings.
    const double beams = Get(kBeams);
    const double pingInterval = Get(kPingIntervalLength);
    if (Get(kPings) * pingInterval * beams > kMaxPingSpanCm) {
        validation_message_ =
            std::string(plan_text::kInvalidConfiguration) + plan_text::kTooManyPings;
        return kPlanError;
    }
    if (pingInterval < Get(kTransmitLength) / (std::max(beams, 1.0) * kTransmitShare)) {
        validation_message_ =
            std::string(plan_text::kInvalidConfiguration) + plan_text::kTransmitTooLong;
        return kPlanError;
    }

    // 13. Diagnostic samples fit between the average and the next measurement.
    if (diagnostics) {
        const long long room = m - a >= kMinDiagnosticsRoom ? m - a - kDiagnosticsSettleSeconds : 0;
        if (room < samples) {
            validation_message_ =
                FillPlaceholders(plan_text::kTooManyDiagnosticSamples,
                                 {FormatInteger(m), FormatInteger(a), FormatInteger(room)});
            return kPlanError;
        }
        const long long interval = Get(kDiagnosticsInterval);
        if (interval < samples) {
            validation_message_ =
                FillPlaceholders(plan_text::kDiagnosticSamplesOverInterval,
                                 {FormatInteger(interval), FormatInteger(interval)});
            return kPlanError;
        }
    }
    return result;
}

}  // namespace hydrel
