/*
 * Holds an instrument's configuration as fixed-size byte records (hardware, head, head extension
 * and user), checks and loads them, and reads or writes their fields at fixed byte offsets.
 * Loading checks each record's header, and its checksum when VerifyChecksums() is on, before
 * copying it in, and then sets type_ from the two serial numbers once both hardware and head are
 * present. type_ is shared state that picks default matrices, analog-input encodings, firmware
 * tags, recorder size and IMM support. Setters only change bytes, so UpdateChecksum must run
 * afterwards. The head record should be loaded before SetUserDefaults, and type_ set before
 * SetHeadDefaults.
 */
#include "config/ts_conf.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "math/rounding.h"
#include "math/seawater.h"

namespace hydrel {

using namespace config;

namespace {

// --- Fixed-width text fields ----------------------------------------------------------------

// Text of a fixed-width field up to its first NUL; never reads past the field.
std::string FieldText(const std::uint8_t* field, std::size_t width) {
    // strnlen stops at `width` even when no NUL is present, so a field filled to the edge comes
    // back as all `width` characters and the read never leaves the field.
    const char* p = reinterpret_cast<const char*>(field);
    return std::string(p, strnlen(p, width));
}

// Writes at most `width` characters and pads the rest of the field with NUL.
void WriteFieldText(std::uint8_t* field, std::size_t width, std::string_view text) {
    // Longer text is cut to the field width. Text that exactly fills the field, such as "NONAME"
    // in a 6-byte field, leaves no room for a NUL terminator; FieldText still reads it back
    // correctly.
    const std::size_t n = std::min(width, text.size());
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, width - n);
}

// Returns '\0' past the end, so the serial tests below can probe fixed positions of short or empty
// serials without a bounds check of their own.
char CharAt(const std::string& s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

bool StartsWith(const std::string& s, std::string_view prefix) {
    // When the prefix is longer than `s`, the compared substring is shorter than the prefix and
    // cannot be equal, so the result is false rather than out of range.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Serial numbers of the wave trackers carry "M-Quill", or start with 'N' and a digit.
bool MatchesTrackingPattern(const std::string& serial) {
    // For example, "N7..." matches and "NA..." does not. A serial of length 1 reads '\0' at
    // position 1 and fails the digit test.
    if (serial.find("M-Quill") != std::string::npos) return true;
    return CharAt(serial, 0) == 'N' && CharAt(serial, 1) >= '0' && CharAt(serial, 1) <= '9';
}

// Reads N consecutive signed 16-bit words starting at `p`, so `p` must point at 2*N readable
// bytes.
template <std::size_t N>
std::array<std::int16_t, N> ReadInt16Array(const std::uint8_t* p) {
    std::array<std::int16_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = ReadI16(p + 2 * i);
    return out;
}

// Counterpart of ReadInt16Array: writes N words back to back, so `p` needs 2*N writable bytes.
template <std::size_t N>
void WriteInt16Array(std::uint8_t* p, const std::array<std::int16_t, N>& values) {
    for (std::size_t i = 0; i < N; ++i) WriteI16(p + 2 * i, values[i]);
}

// --- Default contents ---------------------------------------------------------------------

struct WordDefault {
    // Byte offset into the user record; each entry writes one 16-bit word there.
    std::size_t offset;
    std::uint16_t value;
};

// The defaults of the user record that no instrument type changes (apart from the beams).
constexpr std::uint16_t kDefaultT1 = 75;
constexpr std::uint16_t kDefaultT2 = 35;
constexpr std::uint16_t kDefaultT3 = 75;
constexpr std::uint16_t kDefaultT4 = 1000;
constexpr std::uint16_t kDefaultT5 = 512;
constexpr std::uint16_t kDefaultAverageInterval = 5;
constexpr std::uint16_t kDefaultBeams = 3;
constexpr std::uint16_t kFlowaBeams = 2;
constexpr std::uint16_t kMicrolaBeams = 4;
constexpr std::uint16_t kCoordinatesEnu = 0;
constexpr std::uint16_t kCoordinatesXyz = 1;
constexpr const char* kDefaultDeploymentName = "NONAME";
constexpr const char* kDefaultComments = "N/A";
constexpr std::uint32_t kDefaultDiagnosticsInterval = 10800;  // 3 hours
// kModeBit5 is the only bit set in the default mode word.
constexpr std::uint16_t kDefaultModeWord = user::kModeBit5;
// Equals 1500 * kSoundSpeedScale exactly, so this default word reads back through FixedSoundSpeed
// as 1500.
constexpr std::uint16_t kSoundSpeedWordOf1500 = 16384;

// Written in order after SetUserDefaults clears the record, so a later entry would win over an
// earlier one at the same offset. The three spare timing words sit at kSpareTiming, +2 and +4.
constexpr WordDefault kUserWordDefaults[] = {
    {user::kT1, kDefaultT1},
    {user::kT2, kDefaultT2},
    {user::kT3, kDefaultT3},
    {user::kT4, kDefaultT4},
    {user::kT5, kDefaultT5},
    {user::kPings, 5},
    {user::kAverageInterval, kDefaultAverageInterval},
    {user::kTimingControl, 0},
    {user::kPowerControl, 0},
    {user::kSpareTiming, 0},
    {user::kSpareTiming + 2, 0},
    {user::kSpareTiming + 4, 0},
    {user::kCompassUpdateRate, 1},
    {user::kCells, 1},
    {user::kCellSize, 1},
    {user::kMeasurementInterval, 5},
    {user::kWrapMode, 1},
    {user::kModeWord, kDefaultModeWord},
    {user::kFixedSoundSpeed, kSoundSpeedWordOf1500},
    {user::kDiagnosticsSamples, 1},
    {user::kDiagnosticsCell, 1},
    {user::kDiagnosticsPings, 20},
    {user::kMeasurementMode, user::kMeasurementFromPlanning},
};

// Wave-processing words; the block is otherwise zero.
constexpr WordDefault kWaveBlockDefaults[] = {
    {344, 30}, {346, 90},  {348, 90}, {350, 700}, {352, 50},  {360, 7},  {374, 30},  {384, 2},
    {386, 20}, {388, 490}, {390, 20}, {392, 490}, {394, 10},  {396, 5},  {400, 64},  {402, 64},
    {404, 2},  {406, 15},  {408, 90}, {412, 1},   {414, 200}, {420, 15}, {422, 490}, {424, 490},
};

using FilterWords = std::array<std::int16_t, user::kFilterConstantWords>;
// Cirrova instruments get this set in SetUserDefaults, and every other type gets kDefaultFilter.
// Both are written as signed words at user::kFilterConstants.
constexpr FilterWords kCirrovaFilter = {-92, -92, -92, -92, -61, -31, 0, 31, 62, 92, 123, 153};
constexpr FilterWords kDefaultFilter = {0, 0, 0, 0, -246, -51, 139, 229, 238, 11, -124, -195};

// Settings of the velocimeters (Swivo, Microla).
constexpr WordDefault kVelocimeterDefaults[] = {
    {448, 160},  {438, 0x8000}, {440, 0x4000}, {442, 0x8000}, {444, 0x4000},
    {436, 3750}, {446, 8192},   {456, 0x4000}, {462, 2},
};
// Written with a value computed in SetUserDefaults, not taken from a table.
constexpr std::size_t kVelocimeterRateWord = 454;
// Set to 2 only for Microla, after the shared velocimeter table has been applied.
constexpr std::size_t kMicrolaWord460 = 460;

// Each per-type table is applied after the shared user defaults, so it overrides those offsets for
// that type only. No type gets two of these tables.
constexpr WordDefault kWavoDefaults[] = {
    {438, 80}, {440, 83}, {442, 92}, {444, 0x1500}, {446, 0x400},
};

// Applied only when the type is Flowa; the cell count for Flowa is then set separately from the
// head serial.
constexpr WordDefault kFlowaDefaults[] = {
    {440, 60}, {442, 150}, {444, 40}, {446, 5}, {448, 416},
};
// Used both by the defaults and by Classify. Every other Flowa head gets a single cell.
constexpr std::uint16_t kFlowaMultiCell = 3;

using MatrixWords = std::array<std::uint16_t, head::kMatrixWords>;
// Written as unsigned words but read back by TransformationMatrix as signed. Values of 0x8000 and
// above therefore come back negative: 0xED12 (60690) reads as -4846, 57336 reads as -8200, and
// 62304 reads as -3232.
constexpr MatrixWords kSwivoMatrix = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
constexpr MatrixWords kFlowaMatrix = {0x12EE, 0xED12, 0, 0x08D5, 2261, 0, 0, 0, 0};
constexpr MatrixWords kMicrolaMatrix = {8200, 0, 57336, 0, 0, 8200, 0, 57336, 2050};
constexpr MatrixWords kProfilerMatrix = {0x193D, 0xF360, 62304,  0,   0xEA24,
                                         0x15DC, 0x05E2, 0x05E2, 1506};
constexpr MatrixWords kHydrelMatrix = {0x0B50, 0x0B50, 0, 0xF4B0, 2896, 0, 0xF4B0, 0xF4B0, 5792};

// Returns a reference to a constant table, so no copy is made. Hydrel and any type not listed get
// kHydrelMatrix.
const MatrixWords& DefaultHeadMatrix(InstrumentType type) {
    switch (type) {
        case InstrumentType::Swivo:
            return kSwivoMatrix;
        case InstrumentType::Flowa:
            return kFlowaMatrix;
        case InstrumentType::Microla:
            return kMicrolaMatrix;
        case InstrumentType::Cirrova:
        case InstrumentType::Wavo:
        case InstrumentType::Longra:
            return kProfilerMatrix;
        default:
            return kHydrelMatrix;
    }
}

// The user word 34 of a Flowa: three cells unless the head is a single-cell 'V' head.
std::uint16_t FlowaDefaultCells(const std::string& head_serial) {
    // Examples: head "SNV..." has 'V' third and 'N' second, so it gets 1 cell. "E3V..." is multi
    // because of the '3'. "ENQ..." is multi because the third character is not 'V'. An empty
    // serial reads '\0' at position 2 and counts as multi.
    const bool multi = CharAt(head_serial, 2) != 'V' || CharAt(head_serial, 1) == '3';
    return multi ? kFlowaMultiCell : 1;
}

// --- Sound speed ----------------------------------------------------------------------------

// The instrument holds sound speeds as c * 16384 / 1500.
constexpr double kSoundSpeedScale = 16384.0 / 1500.0;
// Salinity is stored in tenths: 35 ppt is written as 350 and read back as 35.0.
constexpr double kSalinityTenths = 10.0;
// Table entry i is at -4 + 0.5*i degrees C; for example, entry 8 is 0 C and entry 10 is 1 C.
constexpr double kTableFirstTemperature = -4.0;  // deg C
constexpr double kTableTemperatureStep = 0.5;    // deg C

// --- Firmware and recorder ------------------------------------------------------------------

constexpr double kRecorderExtensionFromVersion = 3.1;
// Both the recorder size word and the high extension part count in units of 65536, and the total
// unit count is multiplied by 65536 again to give bytes.
constexpr std::uint64_t kRecorderUnit = 65536;
// Minimum firmware versions for IMM support, compared with the value from ParseFirmwareVersion.
// Hydrel heads with 'L' as their third character need the higher 3.34.
constexpr double kImmHydrelVersion = 3.33;
constexpr double kImmHydrelLHeadVersion = 3.34;
constexpr double kImmCirrovaVersion = 3.41;

}  // namespace

// --- Analog input word ----------------------------------------------------------------------

namespace {

// Maps any setting outside 0..3 to 0. ProfilerAnalogWord depends on this because it indexes
// four-entry tables with in2.
int NormalisedInput(int setting) { return setting >= 0 && setting <= 3 ? setting : 0; }

// Case 1 ignores in2 except for 0. The other cases combine the nibbles of both inputs: in1=2 with
// in2=1 gives 0x0201, which DecodeAnalogInputWord reads back as in1=2, in2=1.
std::uint16_t VelocimeterAnalogWord(int in1, int in2) {
    const bool in2_none = in2 == 0 || in2 == 3;
    switch (in1) {
        case 1:
            return in2 == 0 ? 0x0100 : 0x0120;
        case 2:
            if (in2_none) return 0x0001;
            return in2 == 1 ? 0x0201 : 0x0021;
        default:
            if (in2 == 1) return 0x0200;
            if (in2 == 2) return 0x0020;
            return 0x0000;
    }
}

// in1=1 or the default case pick from a table by in2 (0..3). For example, in1=2 with in2=1 gives
// 0x0120, whose nibble 1 (=2) decodes to in2=1 and whose nibble 2 (=1) decodes to in1=2.
std::uint16_t ProfilerAnalogWord(int in1, int in2) {
    switch (in1) {
        case 1: {
            constexpr std::uint16_t kWords[] = {0x0001, 0x0021, 0x2001, 0x2021};
            return kWords[in2];
        }
        case 2:
            return in2 == 1 ? 0x0120 : 0x0100;
        case 3:
            return in2 == 1 ? 0x0121 : 0x0101;
        default: {
            constexpr std::uint16_t kWords[] = {0x0000, 0x0020, 0x2000, 0x2020};
            return kWords[in2];
        }
    }
}

// Each nibble names the input it is wired to: 1 analog input 1, 2 analog input 2.
constexpr int kNibbleInput1 = 1;
constexpr int kNibbleInput2 = 2;

// Nibble 0 is the lowest four bits; for example, Nibble(0x0120, 1) is 2 and Nibble(0x0120, 2) is
// 1.
int Nibble(std::uint16_t word, int index) { return (word >> (4 * index)) & 0xF; }

}  // namespace

// Clamps both settings before choosing the velocimeter or profiler table by type, so any int input
// yields a defined word.
std::uint16_t EncodeAnalogInputWord(InstrumentType type, int in1, int in2) {
    in1 = NormalisedInput(in1);
    in2 = NormalisedInput(in2);
    return IsVelocimeter(type) ? VelocimeterAnalogWord(in1, in2) : ProfilerAnalogWord(in1, in2);
}

// An input that no nibble names keeps the default value of AnalogInputs. A nibble holding anything
// other than 1 or 2 changes nothing.
AnalogInputs DecodeAnalogInputWord(InstrumentType type, std::uint16_t word) {
    AnalogInputs inputs;
    // Setting that each nibble position stands for; a later nibble overrides an earlier one.
    const bool velocimeter = IsVelocimeter(type);
    // The meaning of a nibble position differs by family: positions 0 and 1 mean setting 2 for
    // velocimeters and setting 1 for profilers, and position 2 is the other way round.
    const int settings[4] = {velocimeter ? 2 : 1, velocimeter ? 2 : 1, velocimeter ? 1 : 2, 3};
    // Velocimeters read only three nibbles, so the top nibble of their word is ignored.
    const int nibbles = velocimeter ? 3 : 4;
    for (int i = 0; i < nibbles; ++i) {
        const int n = Nibble(word, i);
        if (n == kNibbleInput1) inputs.in1 = settings[i];
        if (n == kNibbleInput2) inputs.in2 = settings[i];
    }
    return inputs;
}

// --- Firmware version -----------------------------------------------------------------------

double ParseFirmwareVersion(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n";
    // All-blank or empty text gives 0.0 before any parsing is done.
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return 0.0;
    const std::size_t last = text.find_last_not_of(kBlank);
    std::string trimmed(text.substr(first, last - first + 1));
    // Whatever the second character is, it is replaced with '.'. For example, "3-41" becomes
    // "3.41" and parses to 3.41. A one-character text such as "3" parses as 3.0.
    if (trimmed.size() >= 2) trimmed[1] = '.';
    double value = 0.0;
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // from_chars accepts a leading numeric prefix, so trailing text after the number is ignored.
    // Text with no number at the start gives 0.0.
    return result.ec == std::errc() ? value : 0.0;
}

// --- Records --------------------------------------------------------------------------------

ConfigSetBytes CTsConf::ConfigSet() const {
    // Lays the hardware, head and user records end to end in that order; the head extension is not
    // part of the set. LoadConfigSet splits the set back at the same boundaries.
    ConfigSetBytes set{};
    auto out = std::copy(hardware_.begin(), hardware_.end(), set.begin());
    out = std::copy(head_.begin(), head_.end(), out);
    std::copy(user_.begin(), user_.end(), out);
    return set;
}

// Recomputes the checksum that is stored in the chosen record over its full size. Of the shown
// setters, only SetHeadDefaults calls this, so callers must run it after edits before the bytes
// are sent.
void CTsConf::UpdateChecksum(Record record) {
    switch (record) {
        case Record::Hardware:
            StoreChecksum(hardware_.data(), hardware_.size());
            break;
        case Record::Head:
            StoreChecksum(head_.data(), head_.size());
            break;
        case Record::HeadExt:
            StoreChecksum(head_ext_.data(), head_ext_.size());
            break;
        case Record::User:
            StoreChecksum(user_.data(), user_.size());
            break;
    }
}

// The header check always applies. The checksum is skipped entirely when VerifyChecksums() is
// false, so corrupt bytes would then be accepted.
bool CTsConf::Accept(std::span<const std::uint8_t> record, std::uint8_t id,
                     std::size_t bytes) const {
    if (!HasRecordHeader(record, id, bytes)) return false;
    return !VerifyChecksums() || HasValidChecksum(record.data(), bytes);
}

// Each record is copied as soon as it passes its check. If the head or user record fails, false is
// returned with the earlier records already replaced and Classify not run.
bool CTsConf::LoadRecords(std::span<const std::uint8_t> hardware,
                          std::span<const std::uint8_t> head, std::span<const std::uint8_t> user) {
    if (!Accept(hardware, kHardwareId, kHardwareBytes)) return false;
    std::copy_n(hardware.begin(), kHardwareBytes, hardware_.begin());
    if (!Accept(head, kHeadId, kHeadBytes)) return false;
    std::copy_n(head.begin(), kHeadBytes, head_.begin());
    if (!Accept(user, kUserId, kUserBytes)) return false;
    std::copy_n(user.begin(), kUserBytes, user_.begin());
    // Runs after the user record is copied, so the Flowa cell count that Classify writes overrides
    // the value just loaded.
    Classify();
    return true;
}

bool CTsConf::LoadConfigSet(std::span<const std::uint8_t> config_set) {
    // Input shorter than a full set is rejected before anything is copied, and bytes past
    // kConfigSetBytes are ignored.
    if (config_set.size() < kConfigSetBytes) return false;
    return LoadRecords(config_set.subspan(0, kHardwareBytes),
                       config_set.subspan(kHardwareBytes, kHeadBytes),
                       config_set.subspan(kHardwareBytes + kHeadBytes, kUserBytes));
}

bool CTsConf::LoadHardware(std::span<const std::uint8_t> record) {
    // A record is also accepted under the production id and copied with that id intact.
    // HasHardwareRecord then reports false, so a later LoadHead will not reclassify.
    if (!Accept(record, kHardwareId, kHardwareBytes) &&
        !Accept(record, kProductionId, kHardwareBytes)) {
        return false;
    }
    std::copy_n(record.begin(), kHardwareBytes, hardware_.begin());
    // Classification needs both serial numbers, so it waits until a head record is present.
    if (HasHeadRecord()) Classify();
    return true;
}

bool CTsConf::LoadHead(std::span<const std::uint8_t> record) {
    if (!Accept(record, kHeadId, kHeadBytes)) return false;
    std::copy_n(record.begin(), kHeadBytes, head_.begin());
    if (HasHardwareRecord()) Classify();
    return true;
}

// Loading the head extension leaves type_ and the other records unchanged.
bool CTsConf::LoadHeadExt(std::span<const std::uint8_t> record) {
    if (!Accept(record, kHeadExtId, kHeadExtBytes)) return false;
    std::copy_n(record.begin(), kHeadExtBytes, head_ext_.begin());
    return true;
}

// Replaces the whole user record, including any cell count Classify wrote, without reclassifying.
bool CTsConf::LoadUser(std::span<const std::uint8_t> record) {
    if (!Accept(record, kUserId, kUserBytes)) return false;
    std::copy_n(record.begin(), kUserBytes, user_.begin());
    return true;
}

bool CTsConf::HasHardwareRecord() const {
    // A record counts as present only by its first two bytes: the sync byte and its own id. A
    // zeroed record counts as absent.
    return hardware_[0] == kRecordSync && hardware_[1] == kHardwareId;
}

bool CTsConf::HasHeadRecord() const { return head_[0] == kRecordSync && head_[1] == kHeadId; }

// --- Defaults -------------------------------------------------------------------------------

void CTsConf::SetUserDefaults(InstrumentType type) {
    // Takes the current calendar time and hands the date that CSystemTime derives from it to the
    // overload below as the deployment date.
    const std::time_t now = std::time(nullptr);
    const std::int64_t seconds = now;
    CSystemTime local;
    local.SetFromTimeT(&seconds);
    SetUserDefaults(type, local.GetDate());
}

// type_ is set first so that later calls reading it see the new type. Bytes before
// user::kDefaultsClearFrom survive, and the checksum is not updated here.
void CTsConf::SetUserDefaults(InstrumentType type, double deployment_date) {
    type_ = type;
    std::fill(user_.begin() + user::kDefaultsClearFrom, user_.end(), 0);
    WriteRecordHeader(user_.data(), kUserId, kUserBytes);
    for (const WordDefault& d : kUserWordDefaults) WriteUser(d.offset, d.value);
    for (const WordDefault& d : kWaveBlockDefaults) WriteUser(d.offset, d.value);

    // The beam count is 3 unless the type is Flowa (2) or Microla (4); this local value also feeds
    // the velocimeter rate below.
    std::uint16_t beams = kDefaultBeams;
    if (type == InstrumentType::Flowa) beams = kFlowaBeams;
    if (type == InstrumentType::Microla) beams = kMicrolaBeams;
    WriteUser(user::kBeams, beams);
    // HasCompass reads the head record, so the head must already be loaded for this choice to
    // reflect the real instrument.
    WriteUser(user::kCoordinateSystem, HasCompass() ? kCoordinatesEnu : kCoordinatesXyz);
    WriteU32(user_.data() + user::kDiagnosticsInterval, kDefaultDiagnosticsInterval);
    SetDeploymentName(kDefaultDeploymentName);
    SetComments(kDefaultComments);
    SetDeploymentTime(deployment_date);
    // Rebuilds the table from whatever salinity word the record holds at this point.
    RebuildSoundSpeedTable();

    const FilterWords& filter = type == InstrumentType::Cirrova ? kCirrovaFilter : kDefaultFilter;
    WriteInt16Array(user_.data() + user::kFilterConstants, filter);

    switch (type) {
        case InstrumentType::Swivo:
        case InstrumentType::Microla: {
            for (const WordDefault& d : kVelocimeterDefaults) WriteUser(d.offset, d.value);
            // Samples per average interval in the velocimeter's fixed-point units.
            const double rate = kDefaultAverageInterval * (1.0 / 512.0) /
                                (kDefaultT4 * 2.0 * beams * (1.0 / 32768.0));
            WriteUser(kVelocimeterRateWord, math::RoundToWord(rate));
            if (type == InstrumentType::Microla) WriteUser(kMicrolaWord460, 2);
            break;
        }
        case InstrumentType::Wavo:
            for (const WordDefault& d : kWavoDefaults) WriteUser(d.offset, d.value);
            break;
        case InstrumentType::Flowa:
            for (const WordDefault& d : kFlowaDefaults) WriteUser(d.offset, d.value);
            // Reads the head serial, so the head record must be loaded first or the serial reads
            // as empty and gives three cells.
            WriteUser(user::kCells, FlowaDefaultCells(HeadSerialNumber()));
            break;
        default:
            break;
    }
}

// Rebuilds the head record from zero, so calibration, compass and pressure fields all end up zero.
// The matrix comes from type_, which Classify or SetUserDefaults must have set beforehand.
void CTsConf::SetHeadDefaults(std::string_view serial, std::uint16_t frequency_khz,
                              std::uint16_t beams) {
    head_.fill(0);
    WriteRecordHeader(head_.data(), kHeadId, kHeadBytes);
    WriteU16(head_.data() + head::kFrequency, frequency_khz);
    SetHeadSerialNumber(serial);
    WriteU16(head_.data() + head::kBeams, beams);
    const MatrixWords& matrix = DefaultHeadMatrix(type_);
    for (std::size_t i = 0; i < matrix.size(); ++i) {
        WriteU16(head_.data() + head::kTransformMatrix + 2 * i, matrix[i]);
    }
    // The checksum is computed last, after every head write, so the stored checksum matches the
    // final bytes.
    UpdateChecksum(Record::Head);
}

// --- Classification -------------------------------------------------------------------------

namespace {

// Heads of the HYQ loggers: the third character of the head serial tells the family.
InstrumentType ClassifyHyqHead(const std::string& h) {
    // The first matching test wins, so the order matters. "SMQ..." and "SNV..." are Cirrova before
    // the later 'S' rule applies. "SAK..." is Hydrel because of the 'K'. "SXB..." is Flowa,
    // "E3X..." is Flowa because of the '3', and "EAB..." falls through to Hydrel.
    const char h0 = CharAt(h, 0);
    const char h1 = CharAt(h, 1);
    const char h2 = CharAt(h, 2);
    if (StartsWith(h, "SM") && (h2 == 'Q' || h2 == 'H' || h2 == 'V')) {
        return InstrumentType::Cirrova;
    }
    if (StartsWith(h, "SNV")) return InstrumentType::Cirrova;
    if (h2 == 'P') return InstrumentType::Cirrova;
    if (h2 == 'K' || h2 == 'L') return InstrumentType::Hydrel;
    if (h2 == 'Z') return InstrumentType::Cirrova;
    if (h0 == 'E' && (h2 == 'Q' || h1 == '3' || h2 == 'V')) return InstrumentType::Flowa;
    if (h0 == 'S') return InstrumentType::Flowa;
    return InstrumentType::Hydrel;
}

// The wave-tracker pattern is tested on both serials before any prefix, so, for example, an
// "HYQ..." instrument with head "N5..." classifies as Wavo. When no instrument prefix matches, the
// head's first character decides, and Hydrel is the final fallback.
InstrumentType ClassifySerials(const std::string& s, const std::string& h) {
    if (MatchesTrackingPattern(s) || MatchesTrackingPattern(h)) return InstrumentType::Wavo;
    if (StartsWith(s, "SWV")) return InstrumentType::Swivo;
    if (StartsWith(s, "MCQ") || StartsWith(s, "MCR")) return InstrumentType::Microla;
    if (StartsWith(s, "JFW")) return InstrumentType::Cirrova;
    if (StartsWith(s, "HYQ")) return ClassifyHyqHead(h);
    if (StartsWith(s, "TQX")) return InstrumentType::Wavo;
    if (StartsWith(s, "GDM")) {
        return CharAt(h, 0) == 'W' ? InstrumentType::Wavo : InstrumentType::Longra;
    }
    if (StartsWith(s, "GDN")) return InstrumentType::Longra;
    if (StartsWith(s, "VX9SR")) {
        // Position 5 is the character right after the "VX9SR" prefix; an empty position reads '\0'
        // and gives Cirrova.
        return CharAt(s, 5) == 'W' ? InstrumentType::Wavo : InstrumentType::Cirrova;
    }
    if (CharAt(h, 0) == 'W') return InstrumentType::Wavo;
    if (CharAt(h, 0) == 'C') return InstrumentType::Longra;
    return InstrumentType::Hydrel;
}

}  // namespace

InstrumentType CTsConf::Classify() {
    const std::string s = SerialNumber();
    const std::string h = HeadSerialNumber();
    // Overwrites any type set earlier by SetUserDefaults.
    type_ = ClassifySerials(s, h);
    if (type_ == InstrumentType::Flowa) {
        // Unlike FlowaDefaultCells, this test also counts heads starting with 'S' as multi-cell;
        // for example, "SXV..." gets 3 cells here but 1 from the defaults path.
        const bool multi = CharAt(h, 2) != 'V' || CharAt(h, 1) == '3' || CharAt(h, 0) == 'S';
        // Writes into the user record without updating its checksum.
        WriteUser(user::kCells, multi ? kFlowaMultiCell : 1);
    }
    return type_;
}

// --- Hardware record ------------------------------------------------------------------------

std::string CTsConf::SerialNumber() const {
    return FieldText(hardware_.data() + hw::kSerial, hw::kSerialWidth);
}
// HardwareWordAt returns 0 for an offset that does not fit a whole word inside the record.
std::uint16_t CTsConf::LoggerBoardId() const { return HardwareWordAt(hw::kLoggerBoardId); }
std::string CTsConf::LoggerFirmwareText() const {
    return FieldText(hardware_.data() + hw::kLoggerFirmware, hw::kLoggerFirmwareWidth);
}
std::uint16_t CTsConf::HardwareConfigWord() const { return HardwareWordAt(hw::kConfigWord); }
// Each of these flags is a single bit test on the one hardware configuration word.
bool CTsConf::HasImmHardware() const { return HardwareConfigWord() & hw::kImmFitted; }
bool CTsConf::RecorderExtensionValid() const {
    return HardwareConfigWord() & hw::kRecorderExtensionValid;
}
bool CTsConf::SdWriteProtected() const { return HardwareConfigWord() & hw::kSdWriteProtected; }
bool CTsConf::SdInserted() const { return HardwareConfigWord() & hw::kSdInserted; }
bool CTsConf::SdReady() const { return HardwareConfigWord() & hw::kSdReady; }
bool CTsConf::SdIsSdhc() const { return HardwareConfigWord() & hw::kSdIsSdhc; }
bool CTsConf::SdSupported() const { return HardwareConfigWord() & hw::kSdSupported; }
bool CTsConf::InertialModelCv5() const { return HardwareConfigWord() & hw::kInertialCv5; }
std::uint16_t CTsConf::InternalCodeVersion() const {
    return HardwareWordAt(hw::kInternalCodeVersion);
}
std::uint16_t CTsConf::HardwareRevision() const { return HardwareWordAt(hw::kRevision); }
std::uint16_t CTsConf::RecorderSizeWord() const { return HardwareWordAt(hw::kRecorderSize); }
std::uint16_t CTsConf::StatusWord() const { return HardwareWordAt(hw::kStatus); }
bool CTsConf::VelocityRangeHigh() const { return StatusWord() & hw::kVelocityRangeHigh; }
// The battery bit is tested first, so a status word with both bits set reports Battery. Neither
// bit gives 5 V.
PowerOutput CTsConf::PowerOutputKind() const {
    if (StatusWord() & hw::kPowerBattery) return PowerOutput::Battery;
    if (StatusWord() & hw::kPower12V) return PowerOutput::Volts12;
    return PowerOutput::Volts5;
}
bool CTsConf::AnalogCalibrationPresent() const {
    return StatusWord() & hw::kAnalogCalibrationPresent;
}
std::uint16_t CTsConf::VariantCode() const { return HardwareWordAt(hw::kVariantCode); }
std::int16_t CTsConf::Analog1A0() const { return ReadI16(hardware_.data() + hw::kAnalog1A0); }
std::int16_t CTsConf::Analog1A1() const { return ReadI16(hardware_.data() + hw::kAnalog1A1); }
std::int16_t CTsConf::Analog2A0() const { return ReadI16(hardware_.data() + hw::kAnalog2A0); }
std::int16_t CTsConf::Analog2A1() const { return ReadI16(hardware_.data() + hw::kAnalog2A1); }
// These two delays are single bytes of the record, not 16-bit words.
std::uint8_t CTsConf::SyncDataOutDelay() const { return hardware_[hw::kSyncDataOutDelay]; }
std::uint8_t CTsConf::SyncPowerDownDelay() const { return hardware_[hw::kSyncPowerDownDelay]; }
// One word holds two values: the low bits under kSerialDelayMask are the delay, and the bits above
// kResendsShift are the resend count.
std::uint16_t CTsConf::SerialOutputDelayMs() const {
    return HardwareWordAt(hw::kSerialOutput) & hw::kSerialDelayMask;
}
std::uint16_t CTsConf::SerialResends() const {
    return HardwareWordAt(hw::kSerialOutput) >> hw::kResendsShift;
}
std::string CTsConf::FirmwareChars() const {
    return FieldText(hardware_.data() + hw::kFirmware, hw::kFirmwareWidth);
}

// Tags accumulate independently of each other. For example, a "VX9SR..." serial with the WPC
// variant code yields "<firmware> WPC AST". The '+' and 'HR' tags depend on type_, so they are
// only right after classification.
std::string CTsConf::FirmwareText() const {
    std::string text = FirmwareChars();
    const std::uint16_t code = VariantCode();
    if (code == hw::kVariantWpc) text += " WPC";
    if (code == hw::kVariantIce) text += " ICE";
    if (code == hw::kVariantAst || StartsWith(SerialNumber(), "VX9SR")) text += " AST";
    if (type_ == InstrumentType::Microla &&
        HardwareWordAt(hw::kAnalog2A1) == hw::kMicrolaProbeMark) {
        text += " +";
    }
    if (type_ == InstrumentType::Cirrova && code == hw::kVariantHighResolution) text += " HR";
    return text;
}

// Parses the raw firmware characters, not the tagged text, so the appended tags never affect the
// number.
double CTsConf::FirmwareVersion() const { return ParseFirmwareVersion(FirmwareChars()); }

std::uint64_t CTsConf::RecorderBytes() const {
    const auto type = static_cast<std::int32_t>(type_);
    // This relies on the numeric order of the InstrumentType values: only types whose value lies
    // between Hydrel and Wavo inclusive can have an extended recorder.
    const bool extensible = type >= static_cast<std::int32_t>(InstrumentType::Hydrel) &&
                            type <= static_cast<std::int32_t>(InstrumentType::Wavo);
    std::uint64_t units = RecorderSizeWord();
    // The comparison is strict, so version 3.1 itself does not use the extension bits.
    if (extensible && FirmwareVersion() > kRecorderExtensionFromVersion &&
        RecorderExtensionValid()) {
        const std::uint64_t high = StatusWord() >> hw::kRecorderExtensionShift;
        // For example, a size word of 32 with extension bits of 1 gives 32 + 65536 = 65568 units,
        // and 65568 * 65536 bytes are returned.
        units += high * kRecorderUnit;
    }
    return units * kRecorderUnit;
}

// Only Hydrel and Cirrova can report true, and only when the hardware IMM bit is also set. For
// example, a Hydrel with an 'L' head and firmware 3.33 reports false.
bool CTsConf::SupportsImm() const {
    const double version = FirmwareVersion();
    bool recent = false;
    if (type_ == InstrumentType::Hydrel) {
        const bool l_head = CharAt(HeadSerialNumber(), 2) == 'L';
        recent = version >= (l_head ? kImmHydrelLHeadVersion : kImmHydrelVersion);
    } else if (type_ == InstrumentType::Cirrova) {
        recent = version >= kImmCirrovaVersion;
    }
    return recent && HasImmHardware();
}

// --- Head record ----------------------------------------------------------------------------

std::uint16_t CTsConf::HeadConfigWord() const { return HeadWordAt(head::kConfigWord); }
bool CTsConf::HasPressureSensor() const { return HeadConfigWord() & head::kPressureSensor; }
bool CTsConf::HasCompass() const { return HeadConfigWord() & head::kCompass; }
bool CTsConf::HasTiltSensor() const { return HeadConfigWord() & head::kTiltSensor; }
bool CTsConf::HasSystem1() const { return HeadConfigWord() & head::kSystem1; }
bool CTsConf::HasInertialSensor() const { return HeadConfigWord() & head::kInertialSensor; }
bool CTsConf::HasHeadExtension() const { return HeadConfigWord() & head::kHasExtension; }

// Only the read is mapped: SetHeadFrequency stores the given value unchanged, so writing
// kStoredFrequency200 and reading back returns kActualFrequency190.
std::uint16_t CTsConf::HeadFrequency() const {
    const std::uint16_t stored = HeadWordAt(head::kFrequency);
    return stored == head::kStoredFrequency200 ? head::kActualFrequency190 : stored;
}
void CTsConf::SetHeadFrequency(std::uint16_t khz) {
    WriteU16(head_.data() + head::kFrequency, khz);
}
std::uint16_t CTsConf::HeadType() const { return HeadWordAt(head::kHeadType); }
std::string CTsConf::HeadSerialNumber() const {
    return FieldText(head_.data() + head::kSerial, head::kSerialWidth);
}
// The serial is first cut to kMaxSerialCharacters and then fitted to the field width.
void CTsConf::SetHeadSerialNumber(std::string_view serial) {
    WriteFieldText(head_.data() + head::kSerial, head::kSerialWidth,
                   serial.substr(0, head::kMaxSerialCharacters));
}
std::uint16_t CTsConf::HeadBeams() const { return HeadWordAt(head::kBeams); }
void CTsConf::SetHeadBeams(std::uint16_t beams) { WriteU16(head_.data() + head::kBeams, beams); }

std::array<std::int16_t, head::kMatrixWords> CTsConf::TransformationMatrix() const {
    return ReadInt16Array<head::kMatrixWords>(head_.data() + head::kTransformMatrix);
}
// Reads from the same offset as the 3x3 matrix but takes more words, so the two views overlap at
// the start.
std::array<std::int16_t, head::kMatrix4x4Words> CTsConf::TransformationMatrix4x4() const {
    return ReadInt16Array<head::kMatrix4x4Words>(head_.data() + head::kTransformMatrix);
}
std::array<std::int16_t, head::kMatrixWords> CTsConf::ZCellMatrix() const {
    return ReadInt16Array<head::kMatrixWords>(head_.data() + head::kZCellMatrix);
}
std::array<std::int16_t, head::kMatrixWords> CTsConf::MagnetometerMatrix() const {
    return ReadInt16Array<head::kMatrixWords>(head_.data() + head::kMagnetometerMatrix);
}
void CTsConf::SetMagnetometerMatrix(const std::array<std::int16_t, head::kMatrixWords>& m) {
    WriteInt16Array(head_.data() + head::kMagnetometerMatrix, m);
}
std::array<std::int16_t, head::kHardIronWords> CTsConf::HardIron() const {
    return ReadInt16Array<head::kHardIronWords>(head_.data() + head::kHardIron);
}
void CTsConf::SetHardIron(const std::array<std::int16_t, head::kHardIronWords>& xyz) {
    WriteInt16Array(head_.data() + head::kHardIron, xyz);
}
// Unlike the matrix views, the calibration words are read as unsigned values.
std::array<std::uint16_t, head::kPressureCalibrationWords> CTsConf::PressureCalibration() const {
    std::array<std::uint16_t, head::kPressureCalibrationWords> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = HeadWordAt(head::kPressureCalibration + 2 * i);
    }
    return out;
}
// HeadInt16At reinterprets the stored word, so 0xFFFF reads as -1.
std::int16_t CTsConf::TemperatureOffset() const { return HeadInt16At(head::kTemperatureOffset); }
void CTsConf::SetTemperatureOffset(std::int16_t offset) {
    WriteI16(head_.data() + head::kTemperatureOffset, offset);
}
std::uint16_t CTsConf::TemperatureOffsetScale() const {
    return HeadWordAt(head::kTemperatureScale);
}

// --- User record ----------------------------------------------------------------------------

std::uint16_t CTsConf::ReadUser(std::size_t offset) const { return ReadU16(user_.data() + offset); }
// There is no bounds check here, so `offset + 2` must stay within the user record. SetUserWordAt
// is the checked form.
void CTsConf::WriteUser(std::size_t offset, std::uint16_t value) {
    WriteU16(user_.data() + offset, value);
}

// These accessors read or write raw user-record words. None of them updates the checksum or checks
// the value's range.
std::uint16_t CTsConf::T1() const { return ReadUser(user::kT1); }
void CTsConf::SetT1(std::uint16_t counts) { WriteUser(user::kT1, counts); }
std::uint16_t CTsConf::T2() const { return ReadUser(user::kT2); }
void CTsConf::SetT2(std::uint16_t counts) { WriteUser(user::kT2, counts); }
std::uint16_t CTsConf::T3() const { return ReadUser(user::kT3); }
void CTsConf::SetT3(std::uint16_t counts) { WriteUser(user::kT3, counts); }
std::uint16_t CTsConf::T4() const { return ReadUser(user::kT4); }
void CTsConf::SetT4(std::uint16_t counts) { WriteUser(user::kT4, counts); }
std::uint16_t CTsConf::T5() const { return ReadUser(user::kT5); }
void CTsConf::SetT5(std::uint16_t counts) { WriteUser(user::kT5, counts); }
std::uint16_t CTsConf::Pings() const { return ReadUser(user::kPings); }
void CTsConf::SetPings(std::uint16_t pings) { WriteUser(user::kPings, pings); }
std::uint16_t CTsConf::AverageInterval() const { return ReadUser(user::kAverageInterval); }
void CTsConf::SetAverageInterval(std::uint16_t seconds) {
    WriteUser(user::kAverageInterval, seconds);
}
std::uint16_t CTsConf::Beams() const { return ReadUser(user::kBeams); }
void CTsConf::SetBeams(std::uint16_t beams) { WriteUser(user::kBeams, beams); }
std::uint16_t CTsConf::TimingControl() const { return ReadUser(user::kTimingControl); }
void CTsConf::SetTimingControl(std::uint16_t word) { WriteUser(user::kTimingControl, word); }
std::uint16_t CTsConf::PowerControl() const { return ReadUser(user::kPowerControl); }
void CTsConf::SetPowerControl(std::uint16_t word) { WriteUser(user::kPowerControl, word); }
// Reads the three words after kSpareTiming, the same words that the defaults clear to zero.
std::array<std::uint16_t, user::kSpareTimingWords> CTsConf::SpareTimingWords() const {
    std::array<std::uint16_t, user::kSpareTimingWords> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = ReadUser(user::kSpareTiming + 2 * i);
    return out;
}
std::uint16_t CTsConf::CompassUpdateRate() const { return ReadUser(user::kCompassUpdateRate); }
void CTsConf::SetCompassUpdateRate(std::uint16_t seconds) {
    WriteUser(user::kCompassUpdateRate, seconds);
}
std::uint16_t CTsConf::CoordinateSystem() const { return ReadUser(user::kCoordinateSystem); }
void CTsConf::SetCoordinateSystem(std::uint16_t system) {
    WriteUser(user::kCoordinateSystem, system);
}
std::uint16_t CTsConf::Cells() const { return ReadUser(user::kCells); }
void CTsConf::SetCells(std::uint16_t cells) { WriteUser(user::kCells, cells); }
std::uint16_t CTsConf::CellSize() const { return ReadUser(user::kCellSize); }
void CTsConf::SetCellSize(std::uint16_t counts) { WriteUser(user::kCellSize, counts); }
std::uint16_t CTsConf::MeasurementInterval() const { return ReadUser(user::kMeasurementInterval); }
void CTsConf::SetMeasurementInterval(std::uint16_t seconds) {
    WriteUser(user::kMeasurementInterval, seconds);
}
std::string CTsConf::DeploymentName() const {
    return FieldText(user_.data() + user::kDeploymentName, user::kDeploymentNameWidth);
}
void CTsConf::SetDeploymentName(std::string_view name) {
    WriteFieldText(user_.data() + user::kDeploymentName, user::kDeploymentNameWidth, name);
}
std::uint16_t CTsConf::WrapMode() const { return ReadUser(user::kWrapMode); }
void CTsConf::SetWrapMode(std::uint16_t mode) { WriteUser(user::kWrapMode, mode); }
// The clock bytes are copied exactly as stored, with no decoding; DeploymentDate is the decoded
// view of the same bytes.
ClockBytes CTsConf::DeploymentClock() const {
    ClockBytes clock{};
    std::copy_n(user_.begin() + user::kDeploymentStart, clock.size(), clock.begin());
    return clock;
}
void CTsConf::SetDeploymentClock(const ClockBytes& clock) {
    std::copy(clock.begin(), clock.end(), user_.begin() + user::kDeploymentStart);
}
double CTsConf::DeploymentDate() const {
    return DecodeClockToDate(user_.data() + user::kDeploymentStart);
}
// Encodes through EncodeDateToClock and stores the result at the same offset that DeploymentClock
// reads.
void CTsConf::SetDeploymentTime(double ole_date) {
    SetDeploymentClock(EncodeDateToClock(ole_date, false));
}
std::uint32_t CTsConf::DiagnosticsInterval() const {
    return ReadU32(user_.data() + user::kDiagnosticsInterval);
}
void CTsConf::SetDiagnosticsInterval(std::uint32_t seconds) {
    WriteU32(user_.data() + user::kDiagnosticsInterval, seconds);
}
std::uint16_t CTsConf::ModeWord() const { return ReadUser(user::kModeWord); }
void CTsConf::SetModeWord(std::uint16_t word) { WriteUser(user::kModeWord, word); }
std::uint16_t CTsConf::FixedSoundSpeedWord() const { return ReadUser(user::kFixedSoundSpeed); }
void CTsConf::SetFixedSoundSpeedWord(std::uint16_t word) {
    WriteUser(user::kFixedSoundSpeed, word);
}
// 1500 m/s becomes exactly 16384. 1480 m/s gives 1480*16384/1500 ≈ 16165.55 before RoundToWord.
void CTsConf::SetSoundSpeed(double metres_per_second) {
    WriteUser(user::kFixedSoundSpeed, math::RoundToWord(metres_per_second * kSoundSpeedScale));
}
// Reverses the scale and rounds to whole m/s: word 16384 gives 1500, and word 16166 gives about
// 1480.05 before RoundHalfAway.
double CTsConf::FixedSoundSpeed() const {
    return static_cast<double>(math::RoundHalfAway(FixedSoundSpeedWord() / kSoundSpeedScale));
}
std::uint16_t CTsConf::DiagnosticsSamples() const { return ReadUser(user::kDiagnosticsSamples); }
void CTsConf::SetDiagnosticsSamples(std::uint16_t samples) {
    WriteUser(user::kDiagnosticsSamples, samples);
}
std::uint16_t CTsConf::DiagnosticsCell() const { return ReadUser(user::kDiagnosticsCell); }
void CTsConf::SetDiagnosticsCell(std::uint16_t cell) { WriteUser(user::kDiagnosticsCell, cell); }
std::uint16_t CTsConf::DiagnosticsPings() const { return ReadUser(user::kDiagnosticsPings); }
void CTsConf::SetDiagnosticsPings(std::uint16_t pings) {
    WriteUser(user::kDiagnosticsPings, pings);
}
std::uint16_t CTsConf::ModeTestWord() const { return ReadUser(user::kModeTestWord); }
void CTsConf::SetModeTestWord(std::uint16_t word) { WriteUser(user::kModeTestWord, word); }
std::uint16_t CTsConf::AnalogInputWord() const { return ReadUser(user::kAnalogInputWord); }
void CTsConf::SetAnalogInputWord(std::uint16_t word) { WriteUser(user::kAnalogInputWord, word); }
// The encoding depends on type_, so the same settings give different words before and after
// classification.
std::uint16_t CTsConf::EncodeAnalogInputs(int in1, int in2) {
    const std::uint16_t word = EncodeAnalogInputWord(type_, in1, in2);
    SetAnalogInputWord(word);
    return word;
}
AnalogInputs CTsConf::DecodeAnalogInputs() const {
    return DecodeAnalogInputWord(type_, AnalogInputWord());
}
std::uint16_t CTsConf::SoftwareVersion() const { return ReadUser(user::kSoftwareVersion); }
void CTsConf::SetSoftwareVersion(std::uint16_t version) {
    WriteUser(user::kSoftwareVersion, version);
}
std::uint16_t CTsConf::SalinityWord() const { return ReadUser(user::kSalinity); }
// Rebuilding here keeps the sound speed table in step with salinity. Writing the word by any other
// route leaves the table as it was.
void CTsConf::SetSalinity(double ppt) {
    WriteUser(user::kSalinity, math::RoundToWord(ppt * kSalinityTenths));
    RebuildSoundSpeedTable();
}
// Converts tenths back to ppt; for example, 350 gives 35.0.
double CTsConf::Salinity() const { return SalinityWord() * (1.0 / kSalinityTenths); }

std::array<std::uint16_t, user::kSoundSpeedTableEntries> CTsConf::SoundSpeedTable() const {
    std::array<std::uint16_t, user::kSoundSpeedTableEntries> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = ReadUser(user::kSoundSpeedTable + 2 * i);
    }
    return out;
}

// The instrument looks the sound speed up by temperature, from -4 C in steps of 0.5 C, for
// the salinity of the deployment at the surface.
void CTsConf::RebuildSoundSpeedTable() {
    // Salinity is read once from the stored word, so it has already been rounded to tenths. Each
    // entry uses zero pressure.
    const double salinity = Salinity();
    for (std::size_t i = 0; i < user::kSoundSpeedTableEntries; ++i) {
        const double t = kTableFirstTemperature + kTableTemperatureStep * static_cast<double>(i);
        const double c = seawater::SoundSpeed(salinity, t, 0.0);
        // Uses the same scale as the fixed sound speed, so a table entry of 16384 stands for 1500
        // m/s.
        WriteUser(user::kSoundSpeedTable + 2 * i, math::RoundToWord(c * kSoundSpeedScale));
    }
}

std::string CTsConf::Comments() const {
    return FieldText(user_.data() + user::kComments, user::kCommentsWidth);
}
void CTsConf::SetComments(std::string_view text) {
    WriteFieldText(user_.data() + user::kComments, user::kCommentsWidth, text);
}
std::uint16_t CTsConf::AssumedDuration() const { return ReadUser(user::kAssumedDuration); }
void CTsConf::SetAssumedDuration(std::uint16_t days) { WriteUser(user::kAssumedDuration, days); }
std::uint16_t CTsConf::WaveWord() const { return ReadUser(user::kWaveWord); }
void CTsConf::SetWaveWord(std::uint16_t word) { WriteUser(user::kWaveWord, word); }
std::uint16_t CTsConf::ImmDeviceId() const { return ReadUser(user::kImmDeviceId); }
void CTsConf::SetImmDeviceId(std::uint16_t id) { WriteUser(user::kImmDeviceId, id); }
std::uint16_t CTsConf::Word458() const { return ReadUser(user::kWord458); }
void CTsConf::SetWord458(std::uint16_t word) { WriteUser(user::kWord458, word); }
std::uint16_t CTsConf::SecondLagT1() const { return ReadUser(user::kSecondLagT1); }
void CTsConf::SetSecondLagT1(std::uint16_t counts) { WriteUser(user::kSecondLagT1, counts); }
std::uint16_t CTsConf::MeasurementMode() const { return ReadUser(user::kMeasurementMode); }
void CTsConf::SetMeasurementMode(std::uint16_t mode) { WriteUser(user::kMeasurementMode, mode); }
std::uint16_t CTsConf::CrcWord() const { return ReadUser(user::kCrcWord); }
void CTsConf::SetCrcWord(std::uint16_t word) { WriteUser(user::kCrcWord, word); }
std::array<std::int16_t, user::kFilterConstantWords> CTsConf::FilterConstants() const {
    return ReadInt16Array<user::kFilterConstantWords>(user_.data() + user::kFilterConstants);
}

// --- Any word by offset ---------------------------------------------------------------------

namespace {

template <std::size_t N>
std::uint16_t WordAt(const std::array<std::uint8_t, N>& record, std::size_t offset) {
    // The word must fit entirely inside the record: an offset that starts at the last byte, or
    // beyond, reads 0 instead of reading out of range.
    return offset + 2 <= N ? ReadU16(record.data() + offset) : 0;
}

}  // namespace

std::uint16_t CTsConf::HardwareWordAt(std::size_t offset) const {
    return WordAt(hardware_, offset);
}
std::uint16_t CTsConf::HeadWordAt(std::size_t offset) const { return WordAt(head_, offset); }
// The same bounds rule applies as for the unsigned read, and an out-of-range offset gives 0.
std::int16_t CTsConf::HeadInt16At(std::size_t offset) const {
    return static_cast<std::int16_t>(HeadWordAt(offset));
}
std::uint16_t CTsConf::UserWordAt(std::size_t offset) const { return WordAt(user_, offset); }
std::int16_t CTsConf::UserInt16At(std::size_t offset) const {
    return static_cast<std::int16_t>(UserWordAt(offset));
}
// An out-of-range offset is silently ignored rather than reported, and valid writes still leave
// the checksum to UpdateChecksum.
void CTsConf::SetUserWordAt(std::size_t offset, std::uint16_t value) {
    if (offset + 2 <= user_.size()) WriteUser(offset, value);
}

}  // namespace hydrel
