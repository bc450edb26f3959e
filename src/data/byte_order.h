/*
 * Reads and writes little-endian integers and floats at a raw byte pointer. Each value is built
 * from or split into single bytes, so the result depends neither on the host's byte order nor on
 * the pointer's alignment. The signed and float variants reinterpret the unsigned word of the same
 * width, and each writer mirrors its reader, so a value written and read back at the same offset
 * comes back unchanged.
 */
#pragma once
// Little-endian field access for instrument records. Records are byte buffers with fields at
// fixed offsets; reading through these helpers avoids alignment and aliasing traps of overlays.

#include <bit>
#include <cstdint>
#include <cstring>

namespace hydrel {

inline std::uint8_t ReadU8(const std::uint8_t* p) { return p[0]; }
inline std::int8_t ReadI8(const std::uint8_t* p) { return static_cast<std::int8_t>(p[0]); }

inline std::uint16_t ReadU16(const std::uint8_t* p) {
    // Both bytes are promoted to int before the shift, so the high byte keeps its bits; the cast
    // then keeps the low 16.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t ReadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(ReadU16(p)); }

inline std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened to 32 bits before shifting, because a byte of 0x80 or more shifted by
    // 24 as an int would exceed int's range.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t ReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32(p)); }

inline float ReadF32(const std::uint8_t* p) { return std::bit_cast<float>(ReadU32(p)); }

inline void WriteU8(std::uint8_t* p, std::uint8_t v) { p[0] = v; }

inline void WriteU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteI16(std::uint8_t* p, std::int16_t v) {
    WriteU16(p, static_cast<std::uint16_t>(v));
}

inline void WriteU32(std::uint8_t* p, std::uint32_t v) {
    // Low half first: 0x12345678 lands in memory as 78 56 34 12.
    WriteU16(p, static_cast<std::uint16_t>(v));
    WriteU16(p + 2, static_cast<std::uint16_t>(v >> 16));
}
inline void WriteI32(std::uint8_t* p, std::int32_t v) {
    WriteU32(p, static_cast<std::uint32_t>(v));
}

inline void WriteF32(std::uint8_t* p, float v) { WriteU32(p, std::bit_cast<std::uint32_t>(v)); }

}  // namespace hydrel
