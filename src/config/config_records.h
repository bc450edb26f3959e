#pragma once
// Byte layout of the instrument's configuration records. Every record starts with the sync
// byte 0xA5, its id and its size in 16-bit words (checksum word included), and ends with the
// record checksum. Offsets are byte offsets from the start of the record; all fields are
// little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/byte_order.h"

namespace hydrel::config {

inline constexpr std::uint8_t kRecordSync = 0xA5;

// --- Record frames ---------------------------------------------------------------------------

inline constexpr std::uint8_t kHardwareId = 0x05;
inline constexpr std::uint8_t kProductionId = 0xFD;  // factory copy in the hardware layout
inline constexpr std::uint8_t kHeadId = 0x04;
inline constexpr std::uint8_t kHeadExtId = 0x90;
inline constexpr std::uint8_t kUserId = 0x00;

inline constexpr std::size_t kHardwareBytes = 48;
inline constexpr std::size_t kHeadBytes = 224;
inline constexpr std::size_t kHeadExtBytes = 96;
inline constexpr std::size_t kUserBytes = 512;

// The whole configuration as the instrument sends it and as a recorder file carries it.
inline constexpr std::size_t kConfigSetBytes = kHardwareBytes + kHeadBytes + kUserBytes;

using HardwareRecord = std::array<std::uint8_t, kHardwareBytes>;
using HeadRecord = std::array<std::uint8_t, kHeadBytes>;
using HeadExtRecord = std::array<std::uint8_t, kHeadExtBytes>;
using UserRecord = std::array<std::uint8_t, kUserBytes>;
using ConfigSetBytes = std::array<std::uint8_t, kConfigSetBytes>;

inline constexpr std::size_t kFrameSizeOffset = 2;

constexpr std::uint16_t RecordWords(std::size_t bytes) {
    return static_cast<std::uint16_t>(bytes / 2);
}

// True when `record` holds at least a whole record of `bytes` bytes that starts with the sync
// byte, `id` and the size word of that record.
inline bool HasRecordHeader(std::span<const std::uint8_t> record, std::uint8_t id,
                            std::size_t bytes) {
    return record.size() >= bytes && record.size() >= 4 && record[0] == kRecordSync &&
           record[1] == id && ReadU16(record.data() + kFrameSizeOffset) == RecordWords(bytes);
}

// Writes sync, id and size of a record of `bytes` bytes.
inline void WriteRecordHeader(std::uint8_t* record, std::uint8_t id, std::size_t bytes) {
    record[0] = kRecordSync;
    record[1] = id;
    WriteU16(record + kFrameSizeOffset, RecordWords(bytes));
}

// --- HardwareConfig (factory settings of the logger) -----------------------------------------

namespace hw {
inline constexpr std::size_t kSerial = 4;  // 8 ASCII characters, not always NUL-terminated
inline constexpr std::size_t kSerialWidth = 8;
inline constexpr std::size_t kLoggerBoardId = 12;  // printed as "MarBix ID"
inline constexpr std::size_t kLoggerFirmware = 14;
inline constexpr std::size_t kLoggerFirmwareWidth = 4;
inline constexpr std::size_t kConfigWord = 18;
inline constexpr std::size_t kAnalog1A1 = 20;            // signed
inline constexpr std::size_t kInternalCodeVersion = 22;  // shown for firmware below 2 only
inline constexpr std::size_t kRevision = 24;
inline constexpr std::size_t kRecorderSize = 26;  // units of 65536 bytes, low 16 bits
inline constexpr std::size_t kStatus = 28;
inline constexpr std::size_t kVariantCode = 30;
inline constexpr std::size_t kAnalog1A0 = 32;           // signed
inline constexpr std::size_t kSyncDataOutDelay = 34;    // byte, seconds
inline constexpr std::size_t kSyncPowerDownDelay = 35;  // byte, seconds
inline constexpr std::size_t kAnalog2A1 = 36;           // signed
inline constexpr std::size_t kAnalog2A0 = 38;           // signed
inline constexpr std::size_t kSerialOutput = 40;        // delay ms and resends
inline constexpr std::size_t kFirmware = 42;            // 4 ASCII characters
inline constexpr std::size_t kFirmwareWidth = 4;
inline constexpr std::size_t kChecksum = 46;

// Hardware configuration word (offset 18); bits not named here are carried.
inline constexpr std::uint16_t kImmFitted = 1u << 3;
inline constexpr std::uint16_t kRecorderExtensionValid = 1u << 4;
inline constexpr std::uint16_t kSdWriteProtected = 1u << 9;
inline constexpr std::uint16_t kSdInserted = 1u << 10;
inline constexpr std::uint16_t kSdReady = 1u << 11;
inline constexpr std::uint16_t kSdIsSdhc = 1u << 12;
inline constexpr std::uint16_t kSdSupported = 1u << 13;
inline constexpr std::uint16_t kInertialCv5 = 1u << 14;  // 3DM-CV5-25, else 3DM-GX3-25

// Status word (offset 28).
inline constexpr std::uint16_t kVelocityRangeHigh = 1u << 0;
inline constexpr std::uint16_t kPowerBattery = 1u << 1;
inline constexpr std::uint16_t kPower12V = 1u << 2;
inline constexpr std::uint16_t kAnalogCalibrationPresent = 1u << 3;
inline constexpr unsigned kRecorderExtensionShift = 12;  // bits 12-15

// Serial output word (offset 40).
inline constexpr std::uint16_t kSerialDelayMask = 0x0FFF;
inline constexpr unsigned kResendsShift = 12;

// Firmware variant codes (offset 30).
inline constexpr std::uint16_t kVariantAst = 0x4321;
inline constexpr std::uint16_t kVariantWpc = 0x89AB;
inline constexpr std::uint16_t kVariantIce = 0xC7A4;
inline constexpr std::uint16_t kVariantHighResolution = 0x6767;
inline constexpr std::uint16_t kVariantB = 0x5678;

// Analog input 2 a1 word value that marks the Microla probe variant.
inline constexpr std::uint16_t kMicrolaProbeMark = 0xABCD;

// A delay byte of this value was never set at the factory.
inline constexpr std::uint8_t kDelayNotSet = 255;
}  // namespace hw

// --- HeadConfig (calibration of the sensor head) ---------------------------------------------

namespace head {
inline constexpr std::size_t kConfigWord = 4;
inline constexpr std::size_t kFrequency = 6;  // kHz
inline constexpr std::size_t kHeadType = 8;
inline constexpr std::size_t kSerial = 10;  // 12 ASCII characters
inline constexpr std::size_t kSerialWidth = 12;
inline constexpr std::size_t kTransformMatrix = 30;       // 3x3 int16, 4096 = 1.0 (Microla 4x4)
inline constexpr std::size_t kPressureCalibration = 118;  // 4 words
inline constexpr std::size_t kTemperatureOffset = 132;    // int16, last word of System13
inline constexpr std::size_t kMagnetometerMatrix = 150;   // 3x3 int16, 32767 = 1.0
inline constexpr std::size_t kHardIron = 168;             // 3 int16: x, y, z
inline constexpr std::size_t kTemperatureScale = 196;     // System20, unsigned
inline constexpr std::size_t kZCellMatrix = 200;          // 3x3 int16, 4096 = 1.0
inline constexpr std::size_t kBeams = 220;
inline constexpr std::size_t kChecksum = 222;

// Head configuration word (offset 4); bits not named here are carried.
inline constexpr std::uint16_t kPressureSensor = 1u << 0;
inline constexpr std::uint16_t kCompass = 1u << 1;
inline constexpr std::uint16_t kTiltSensor = 1u << 2;
inline constexpr std::uint16_t kSystem1 = 1u << 3;
inline constexpr std::uint16_t kInertialSensor = 1u << 8;
inline constexpr std::uint16_t kHasExtension = 1u << 10;

// Older heads store 190 kHz as 200; every reader takes it as 190.
inline constexpr std::uint16_t kStoredFrequency200 = 200;
inline constexpr std::uint16_t kActualFrequency190 = 190;

inline constexpr std::size_t kMatrixWords = 9;
inline constexpr std::size_t kMatrix4x4Words = 16;
inline constexpr std::size_t kHardIronWords = 3;
inline constexpr std::size_t kPressureCalibrationWords = 4;
inline constexpr std::size_t kMaxSerialCharacters = kSerialWidth - 1;  // room for the NUL
}  // namespace head

// --- UserConfig (the deployment set-up) ------------------------------------------------------

namespace user {
inline constexpr std::size_t kT1 = 4;   // transmit pulse length, counts
inline constexpr std::size_t kT2 = 6;   // blanking, counts
inline constexpr std::size_t kT3 = 8;   // receive length, counts
inline constexpr std::size_t kT4 = 10;  // ping interval, counts
inline constexpr std::size_t kT5 = 12;  // burst interval, counts
inline constexpr std::size_t kPings = 14;
inline constexpr std::size_t kAverageInterval = 16;  // s
inline constexpr std::size_t kBeams = 18;
inline constexpr std::size_t kTimingControl = 20;
inline constexpr std::size_t kPowerControl = 22;
inline constexpr std::size_t kSpareTiming = 24;  // three words 24, 26, 28
inline constexpr std::size_t kSpareTimingWords = 3;
inline constexpr std::size_t kCompassUpdateRate = 30;  // s
inline constexpr std::size_t kCoordinateSystem = 32;   // 0 ENU, 1 XYZ, 2 BEAM
inline constexpr std::size_t kCells = 34;
inline constexpr std::size_t kCellSize = 36;             // counts
inline constexpr std::size_t kMeasurementInterval = 38;  // s
inline constexpr std::size_t kDeploymentName = 40;
inline constexpr std::size_t kDeploymentNameWidth = 6;
inline constexpr std::size_t kWrapMode = 46;
inline constexpr std::size_t kDeploymentStart = 48;      // ClockBytes
inline constexpr std::size_t kDiagnosticsInterval = 54;  // u32, s
inline constexpr std::size_t kModeWord = 58;
inline constexpr std::size_t kFixedSoundSpeed = 60;  // c * 16384 / 1500
inline constexpr std::size_t kDiagnosticsSamples = 62;
inline constexpr std::size_t kDiagnosticsCell = 64;
inline constexpr std::size_t kDiagnosticsPings = 66;
inline constexpr std::size_t kModeTestWord = 68;
inline constexpr std::size_t kAnalogInputWord = 70;
inline constexpr std::size_t kSoftwareVersion = 72;  // 20002 = 2.00.02, 0 unknown
inline constexpr std::size_t kSalinity = 74;         // ppt * 10
inline constexpr std::size_t kSoundSpeedTable = 76;  // 90 words
inline constexpr std::size_t kSoundSpeedTableEntries = 90;
inline constexpr std::size_t kComments = 256;
inline constexpr std::size_t kCommentsWidth = 80;
inline constexpr std::size_t kWaveBlock = 344;  // 92 bytes of wave-processing words
inline constexpr std::size_t kWaveBlockBytes = 92;
inline constexpr std::size_t kAssumedDuration = 374;  // days, used by the budget
inline constexpr std::size_t kWaveWord = 380;
inline constexpr std::size_t kImmDeviceId = 382;
inline constexpr std::size_t kOtherTypeSettings = 436;  // 26 bytes, other instrument types
inline constexpr std::size_t kWord458 = 458;            // carried through the planning model
inline constexpr std::size_t kSecondLagT1 = 462;
inline constexpr std::size_t kMeasurementMode = 464;  // start command of the deployment
inline constexpr std::size_t kCrcWord = 466;          // recorder download with CRC
inline constexpr std::size_t kFilterConstants = 486;  // 12 int16
inline constexpr std::size_t kFilterConstantWords = 12;
inline constexpr std::size_t kChecksum = 510;

// First byte that SetUserDefaults clears; the words before it all have defaults.
inline constexpr std::size_t kDefaultsClearFrom = 40;

// TimingControl (offset 20).
inline constexpr std::uint16_t kProfileContinuous = 1u << 1;
inline constexpr std::uint16_t kTimingModeClear = 1u << 3;  // set when the model's flag is clear
inline constexpr unsigned kPowerLevelShift = 5;             // bits 5-6: 0 HIGH .. 3 LOW
inline constexpr std::uint16_t kPowerLevelMask = 0x3u << kPowerLevelShift;

// ModeWord (offset 58).
inline constexpr std::uint16_t kModeFixedSoundSpeed = 1u << 0;
inline constexpr std::uint16_t kModeDiagnostics = 1u << 1;
inline constexpr std::uint16_t kModeRawMagnetometer = 1u << 3;
inline constexpr std::uint16_t kModeBit4 = 1u << 4;  // always cleared by the planning model
inline constexpr std::uint16_t kModeBit5 = 1u << 5;  // kept from the default
inline constexpr std::uint16_t kModeOutputPower = 1u << 8;
inline constexpr std::uint16_t kModeSerialCt = 1u << 9;
inline constexpr std::uint16_t kModeLinkBit13 = 1u << 13;

// ModeTestWord (offset 68).
inline constexpr std::uint16_t kTestModelFlag = 1u << 2;
inline constexpr std::uint16_t kTestImmEnabled = 1u << 9;
inline constexpr std::uint16_t kTestImmLowPower = 1u << 10;
inline constexpr std::uint16_t kTestImmAscii = 1u << 11;
inline constexpr std::uint16_t kTestSondeMs5 = 1u << 12;

// Measurement-mode word (offset 464): the start command of a deployment.
inline constexpr std::uint16_t kMeasurementRecorderDeployment = 3;
inline constexpr std::uint16_t kMeasurementFromPlanning = 20;

// T5 of 128 on a Hydrel selects the 4 Hz sampling mode.
inline constexpr std::uint16_t kT5FourHz = 128;
}  // namespace user

}  // namespace hydrel::config
