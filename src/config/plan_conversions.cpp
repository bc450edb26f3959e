// Conversions between the lengths of the plan (centimetres) and the instrument's timing counts,
// and between measurement load and pings per sample, for the Hydrel.

#include <algorithm>
#include <cmath>

#include "config/deployment_plan.h"
#include "math/rounding.h"

namespace hydrel {
namespace {

using namespace plan;

constexpr double kCmToMetres = 0.01;
constexpr double kMetresToCm = 100.0;
// One T1 count is 1/16 of a cycle of the carrier, one T3 count 4/255 of a cycle; 750 m is the
// two-way distance sound travels in one second at the nominal 1500 m/s.
constexpr double kTwoWayMetres = 750.0;
constexpr double kT1CyclesPerCount = 0.0625;
constexpr double kT3CyclesPerCount = 4.0 / 255.0;
// One count of the instrument's time base (T2, T4) in metres: 375/16384.
constexpr double kMetresPerTimeCount = 0.02288818359375;
// Below this frequency (the low-frequency heads) the counts are rounded, above it rounded up.
constexpr double kRoundedCountsBelowHz = 410000.0;

// Pings a sample may take in the normal mode and in the 4 Hz mode, for three beams; and the
// length all pings of one sample may span, in centimetres.
constexpr unsigned kMaxPingsNormal = 69;
constexpr unsigned kMaxPingsFourHz = 18;
constexpr unsigned kFullLoadPingsNormal = 23;
constexpr unsigned kFullLoadPingsFourHz = 6;
constexpr double kReferenceBeams = 3.0;
constexpr double kMaxPingSpanCm = 74000.0;
// Every average interval up to this many seconds adds one ping.
constexpr unsigned kSecondsPerExtraPing = 50;

// Longest default average intervals (s).
constexpr unsigned kShortAverageCap = 10;
constexpr unsigned kAverageCap = 60;
constexpr unsigned kWavoLowFrequencyCap = 90;
constexpr unsigned kLongraLowFrequencyCap = 100;
constexpr double kWavoLowFrequencyHz = 410000.0;
constexpr double kLongraLowFrequencyHz = 210000.0;

// ceil into a 16-bit count, held at the limits; a value that is no number gives 0.
std::uint16_t CeilToWord(double value) {
    if (std::isnan(value)) return 0;
    return math::RoundToWord(std::clamp(std::ceil(value), 0.0, 65535.0));
}

// A beam count as a divisor: a plan can arrive with 0 beams from an instrument record.
double Divisor(unsigned beams) { return static_cast<double>(std::max(beams, 1u)); }

}  // namespace

double CConfig::ResolveFrequency(double frequency) const {
    return frequency < 0.0 ? Frequency() : frequency;
}

std::uint16_t CConfig::TransmitCounts(double cm, double frequency) const {
    const double f = ResolveFrequency(frequency);
    const double metresPerCount = kTwoWayMetres / (f * kT1CyclesPerCount);
    const double q = cm * kCmToMetres / metresPerCount;
    if (IsOn(kHighResolutionVariant) || f < kRoundedCountsBelowHz) return math::RoundToWord(q);
    return CeilToWord(q);
}

std::uint16_t CConfig::BlankingCounts(double blankingCm, double transmitCm,
                                      double frequency) const {
    const double f = ResolveFrequency(frequency);
    const double q = (blankingCm + transmitCm) * kCmToMetres / kMetresPerTimeCount;
    if (f < kRoundedCountsBelowHz) return math::RoundToWord(q);
    return CeilToWord(q);
}

std::uint16_t CConfig::ReceiveCounts(double cm, double frequency) const {
    const double f = ResolveFrequency(frequency);
    const double metresPerCount = kTwoWayMetres / (f * kT3CyclesPerCount);
    return CeilToWord(cm * kCmToMetres / metresPerCount);
}

std::uint16_t CConfig::PingIntervalCounts(double cm, double /*frequency*/) const {
    return CeilToWord(cm * kCmToMetres / kMetresPerTimeCount);
}

double CConfig::TransmitCm(unsigned t1, double frequency) const {
    const double f = ResolveFrequency(frequency);
    return std::floor(t1 * kMetresToCm * (kTwoWayMetres / (f * kT1CyclesPerCount)));
}

double CConfig::BlankingCm(unsigned t1, unsigned t2, double frequency) const {
    return std::floor(t2 * kMetresToCm * kMetresPerTimeCount - TransmitCm(t1, frequency));
}

double CConfig::ReceiveCm(unsigned t3, double frequency) const {
    const double f = ResolveFrequency(frequency);
    return std::floor(kTwoWayMetres / (f * kT3CyclesPerCount) * t3 * kMetresToCm);
}

double CConfig::PingIntervalCm(unsigned t4, double /*frequency*/) const {
    return std::floor(t4 * kMetresToCm * kMetresPerTimeCount);
}

std::uint16_t CConfig::PingsFromInterval(unsigned averageInterval, unsigned beams,
                                         bool fourHz) const {
    const unsigned maxPings = fourHz ? kMaxPingsFourHz : kMaxPingsNormal;
    const unsigned n = std::max(beams, 1u);
    double p = std::min(kSecondsPerExtraPing / std::max(averageInterval, 1u) + 1, maxPings / n);
    const double pingSpan = std::max(Get(kPingIntervalLength), 1.0);
    p = std::min(p, std::floor(kMaxPingSpanCm / (n * pingSpan)));
    return math::RoundToWord(std::max(p, 1.0));
}

std::uint16_t CConfig::PingsFromLoad(unsigned load, unsigned beams, bool fourHz) const {
    const double fullLoad = fourHz ? kFullLoadPingsFourHz : kFullLoadPingsNormal;
    double p = load * fullLoad / 100.0 * kReferenceBeams / Divisor(beams);
    const double pingSpan = std::max(Get(kPingIntervalLength), 1.0);
    p = std::min(p, std::floor(kMaxPingSpanCm / (Divisor(beams) * pingSpan)));
    return math::RoundToWord(std::max(p, 1.0));
}

std::uint16_t CConfig::LoadFromPings(unsigned pings, unsigned beams, bool fourHz) {
    const double fullLoad = fourHz ? kFullLoadPingsFourHz : kFullLoadPingsNormal;
    return math::RoundToWord(beams * 100.0 / kReferenceBeams * pings / fullLoad);
}

std::uint16_t CConfig::CapAverageInterval(unsigned seconds) const {
    switch (Type()) {
        case InstrumentType::Wavo:
            return static_cast<std::uint16_t>(std::min(
                seconds, Frequency() < kWavoLowFrequencyHz ? kWavoLowFrequencyCap : kAverageCap));
        case InstrumentType::Longra:
            return static_cast<std::uint16_t>(std::min(seconds, Frequency() < kLongraLowFrequencyHz
                                                                    ? kLongraLowFrequencyCap
                                                                    : kAverageCap));
        default:
            return static_cast<std::uint16_t>(
                std::min(seconds, IsOn(kShortAverageMode) ? kShortAverageCap : kAverageCap));
    }
}

}  // namespace hydrel
