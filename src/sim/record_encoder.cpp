/*
 * Builds the binary records of the simulated instrument as byte vectors. Each encoder asks
 * NewRecord for a zeroed buffer of the final size, with sync byte, id and word count filled in. It
 * then writes the clock and sensor fields at fixed offsets, and Finish stores the checksum over
 * the whole buffer last. Variable parts (beams, probe samples) size the record up front and are
 * padded to whole 16-bit words.
 */
#include "sim/record_encoder.h"

#include <algorithm>

#include "data/byte_order.h"
#include "data/record_checksum.h"

namespace hydrel::sim {
namespace {

constexpr std::uint8_t kSync = 0xA5;
constexpr std::size_t kClockOffset = 4;
// The common sensor header ends here; the beam data follow.
constexpr std::size_t kSensorHeaderEnd = 30;
// Bytes of the short-header velocity record besides the beam data (header and checksum).
constexpr std::size_t kVelocityFixedBytes = 32;
constexpr std::size_t kLongHeaderFixedBytes = 42;
constexpr std::size_t kLongHeaderBeamStart = 40;
// The sonde block behind the amplitudes of 0x70 and where its four floats lie in it.
constexpr std::size_t kSondeBlockBytes = 36;
constexpr std::size_t kSondeFloatOffsets[4] = {2, 8, 14, 20};
constexpr std::size_t kDiagnosticsHeaderBytes = 36;
constexpr std::size_t kSensorRecordBytes = 32;
constexpr std::size_t kProbeCheckFixedBytes = 10;
constexpr std::size_t kProbeCheckSamplesOffset = 4;
constexpr std::size_t kProbeCheckDataOffset = 8;

// Odd byte counts are padded to whole words.
std::size_t Padded(std::size_t bytes) { return bytes + (bytes & 1); }

// The length field counts 16-bit words, so `bytes` must be even. Every caller passes either a
// fixed even size or a Padded sum. Example: 42 bytes gives 21.
std::vector<std::uint8_t> NewRecord(std::uint8_t id, std::size_t bytes) {
    std::vector<std::uint8_t> record(bytes, 0);
    record[0] = kSync;
    record[1] = id;
    WriteU16(record.data() + 2, static_cast<std::uint16_t>(bytes / 2));
    return record;
}

void WriteClock(std::vector<std::uint8_t>& record, const ClockBytes& clock) {
    std::copy(clock.begin(), clock.end(), record.begin() + kClockOffset);
}

// Offsets 10-29 of the common sensor header.
void WriteSensorHeader(std::uint8_t* r, const SensorValues& s, std::uint16_t word16) {
    WriteI16(r + 10, s.error);
    WriteU16(r + 12, s.analog1);
    WriteU16(r + 14, s.battery);
    WriteU16(r + 16, word16);
    WriteI16(r + 18, s.heading);
    WriteI16(r + 20, s.pitch);
    WriteI16(r + 22, s.roll);
    // The pressure is split across the header: bits 16-23 go in byte 24 and the low 16 bits go in
    // bytes 26-27, with the status byte between them.
    r[24] = static_cast<std::uint8_t>(s.pressure >> 16);
    r[25] = s.status;
    WriteU16(r + 26, static_cast<std::uint16_t>(s.pressure));
    WriteI16(r + 28, s.temperature);
}

// The sizing code and WriteBeams both go through this clamp, so the bytes written never exceed the
// bytes allocated, even for an out-of-range beam count.
int ClampBeams(int beams) { return std::clamp(beams, 1, kMaxSimBeams); }

// Velocities from `at`, the amplitudes right behind them; returns the end.
std::size_t WriteBeams(std::uint8_t* r, std::size_t at, const BeamValues& b) {
    const int n = ClampBeams(b.beams);
    for (int i = 0; i < n; ++i) WriteI16(r + at + 2 * i, b.velocity[i]);
    at += 2 * n;
    for (int i = 0; i < n; ++i) r[at + i] = b.amplitude[i];
    return at + n;
}

// This must come after every field is written, because the checksum covers the whole buffer.
std::vector<std::uint8_t> Finish(std::vector<std::uint8_t> record) {
    StoreChecksum(record.data(), record.size());
    return record;
}

}  // namespace

std::vector<std::uint8_t> EncodeVelocity(std::uint8_t id, const ClockBytes& clock,
                                         const SensorValues& sensors, const BeamValues& beams) {
    // Each beam takes a 2-byte velocity and a 1-byte amplitude. For 3 beams that is 9 bytes,
    // padded to 10, plus 32 fixed bytes, for a 42-byte record. The beams end at 39, so byte 39 is
    // padding and the last two bytes remain for the checksum.
    const std::size_t beamBytes = 3 * ClampBeams(beams.beams);
    auto r = NewRecord(id, Padded(beamBytes) + kVelocityFixedBytes);
    WriteClock(r, clock);
    WriteSensorHeader(r.data(), sensors, sensors.soundSpeed);
    WriteBeams(r.data(), kSensorHeaderEnd, beams);
    return Finish(std::move(r));
}

std::vector<std::uint8_t> EncodeVelocitySonde(const ClockBytes& clock, const SensorValues& sensors,
                                              const BeamValues& beams) {
    const std::size_t beamBytes = 3 * ClampBeams(beams.beams);
    auto r = NewRecord(record_id::kVelocityExtended,
                       Padded(beamBytes) + kVelocityFixedBytes + kSondeBlockBytes);
    WriteClock(r, clock);
    WriteSensorHeader(r.data(), sensors, sensors.soundSpeed);
    // The sonde block starts at the next even offset after the amplitudes. With 3 beams the
    // amplitudes end at 39, so the block starts at 40 and the floats lie at 42, 48, 54 and 60.
    const std::size_t block = Padded(WriteBeams(r.data(), kSensorHeaderEnd, beams));
    // Sonde temperature, oxygen, turbidity and conductivity, following the water temperature.
    const float t = sensors.temperature * 0.01f;
    // Example: a temperature of 1500 gives t = 15, so the four floats are 15.02, 6.05, 1.2 and
    // 46.0.
    const float values[4] = {t + 0.02f, 6.8f - 0.05f * t, 1.2f, 32.5f + 0.9f * t};
    for (int i = 0; i < 4; ++i) WriteF32(r.data() + block + kSondeFloatOffsets[i], values[i]);
    return Finish(std::move(r));
}

std::vector<std::uint8_t> EncodeVelocityLongHeader(const ClockBytes& clock,
                                                   const SensorValues& sensors,
                                                   std::uint16_t ensemble,
                                                   const BeamValues& beams) {
    const std::size_t beamBytes = 3 * ClampBeams(beams.beams);
    auto r = NewRecord(record_id::kVelocityLongHeader, Padded(beamBytes) + kLongHeaderFixedBytes);
    WriteClock(r, clock);
    // The long header puts analog2 in the word at 16. It moves the sound speed to offset 30,
    // followed by the ensemble counter and the three magnetometer words, so the beams start at 40.
    WriteSensorHeader(r.data(), sensors, sensors.analog2);
    WriteU16(r.data() + 30, sensors.soundSpeed);
    WriteU16(r.data() + 32, ensemble);
    for (int i = 0; i < 3; ++i) WriteI16(r.data() + 34 + 2 * i, sensors.magnetometer[i]);
    WriteBeams(r.data(), kLongHeaderBeamStart, beams);
    return Finish(std::move(r));
}

std::vector<std::uint8_t> EncodeDiagnosticsHeader(const ClockBytes& clock, std::uint16_t samples,
                                                  std::uint16_t cell, std::uint16_t pings) {
    auto r = NewRecord(record_id::kDiagnosticsHeader, kDiagnosticsHeaderBytes);
    WriteClock(r, clock);
    WriteU16(r.data() + 10, samples);
    WriteU16(r.data() + 12, cell);
    WriteU16(r.data() + 14, pings);
    return Finish(std::move(r));
}

// The sensor record has no clock and no checksum-sized tail beyond the fixed 32 bytes. Its field
// offsets differ from the common sensor header, so WriteSensorHeader cannot be reused here.
std::vector<std::uint8_t> EncodeSensor(const SensorValues& s) {
    auto r = NewRecord(record_id::kSensor, kSensorRecordBytes);
    std::uint8_t* p = r.data();
    WriteU16(p + 4, s.battery);
    WriteI16(p + 6, s.heading);
    WriteI16(p + 8, s.pitch);
    WriteI16(p + 10, s.roll);
    p[12] = static_cast<std::uint8_t>(s.pressure >> 16);
    p[13] = s.status;
    WriteU16(p + 14, static_cast<std::uint16_t>(s.pressure));
    WriteI16(p + 16, s.temperature);
    for (int i = 0; i < 3; ++i) WriteI16(p + 18 + 2 * i, s.magnetometer[i]);
    return Finish(std::move(r));
}

std::vector<std::uint8_t> EncodeProbeCheck(int beams, int samples,
                                           const std::vector<std::uint8_t>& amplitudes) {
    beams = ClampBeams(beams);
    samples = std::max(samples, 0);
    // Example: 3 beams and 128 samples give 384 data bytes and a 394-byte record. A shorter
    // `amplitudes` vector leaves the remaining bytes at zero, and a longer one is cut off at
    // `data`.
    const std::size_t data = static_cast<std::size_t>(beams) * samples;
    auto r = NewRecord(record_id::kProbeCheck, Padded(data) + kProbeCheckFixedBytes);
    WriteU16(r.data() + kProbeCheckSamplesOffset, static_cast<std::uint16_t>(samples));
    std::copy_n(amplitudes.begin(), std::min(data, amplitudes.size()),
                r.begin() + kProbeCheckDataOffset);
    return Finish(std::move(r));
}

}  // namespace hydrel::sim
