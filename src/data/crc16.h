#pragma once
// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final exclusive-or. The
// instrument protects recorder block transfers and firmware images with it.

#include <cstddef>
#include <cstdint>

namespace hydrel {

inline constexpr std::uint16_t kCrc16XmodemInit = 0;

// CRC of `size` bytes, continuing from `crc` so that a long image can be fed in chunks.
std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t size,
                          std::uint16_t crc = kCrc16XmodemInit);

}  // namespace hydrel
