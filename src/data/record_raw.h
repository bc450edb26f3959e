#pragma once
// Layouts of the records the program keeps raw: the probe check (0x07) and the block record
// (0x03). Views and outputs read their samples through these checked accessors, never by
// offsets of their own, so that a count taken from the record cannot lead outside it.

#include <cstddef>
#include <cstdint>

namespace hydrel {

// Instrument type of the model whose probe check carries a longer header.
inline constexpr int kProbeCheckLongHeaderType = 6;

struct ProbeCheckLayout {
    int beams = 0;
    int samples = 0;                  // N: samples per beam
    std::uint16_t start = 0;          // S: the first sample's count from the transmit pulse
    std::size_t amplitudeOffset = 0;  // sample k of beam b at amplitudeOffset + b * N + k
};

// Reads N and S of the probe check of `size` bytes at `record` for `beams` beams. False when
// the beams are outside 1..4 or the N x beams amplitude bytes do not end before the checksum.
bool ReadProbeCheckLayout(const std::uint8_t* record, std::size_t size, int beams,
                          int instrumentType, ProbeCheckLayout& layout);

// One sample of the block record: 1024 samples of six bytes from offset 4.
inline constexpr int kBlockSamples = 1024;
struct BlockSample {
    std::int16_t sine = 0;
    std::int16_t cosine = 0;
    std::uint8_t amplitude = 0;
};

// Sample `index` of the block record of `size` bytes; false for an index outside the record.
bool ReadBlockSample(const std::uint8_t* record, std::size_t size, int index, BlockSample& sample);

}  // namespace hydrel
