// The instrument timing of a Hydrel plan: derived from the user-level settings in the planning
// mode, or the other way round when the timing counts are edited directly (hardware mode).

#include <algorithm>
#include <cmath>

#include "config/deployment_plan.h"
#include "math/rounding.h"

namespace hydrel {
namespace {

using namespace plan;

// The deep-water Hydrel always transmits and receives over 75 cm and pings every 10 m of
// two-way travel; the burst interval selects the normal or the 4 Hz sampling.
constexpr double kTransmitLengthCm = 75.0;
constexpr double kReceiveLengthCm = 75.0;
constexpr double kPingIntervalLengthCm = 1000.0;
constexpr double kBurstNormal = 512.0;
constexpr double kBurstFourHz = 128.0;
constexpr long long kDerivedDiagnosticsCell = 1;
constexpr long long kDerivedDiagnosticsPings = 20;

}  // namespace

void CConfig::DeriveHardware() {
    if (Type() != InstrumentType::Hydrel) return;
    const bool fourHz = IsOn(kFourHzMode);
    Set(kTransmitLength, kTransmitLengthCm);
    Set(kReceiveLength, kReceiveLengthCm);
    Set(kPingIntervalLength, kPingIntervalLengthCm);
    Set(kBurstValue, fourHz ? kBurstFourHz : kBurstNormal);
    Set(kT1, TransmitCounts(kTransmitLengthCm));
    Set(kT2, BlankingCounts(Get(kBlanking), kTransmitLengthCm));
    Set(kT3, ReceiveCounts(kReceiveLengthCm));
    Set(kT4, PingIntervalCounts(kPingIntervalLengthCm));
    Set(kT5, static_cast<long long>(std::ceil(Get(kBurstValue))));
    Set(kBeams, Get(kHeadBeams));
    const unsigned beams = Get(kBeams);
    if (IsOn(kAutomaticLoad)) {
        Set(kPings, PingsFromInterval(Get(kAverageInterval), beams, fourHz));
    } else {
        Set(kPings, PingsFromLoad(Get(kMeasurementLoad), beams, fourHz));
    }
    SetOn(kProfileContinuous, Get(kAverageInterval) == Get(kMeasurementInterval));
    std::fill(image_.begin() + kSpareTiming0.offset, image_.begin() + kSpareTimingEnd, 0);
    Set(kDiagnosticsCell, kDerivedDiagnosticsCell);
    Set(kDiagnosticsPings, kDerivedDiagnosticsPings);
    Set(kTimingModeFlag, 1);
}

void CConfig::DeriveFromHardware() {
    const unsigned t1 = Get(kT1);
    Set(kTransmitLength, TransmitCm(t1));
    Set(kBlanking, BlankingCm(t1, Get(kT2)));
    Set(kReceiveLength, ReceiveCm(Get(kT3)));
    Set(kPingIntervalLength, PingIntervalCm(Get(kT4)));
    Set(kBurstValue, std::floor(static_cast<double>(Get(kT5))));
    Set(kMeasurementLoad, LoadFromPings(Get(kPings), Get(kBeams), IsOn(kFourHzMode)));
}

}  // namespace hydrel
