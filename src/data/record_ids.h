#pragma once
// Identifiers of the instrument's records: the byte after the sync byte 0xA5. One source base
// serves the whole instrument family, so the identifiers of every model are listed; the Hydrel
// current meter itself writes 0x01, 0x06, 0x80 and 0x81.

#include <cstdint>

namespace hydrel::record_id {

// Configuration records (layouts with the configuration set).
inline constexpr std::uint8_t kUserConfiguration = 0x00;
inline constexpr std::uint8_t kHeadConfiguration = 0x04;
inline constexpr std::uint8_t kHardwareConfiguration = 0x05;
inline constexpr std::uint8_t kHardwareConfigurationAlt = 0xFD;
inline constexpr std::uint8_t kCombinedConfiguration = 0xB0;

// Current meter and diagnostics.
inline constexpr std::uint8_t kVelocity = 0x01;
inline constexpr std::uint8_t kSensor = 0x02;
inline constexpr std::uint8_t kBlock = 0x03;  // never checksummed
inline constexpr std::uint8_t kDiagnosticsHeader = 0x06;
inline constexpr std::uint8_t kProbeCheck = 0x07;
inline constexpr std::uint8_t kFixed16 = 0x08;  // 16 bytes, body not interpreted
inline constexpr std::uint8_t kFixed20 = 0x09;  // 20 bytes, body not interpreted
inline constexpr std::uint8_t kFileMark = 0x0F;
inline constexpr std::uint8_t kVelocityExtended = 0x70;
inline constexpr std::uint8_t kInertial = 0x71;
inline constexpr std::uint8_t kDiagnostics = 0x80;
inline constexpr std::uint8_t kVelocityLongHeader = 0x81;

// Velocimeters.
inline constexpr std::uint8_t kVelocimeterVelocity = 0x10;
inline constexpr std::uint8_t kVelocimeterSystem = 0x11;
inline constexpr std::uint8_t kVelocimeterHeader = 0x12;
inline constexpr std::uint8_t kLabVelocimeterHeader = 0x50;
inline constexpr std::uint8_t kLabVelocimeterData = 0x51;

// Profilers.
inline constexpr std::uint8_t kLongProfile = 0x20;
inline constexpr std::uint8_t kProfile = 0x21;
inline constexpr std::uint8_t kProfile2Beams = 0x22;
inline constexpr std::uint8_t kProfile1Beam = 0x23;
inline constexpr std::uint8_t kLongProfile3Beams = 0x24;
inline constexpr std::uint8_t kLongProfile2Beams = 0x25;
inline constexpr std::uint8_t kLongProfile1Beam = 0x26;
inline constexpr std::uint8_t kLongProfileExtraSensor = 0x27;
inline constexpr std::uint8_t kProfileVariant = 0x28;
inline constexpr std::uint8_t kAmplitudeProfile = 0x29;
inline constexpr std::uint8_t kHighResProfile = 0x2A;
inline constexpr std::uint8_t kHighResSubRecord = 0x2B;
inline constexpr std::uint8_t kQualityProfile = 0x6A;

// Stage (water level) instruments.
inline constexpr std::uint8_t kStageProfile = 0x40;
inline constexpr std::uint8_t kStageAmplitude = 0x41;
inline constexpr std::uint8_t kStageData = 0x42;

// Waves.
inline constexpr std::uint8_t kWaveData = 0x30;
inline constexpr std::uint8_t kWaveHeader = 0x31;
inline constexpr std::uint8_t kFileOnly35 = 0x35;  // checksum after the declared size
inline constexpr std::uint8_t kWaveDataHeadingTilt = 0x36;
inline constexpr std::uint8_t kWaveBand = 0x39;
inline constexpr std::uint8_t kOnboardWaveParameters = 0x60;
inline constexpr std::uint8_t kOnboardWaveBands = 0x61;
inline constexpr std::uint8_t kOnboardWaveSpectrum = 0x62;
inline constexpr std::uint8_t kOnboardWaveFourier = 0x63;
inline constexpr std::uint8_t kFileOnly65 = 0x65;
inline constexpr std::uint8_t kFileOnly66 = 0x66;
inline constexpr std::uint8_t kFileOnly67 = 0x67;
inline constexpr std::uint8_t kFileOnly68 = 0x68;
inline constexpr std::uint8_t kFileOnlyAE = 0xAE;

}  // namespace hydrel::record_id
