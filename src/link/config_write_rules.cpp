#include "link/config_write_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "math/rounding.h"

namespace hydrel::link {
namespace {

// The Swivo counts its average interval in 1/512 s and its ping interval (T4) in 1/32768 s; a
// ping cycle visits every beam twice. Word 454 holds the ping cycles of one average interval.
constexpr std::size_t kSamplesPerAverageWord = 454;
constexpr double kAverageUnitSeconds = 1.0 / 512.0;
constexpr double kPingUnitSeconds = 1.0 / 32768.0;
constexpr double kPingsPerBeam = 2.0;

// The Flowa's processing words, the same in every configuration.
struct FixedWord {
    std::size_t offset;
    std::uint16_t value;
};
constexpr FixedWord kFlowaFixedWords[] = {
    {440, 60}, {442, 150}, {444, 40}, {446, 5}, {448, 416},
};

void RecomputeSamplesPerAverage(CTsConf& conf) {
    // A record with no ping interval or no beams would divide by zero: count them as one.
    const double ping = std::max<std::uint16_t>(conf.T4(), 1) * kPingUnitSeconds;
    const double beams = std::max<std::uint16_t>(conf.Beams(), 1);
    const double average = conf.AverageInterval() * kAverageUnitSeconds;
    conf.SetUserWordAt(kSamplesPerAverageWord,
                       math::RoundToWord(average / (ping * kPingsPerBeam * beams)));
}

}  // namespace

void ApplyTypeUserWords(CTsConf& conf, InstrumentType type) {
    switch (type) {
        case InstrumentType::Swivo:
            RecomputeSamplesPerAverage(conf);
            break;
        case InstrumentType::Flowa:
            for (const FixedWord& w : kFlowaFixedWords) conf.SetUserWordAt(w.offset, w.value);
            break;
        default:
            break;
    }
}

}  // namespace hydrel::link
