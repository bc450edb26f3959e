#pragma once
// Profile interpolation: when one profile is missing from an otherwise regular series, a
// profile halfway between its neighbours fills the gap.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hydrel {

// Whether a gap of `gapSeconds` (whole seconds between two profiles) is a single missing
// profile of a series measured every `intervalSeconds`.
bool IsSingleProfileGap(double gapSeconds, int intervalSeconds);

// Seconds between two OLE dates, rounded half away from zero.
long long RoundedGapSeconds(double earlier, double later);

// Builds in `out` the profile between `previous` and `current` (same identifier and length,
// `beams` x `cells` cells of data): time at the midpoint, pressure, the words at 12-16, pitch,
// roll, temperature, velocities and amplitudes as integer means, heading as the circular mean;
// checksum recomputed. False, with `out` untouched, when the records do not match or the cells
// do not fit in them.
bool InterpolateProfile(std::span<const std::uint8_t> previous,
                        std::span<const std::uint8_t> current, int beams, int cells,
                        std::vector<std::uint8_t>& out);

}  // namespace hydrel
