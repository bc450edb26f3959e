#pragma once
// The configuration set: one copy of each configuration record of the instrument (hardware,
// head, extended head, user) with the instrument type derived from the serial numbers. The
// records are kept as raw bytes so that every word this program does not interpret survives
// a load and a save byte for byte; the accessors read and write the fields it does interpret.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/config_records.h"
#include "config/instrument_type.h"
#include "data/system_time.h"

namespace hydrel {

// Kind of the instrument's power output to external sensors (hardware status word).
enum class PowerOutput { Volts5, Volts12, Battery };

// The two external input settings of the planning model: 0 none, 1, 2, 3 as chosen.
struct AnalogInputs {
    int in1 = 0;
    int in2 = 0;
    bool operator==(const AnalogInputs&) const = default;
};

// The analog input word for the two input settings on an instrument of `type`. Settings
// outside 0..3 count as 0 (none).
std::uint16_t EncodeAnalogInputWord(InstrumentType type, int in1, int in2);
// The input settings read back from an analog input word, as the planning import does.
AnalogInputs DecodeAnalogInputWord(InstrumentType type, std::uint16_t word);

// Decimal value of a 4-character firmware text: trimmed, its second character replaced by
// '.', parsed as far as it is a number; 0 for an empty or non-numeric text.
double ParseFirmwareVersion(std::string_view text);

class CTsConf {
public:
    enum class Record { Hardware, Head, HeadExt, User };

    CTsConf() = default;

    // --- Set-wide state ---------------------------------------------------------------------

    InstrumentType Type() const { return type_; }
    void SetType(InstrumentType type) { type_ = type; }
    bool VerifyChecksums() const { return verify_checksums_ != 0; }
    void SetVerifyChecksums(bool on) { verify_checksums_ = on ? 1 : 0; }
    // The word after the verify switch; a planned set uses it as its long-probe flag.
    std::int32_t ProbeFlag() const { return probe_flag_; }
    void SetProbeFlag(std::int32_t flag) { probe_flag_ = flag; }

    // --- Raw records ------------------------------------------------------------------------

    const config::HardwareRecord& Hardware() const { return hardware_; }
    config::HardwareRecord& Hardware() { return hardware_; }
    const config::HeadRecord& Head() const { return head_; }
    config::HeadRecord& Head() { return head_; }
    const config::HeadExtRecord& HeadExt() const { return head_ext_; }
    config::HeadExtRecord& HeadExt() { return head_ext_; }
    const config::UserRecord& User() const { return user_; }
    config::UserRecord& User() { return user_; }

    // Hardware + head + user record, as the instrument sends them together.
    config::ConfigSetBytes ConfigSet() const;

    // Stores the record checksum of one record in its last word.
    void UpdateChecksum(Record record);

    // --- Loading ------------------------------------------------------------------------------
    // Each load checks the frame (sync, id, size; the buffer must hold the whole record) and,
    // while verifying, the checksum. A refused record leaves the held one unchanged.

    // Hardware, head, user in this order; stops at the first refusal, keeping those taken.
    // Re-classifies after all three are taken.
    bool LoadRecords(std::span<const std::uint8_t> hardware, std::span<const std::uint8_t> head,
                     std::span<const std::uint8_t> user);
    // The 784-byte concatenation of hardware, head and user record.
    bool LoadConfigSet(std::span<const std::uint8_t> config_set);
    // Hardware or production record (id 0x05 or 0xFD); re-classifies when a head record is held.
    bool LoadHardware(std::span<const std::uint8_t> record);
    // Head record; re-classifies when a hardware record is held.
    bool LoadHead(std::span<const std::uint8_t> record);
    bool LoadHeadExt(std::span<const std::uint8_t> record);
    bool LoadUser(std::span<const std::uint8_t> record);

    // True when the held hardware / head record starts with its own sync and id.
    bool HasHardwareRecord() const;
    bool HasHeadRecord() const;

    // --- Defaults -----------------------------------------------------------------------------

    // Stores `type` and writes the default user record of that type; the deployment time is
    // the computer's current local time.
    void SetUserDefaults(InstrumentType type);
    // The same with a given deployment time (OLE automation date).
    void SetUserDefaults(InstrumentType type, double deployment_date);
    // Writes a fresh head record for the held type: frame, frequency, serial (at most 11
    // characters), beams, the type's default transformation matrix and the checksum.
    void SetHeadDefaults(std::string_view serial, std::uint16_t frequency_khz, std::uint16_t beams);

    // Derives the instrument type from the serial numbers and stores it. A Flowa also gets
    // its number of cells in the user record.
    InstrumentType Classify();

    // --- Hardware record ----------------------------------------------------------------------

    std::string SerialNumber() const;
    std::uint16_t LoggerBoardId() const;
    std::string LoggerFirmwareText() const;
    std::uint16_t HardwareConfigWord() const;
    bool HasImmHardware() const;
    bool RecorderExtensionValid() const;
    bool SdWriteProtected() const;
    bool SdInserted() const;
    bool SdReady() const;
    bool SdIsSdhc() const;
    bool SdSupported() const;
    bool InertialModelCv5() const;  // 3DM-CV5-25, else 3DM-GX3-25
    std::uint16_t InternalCodeVersion() const;
    std::uint16_t HardwareRevision() const;
    std::uint16_t RecorderSizeWord() const;
    std::uint16_t StatusWord() const;
    bool VelocityRangeHigh() const;
    PowerOutput PowerOutputKind() const;
    bool AnalogCalibrationPresent() const;
    std::uint16_t VariantCode() const;
    std::int16_t Analog1A0() const;
    std::int16_t Analog1A1() const;
    std::int16_t Analog2A0() const;
    std::int16_t Analog2A1() const;
    std::uint8_t SyncDataOutDelay() const;    // s; 255 = not set
    std::uint8_t SyncPowerDownDelay() const;  // s; 255 = not set
    std::uint16_t SerialOutputDelayMs() const;
    std::uint16_t SerialResends() const;
    std::string FirmwareChars() const;  // the four characters as stored
    // Firmware characters with the variant suffixes (" WPC", " ICE", " AST", " +", " HR").
    std::string FirmwareText() const;
    double FirmwareVersion() const;
    std::uint64_t RecorderBytes() const;
    bool SupportsImm() const;

    // --- Head record --------------------------------------------------------------------------

    std::uint16_t HeadConfigWord() const;
    bool HasPressureSensor() const;
    bool HasCompass() const;
    bool HasTiltSensor() const;
    bool HasSystem1() const;
    bool HasInertialSensor() const;
    bool HasHeadExtension() const;
    std::uint16_t HeadFrequency() const;  // kHz, a stored 200 read as 190
    void SetHeadFrequency(std::uint16_t khz);
    std::uint16_t HeadType() const;
    std::string HeadSerialNumber() const;
    void SetHeadSerialNumber(std::string_view serial);  // at most 11 characters, NUL-padded
    std::uint16_t HeadBeams() const;
    void SetHeadBeams(std::uint16_t beams);
    std::array<std::int16_t, config::head::kMatrixWords> TransformationMatrix() const;
    std::array<std::int16_t, config::head::kMatrix4x4Words> TransformationMatrix4x4() const;
    std::array<std::int16_t, config::head::kMatrixWords> ZCellMatrix() const;
    std::array<std::int16_t, config::head::kMatrixWords> MagnetometerMatrix() const;
    void SetMagnetometerMatrix(const std::array<std::int16_t, config::head::kMatrixWords>& m);
    std::array<std::int16_t, config::head::kHardIronWords> HardIron() const;
    void SetHardIron(const std::array<std::int16_t, config::head::kHardIronWords>& xyz);
    std::array<std::uint16_t, config::head::kPressureCalibrationWords> PressureCalibration() const;
    std::int16_t TemperatureOffset() const;
    void SetTemperatureOffset(std::int16_t offset);
    std::uint16_t TemperatureOffsetScale() const;

    // --- User record: planned words -----------------------------------------------------------

    std::uint16_t T1() const;
    void SetT1(std::uint16_t counts);
    std::uint16_t T2() const;
    void SetT2(std::uint16_t counts);
    std::uint16_t T3() const;
    void SetT3(std::uint16_t counts);
    std::uint16_t T4() const;
    void SetT4(std::uint16_t counts);
    std::uint16_t T5() const;
    void SetT5(std::uint16_t counts);
    std::uint16_t Pings() const;
    void SetPings(std::uint16_t pings);
    std::uint16_t AverageInterval() const;
    void SetAverageInterval(std::uint16_t seconds);
    std::uint16_t Beams() const;
    void SetBeams(std::uint16_t beams);
    std::uint16_t TimingControl() const;
    void SetTimingControl(std::uint16_t word);
    std::uint16_t PowerControl() const;
    void SetPowerControl(std::uint16_t word);
    std::array<std::uint16_t, config::user::kSpareTimingWords> SpareTimingWords() const;
    std::uint16_t CompassUpdateRate() const;
    void SetCompassUpdateRate(std::uint16_t seconds);
    std::uint16_t CoordinateSystem() const;
    void SetCoordinateSystem(std::uint16_t system);
    std::uint16_t Cells() const;
    void SetCells(std::uint16_t cells);
    std::uint16_t CellSize() const;
    void SetCellSize(std::uint16_t counts);
    std::uint16_t MeasurementInterval() const;
    void SetMeasurementInterval(std::uint16_t seconds);
    std::string DeploymentName() const;
    void SetDeploymentName(std::string_view name);  // cut to 6 characters, NUL-padded
    std::uint16_t WrapMode() const;
    void SetWrapMode(std::uint16_t mode);
    ClockBytes DeploymentClock() const;
    void SetDeploymentClock(const ClockBytes& clock);
    double DeploymentDate() const;  // OLE date, 0.0 when the clock bytes are no valid date
    // Encodes an OLE automation date into the deployment start clock bytes.
    void SetDeploymentTime(double ole_date);
    std::uint32_t DiagnosticsInterval() const;
    void SetDiagnosticsInterval(std::uint32_t seconds);
    std::uint16_t ModeWord() const;
    void SetModeWord(std::uint16_t word);
    std::uint16_t FixedSoundSpeedWord() const;
    void SetFixedSoundSpeedWord(std::uint16_t word);
    void SetSoundSpeed(double metres_per_second);  // rounded, held within 0..65535
    double FixedSoundSpeed() const;                // m/s, rounded to whole m/s
    std::uint16_t DiagnosticsSamples() const;
    void SetDiagnosticsSamples(std::uint16_t samples);
    std::uint16_t DiagnosticsCell() const;
    void SetDiagnosticsCell(std::uint16_t cell);
    std::uint16_t DiagnosticsPings() const;
    void SetDiagnosticsPings(std::uint16_t pings);
    std::uint16_t ModeTestWord() const;
    void SetModeTestWord(std::uint16_t word);
    std::uint16_t AnalogInputWord() const;
    void SetAnalogInputWord(std::uint16_t word);
    // Stores the analog input word for the two input settings on the held type; returns it.
    std::uint16_t EncodeAnalogInputs(int in1, int in2);
    AnalogInputs DecodeAnalogInputs() const;
    std::uint16_t SoftwareVersion() const;
    void SetSoftwareVersion(std::uint16_t version);
    std::uint16_t SalinityWord() const;
    // Stores the salinity (ppt) as tenths and rebuilds the sound-speed table for it.
    void SetSalinity(double ppt);
    double Salinity() const;  // ppt
    std::array<std::uint16_t, config::user::kSoundSpeedTableEntries> SoundSpeedTable() const;
    // Rebuilds the sound-speed table for the held salinity word.
    void RebuildSoundSpeedTable();
    std::string Comments() const;
    void SetComments(std::string_view text);  // cut to 80 characters, NUL-padded
    std::uint16_t AssumedDuration() const;    // days
    void SetAssumedDuration(std::uint16_t days);
    std::uint16_t WaveWord() const;
    void SetWaveWord(std::uint16_t word);
    std::uint16_t ImmDeviceId() const;
    void SetImmDeviceId(std::uint16_t id);
    std::uint16_t Word458() const;
    void SetWord458(std::uint16_t word);
    std::uint16_t SecondLagT1() const;
    void SetSecondLagT1(std::uint16_t counts);
    std::uint16_t MeasurementMode() const;
    void SetMeasurementMode(std::uint16_t mode);
    std::uint16_t CrcWord() const;
    void SetCrcWord(std::uint16_t word);
    std::array<std::int16_t, config::user::kFilterConstantWords> FilterConstants() const;

    // --- Any word by offset (for carried and printed-raw words) -------------------------------
    // Offsets beyond the record read as 0 and are not written.

    std::uint16_t HardwareWordAt(std::size_t offset) const;
    std::uint16_t HeadWordAt(std::size_t offset) const;
    std::int16_t HeadInt16At(std::size_t offset) const;
    std::uint16_t UserWordAt(std::size_t offset) const;
    std::int16_t UserInt16At(std::size_t offset) const;
    void SetUserWordAt(std::size_t offset, std::uint16_t value);

private:
    bool Accept(std::span<const std::uint8_t> record, std::uint8_t id, std::size_t bytes) const;
    void WriteUser(std::size_t offset, std::uint16_t value);
    std::uint16_t ReadUser(std::size_t offset) const;

    InstrumentType type_ = InstrumentType::Hydrel;
    std::int32_t verify_checksums_ = 1;
    std::int32_t probe_flag_ = 0;
    config::HardwareRecord hardware_{};
    config::HeadRecord head_{};
    config::HeadExtRecord head_ext_{};
    config::UserRecord user_{};
};

}  // namespace hydrel
