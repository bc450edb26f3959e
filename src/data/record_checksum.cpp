/*
 * Computes, checks and writes the seeded 16-bit word sum that closes each record.
 */
#include "data/record_checksum.h"

#include "data/byte_order.h"

namespace hydrel {

std::uint16_t RecordChecksum(const std::uint8_t* record, std::size_t words) {
    std::uint32_t sum = kChecksumSeed;
    // The sum is kept in 32 bits and cut to 16 on return, so any overflow wraps.
    for (std::size_t i = 0; i < words; ++i) sum += ReadU16(record + 2 * i);
    return static_cast<std::uint16_t>(sum);
}

bool HasValidChecksum(const std::uint8_t* record, std::size_t bytes) {
    // A record that is odd-sized or shorter than two words fails without being read.
    if (bytes < 4 || bytes % 2 != 0) return false;
    const std::size_t words = bytes / 2 - 1;
    return RecordChecksum(record, words) == ReadU16(record + bytes - 2);
}

void StoreChecksum(std::uint8_t* record, std::size_t bytes) {
    // A record with a wrong size is left unchanged.
    if (bytes < 4 || bytes % 2 != 0) return;
    WriteU16(record + bytes - 2, RecordChecksum(record, bytes / 2 - 1));
}

}  // namespace hydrel
