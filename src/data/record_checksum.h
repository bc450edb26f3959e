#pragma once
// The checksum shared by every instrument record, configuration and data alike.

#include <cstddef>
#include <cstdint>

namespace hydrel {

// Start value of the record checksum; the instrument adds every 16-bit word to it.
inline constexpr std::uint16_t kChecksumSeed = 0xB58C;

// 0xB58C plus the sum of `words` little-endian 16-bit words starting at `record`, modulo 65536.
// A record's checksum covers all its words but the last, which holds the checksum itself.
std::uint16_t RecordChecksum(const std::uint8_t* record, std::size_t words);

// True when the last word of a record of `bytes` bytes (even, at least 4) equals the checksum
// of the words before it.
bool HasValidChecksum(const std::uint8_t* record, std::size_t bytes);

// Writes the checksum of the words before the last into the last word of the record.
void StoreChecksum(std::uint8_t* record, std::size_t bytes);

}  // namespace hydrel
