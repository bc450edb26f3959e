#pragma once
// Builds the records a Hydrel current meter writes: velocity records (short and long sensor
// header, with the sonde extension), diagnostics header and data, the sensor record of the
// sensors-only mode and the probe check. Every record gets its frame and checksum.

#include <array>
#include <cstdint>
#include <vector>

#include "data/record_ids.h"
#include "data/system_time.h"

namespace hydrel::sim {

inline constexpr int kMaxSimBeams = 4;

// The sensor values of one sample, in the units the records carry them.
struct SensorValues {
    std::int16_t error = 0;
    std::uint16_t analog1 = 0;
    std::uint16_t analog2 = 0;
    std::uint16_t battery = 134;       // 0.1 V
    std::uint16_t soundSpeed = 14850;  // 0.1 m/s
    std::int16_t heading = 0;          // 0.1 degree
    std::int16_t pitch = 0;            // 0.1 degree
    std::int16_t roll = 0;             // 0.1 degree
    std::uint32_t pressure = 0;        // 0.001 dbar, 24 bits
    std::uint8_t status = 0;
    std::int16_t temperature = 0;  // 0.01 degree C
    std::array<std::int16_t, 3> magnetometer{};
};

// Velocity (mm/s) and amplitude (counts) per beam.
struct BeamValues {
    int beams = 3;
    std::array<std::int16_t, kMaxSimBeams> velocity{};
    std::array<std::uint8_t, kMaxSimBeams> amplitude{};
};

// 0x01 (velocity) or 0x80 (diagnostics data): 3B + pad + 32 bytes.
std::vector<std::uint8_t> EncodeVelocity(std::uint8_t id, const ClockBytes& clock,
                                         const SensorValues& sensors, const BeamValues& beams);
// 0x70: the velocity record with the sonde block behind the amplitudes, 3B + pad + 68 bytes.
std::vector<std::uint8_t> EncodeVelocitySonde(const ClockBytes& clock, const SensorValues& sensors,
                                              const BeamValues& beams);
// 0x81: long sensor header with sound speed, ensemble counter and the raw compass values,
// 3B + pad + 42 bytes.
std::vector<std::uint8_t> EncodeVelocityLongHeader(const ClockBytes& clock,
                                                   const SensorValues& sensors,
                                                   std::uint16_t ensemble, const BeamValues& beams);
// 0x06: 36 bytes that open a diagnostics burst.
std::vector<std::uint8_t> EncodeDiagnosticsHeader(const ClockBytes& clock, std::uint16_t samples,
                                                  std::uint16_t cell, std::uint16_t pings);
// 0x02: 32 bytes of the sensors-only mode.
std::vector<std::uint8_t> EncodeSensor(const SensorValues& sensors);
// 0x07: `samples` amplitudes per beam, beam after beam, (B x samples) + pad + 10 bytes.
std::vector<std::uint8_t> EncodeProbeCheck(int beams, int samples,
                                           const std::vector<std::uint8_t>& amplitudes);

}  // namespace hydrel::sim
