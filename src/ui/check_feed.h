#pragma once
// The raw records of the two checks as their views draw them: a range-check record (0x07) as
// the amplitude of each beam against the distance from the transducer, a block record (0x03)
// as its sine, cosine and amplitude samples. The document keeps the newest raw record; these
// read it through the record layouts' checked accessors, so a count in a damaged record can
// never lead outside it.

#include <cstdint>
#include <span>
#include <vector>

#include "data/record_raw.h"
#include "ui/probe_view.h"

namespace hydrel {
class CConfig;
class CTsConf;
}  // namespace hydrel

namespace hydrel::ui {

// The trace of a range-check record from an instrument with `beams` beams of
// `instrumentType`; the distances follow the plan's transmit length and frequency and the
// instrument's velocity range. False (the trace untouched) for a record that does not hold
// its samples.
bool RangeCheckTraceOf(std::span<const std::uint8_t> record, int beams, int instrumentType,
                       const CConfig& plan, const CTsConf& conf, RangeCheckTrace& trace);

// The samples of a block record; as many as the record holds whole.
std::vector<BlockSample> BlockSamplesOf(std::span<const std::uint8_t> record);

}  // namespace hydrel::ui
