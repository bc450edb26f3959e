#pragma once
// The .adv binary file of the laboratory velocimeter: a 554-byte header written once per run
// at the first velocimeter header record (0x50), then a 20-byte sample for each data record
// (0x51). Little-endian throughout.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "data/system_time.h"

namespace hydrel {
class CConfig;
class CTsConf;
}  // namespace hydrel

namespace hydrel::adv {

inline constexpr std::size_t kHeaderBytes = 300;
inline constexpr std::size_t kSecondBlockBytes = 254;
inline constexpr std::size_t kFileHeaderBytes = kHeaderBytes + kSecondBlockBytes;
inline constexpr std::size_t kSampleBytes = 20;

// What the header takes from the configuration set and the planning model.
struct HeaderSource {
    std::string firmwareText;           // the instrument's firmware text
    std::string headSerial;             // head serial number
    double salinity = 0.0;              // planning model, ppt
    std::uint16_t averageInterval = 0;  // planning model's average-interval word
    std::int32_t rangeWord = 0;         // planning model's 32-bit word at offset 572
    std::int32_t word1162 = 0;          // planning model's 32-bit words at 1162 and 1166
    std::int32_t word1166 = 0;
    std::uint8_t headConfigByte = 0;           // head configuration byte at 200
    std::uint16_t headBeams = 0;               // head's number of beams
    std::uint16_t headConfigWord198 = 0;       // head configuration word at 198
    std::array<std::int16_t, 9> headMatrix{};  // transformation matrix, 4096 = 1.0
};
HeaderSource MakeHeaderSource(const CTsConf& conf, const CConfig& plan);

using FileHeader = std::array<std::uint8_t, kFileHeaderBytes>;
// The header for the run's first record time and the first 0x50 record. False (header
// untouched) for a 0x50 record too short for its fields.
bool BuildHeader(const HeaderSource& source, const CalendarFields& firstRecordTime,
                 std::span<const std::uint8_t> headerRecord, FileHeader& header);

using Sample = std::array<std::uint8_t, kSampleBytes>;
// The sample of a 0x51 record: velocities of beams 1-3 of the first cell (`velocityScale`
// m/s per count), their amplitudes and correlations; beams the record lacks are 0. False for
// a record shorter than its geometry.
bool BuildSample(std::span<const std::uint8_t> record, double velocityScale, Sample& sample);

}  // namespace hydrel::adv
