/*
 * Checked readers for two raw record layouts, the probe check and the block record. Each one tests
 * its geometry or index against the record size before reading a byte, and fills its output only
 * when it returns true, so callers can index amplitudes or samples without bounds tests of their
 * own.
 */
#include "data/record_raw.h"

#include "data/byte_order.h"
#include "data/record_framing.h"

namespace hydrel {
namespace {

constexpr std::size_t kProbeSamplesOffset = 4;
constexpr std::size_t kProbeStartOffset = 6;
constexpr std::size_t kProbeAmplitudeOffset = 8;
constexpr std::size_t kProbeAmplitudeOffsetLongHeader = 14;

constexpr std::size_t kBlockSampleOffset = 4;
constexpr std::size_t kBlockSampleBytes = 6;

}  // namespace

bool ReadProbeCheckLayout(const std::uint8_t* record, std::size_t size, int beams,
                          int instrumentType, ProbeCheckLayout& layout) {
    if (record == nullptr || beams < 1 || beams > kMaxBeams) return false;
    const std::size_t offset = instrumentType == kProbeCheckLongHeaderType
                                   ? kProbeAmplitudeOffsetLongHeader
                                   : kProbeAmplitudeOffset;
    // This test keeps the subtraction below from wrapping around when size is smaller than offset
    // plus checksum.
    if (size < offset + kRecordChecksumBytes) return false;
    const std::size_t samples = ReadU16(record + kProbeSamplesOffset);
    // The amplitudes must end before the checksum. For 100 bytes, offset 8 and 3 beams, 90 bytes
    // lie between, so at most 30 samples per beam fit.
    if (samples * static_cast<std::size_t>(beams) > size - kRecordChecksumBytes - offset) {
        return false;
    }
    layout.beams = beams;
    layout.samples = static_cast<int>(samples);
    layout.start = ReadU16(record + kProbeStartOffset);
    layout.amplitudeOffset = offset;
    return true;
}

bool ReadBlockSample(const std::uint8_t* record, std::size_t size, int index, BlockSample& sample) {
    if (record == nullptr || index < 0 || index >= kBlockSamples) return false;
    // Sample 2 starts at byte 16 and needs a size of at least 22. The sixth byte of each sample is
    // not read.
    const std::size_t at = kBlockSampleOffset + static_cast<std::size_t>(index) * kBlockSampleBytes;
    if (at + kBlockSampleBytes > size) return false;
    sample.sine = ReadI16(record + at);
    sample.cosine = ReadI16(record + at + 2);
    sample.amplitude = record[at + 4];
    return true;
}

}  // namespace hydrel
