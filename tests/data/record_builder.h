#pragma once
// Builds instrument records byte by byte for tests: sync byte, identifier, size word, fields at
// their offsets, and the checksum.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"

namespace hydrel::test {

class RecordBuilder {
public:
    // A record of `bytes` bytes (even) with its size word set to match.
    RecordBuilder(std::uint8_t identifier, std::size_t bytes) : m_bytes(bytes, 0) {
        m_bytes[0] = kRecordSync;
        m_bytes[1] = identifier;
        WriteU16(&m_bytes[2], static_cast<std::uint16_t>(bytes / 2));
    }

    RecordBuilder& U8(std::size_t at, std::uint8_t v) {
        return Put(at, 1, [&] { WriteU8(P(at), v); });
    }
    RecordBuilder& I8(std::size_t at, std::int8_t v) {
        return U8(at, static_cast<std::uint8_t>(v));
    }
    RecordBuilder& U16(std::size_t at, std::uint16_t v) {
        return Put(at, 2, [&] { WriteU16(P(at), v); });
    }
    RecordBuilder& I16(std::size_t at, std::int16_t v) {
        return Put(at, 2, [&] { WriteI16(P(at), v); });
    }
    RecordBuilder& U32(std::size_t at, std::uint32_t v) {
        return Put(at, 4, [&] { WriteU32(P(at), v); });
    }
    RecordBuilder& F32(std::size_t at, float v) {
        return Put(at, 4, [&] { WriteF32(P(at), v); });
    }
    RecordBuilder& Bytes(std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) U8(at++, b);
        return *this;
    }
    // The six BCD clock bytes at offset 4: minute, second, day, hour, year, month.
    RecordBuilder& Clock(std::initializer_list<std::uint8_t> bcd) { return Bytes(4, bcd); }
    RecordBuilder& SizeWord(std::uint16_t words) { return U16(2, words); }

    // The record with its checksum in the last word.
    std::vector<std::uint8_t> Build() const {
        std::vector<std::uint8_t> record = m_bytes;
        StoreChecksum(record.data(), record.size());
        return record;
    }
    // The record as it stands, checksum word untouched.
    std::vector<std::uint8_t> Raw() const { return m_bytes; }

private:
    std::uint8_t* P(std::size_t at) { return &m_bytes[at]; }
    // A field beyond the record is a mistake of the test: at() throws, and the test fails.
    template <typename F>
    RecordBuilder& Put(std::size_t at, std::size_t width, F write) {
        (void)m_bytes.at(at + width - 1);
        write();
        return *this;
    }
    std::vector<std::uint8_t> m_bytes;
};

// A Hydrel velocity record (0x01) for `beams` beams: clock 2021-03-05 14:07:09, the given
// velocities (counts) and amplitudes, the sensor header fields zero unless set afterwards.
inline RecordBuilder VelocityRecord(int beams, std::initializer_list<std::int16_t> velocities,
                                    std::initializer_list<std::uint8_t> amplitudes,
                                    std::uint8_t identifier = 0x01) {
    RecordBuilder r(identifier, ExpectedRecordSize(identifier, beams, 1));
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03});
    const std::size_t first = identifier == 0x81 ? 40 : 30;
    std::size_t at = first;
    for (std::int16_t v : velocities) r.I16(at, v), at += 2;
    at = first + 2 * static_cast<std::size_t>(beams);
    for (std::uint8_t a : amplitudes) r.U8(at++, a);
    return r;
}

inline std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace hydrel::test
