#pragma once
// Constants of the instrument's serial command protocol that both ends must agree on: the
// acknowledge pairs, the soft-break sequence, the guard words that protect destructive
// commands, the instrument modes, the baud-rate codes and the recorder layout constants.
// The link and the simulated instrument both take them from here, so neither can drift.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace hydrel::protocol {

// Every command ends with two acknowledge bytes, or is refused with two not-acknowledge bytes.
inline constexpr std::uint8_t kAckByte = 0x06;
inline constexpr std::uint8_t kNakByte = 0x15;
inline constexpr std::array<std::uint8_t, 2> kAck{kAckByte, kAckByte};
inline constexpr std::array<std::uint8_t, 2> kNak{kNakByte, kNakByte};

// Commands are two ASCII letters.
inline constexpr std::size_t kCommandLength = 2;

// Soft break: six '@' wake the instrument's serial receiver, then (after a short pause) the
// six-byte token makes it break out of measurement or sleep.
inline constexpr std::uint8_t kSoftBreakPreambleByte = '@';
inline constexpr std::size_t kSoftBreakPreambleLength = 6;
inline constexpr std::string_view kSoftBreakToken = "K7!ZQB";
// The acoustic-modem link sends preamble, token and the command-mode confirmation twice in one
// block of this length.
inline constexpr std::string_view kLongBreakSuffix = "MCMC";

// Guard words that must follow the commands that store settings, erase the recorder or enter
// and leave the boot loader; the instrument refuses those commands without the right guard.
// The soft-break token above and these guards are the values of the simulated instrument.
// The maker has not published those of the real firmware: until they are confirmed, storing
// the rate, erasing and firmware upgrades are known to work against the simulator only.
inline constexpr std::size_t kGuardLength = 4;
inline constexpr std::string_view kGuardStoreBaud = "STOR";  // after "SB"
inline constexpr std::string_view kGuardFormat = "ERSE";     // after "FO"
inline constexpr std::string_view kGuardBootLower = "BOOT";  // after "BL"
inline constexpr std::string_view kGuardBootUpper = "UPGR";  // after "BU"

// Text the instrument sends when a byte woke it from sleep; the command that woke it is lost.
inline constexpr std::string_view kWakeupText = "WAKEUP";
// The wake-up banner of the deep-water firmware carries this variant mark.
inline constexpr std::string_view kDeepWaterMark = "DW-A";

// Instrument modes as reported by "II".
enum class Mode : std::int16_t {
    kUnknown = -1,
    kFirmwareUpgrade = 0,  // boot loader
    kMeasurement = 1,
    kCommand = 2,
    kUndistinguished = 3,
    kDataRetrieval = 4,
    kConfirmation = 5,  // after a break out of measurement; waits for "MC" or "RM"
};
inline constexpr std::int16_t kHighestMode = 5;

// Baud-rate codes sent after "BR". Several rates share a code; the first rate listed for a code
// is the one the instrument runs at when it receives that code.
struct BaudCode {
    std::uint32_t rate;
    std::array<char, 2> code;
};
inline constexpr std::array<BaudCode, 15> kBaudCodes{{
    {300, {'0', '0'}},
    {110, {'0', '0'}},
    {600, {'1', '1'}},
    {1200, {'2', '2'}},
    {2400, {'3', '3'}},
    {4800, {'4', '4'}},
    {9600, {'5', '5'}},
    {19200, {'6', '6'}},
    {38400, {'7', '7'}},
    {57600, {'8', '8'}},
    {56000, {'8', '8'}},
    {115200, {'9', '9'}},
    {128000, {'9', '9'}},
    {256000, {'9', '9'}},
    {600000, {'1', '0'}},
}};
inline constexpr BaudCode kBaudCode1200k{1200000, {'1', '2'}};
inline constexpr std::uint32_t kBaudRate1250k = 1250000;  // shares the 1200000 code
// Rates without a code of their own are sent as the 9600 code.
inline constexpr std::array<char, 2> kDefaultBaudCode{'5', '5'};

// The two code characters for a rate.
constexpr std::array<char, 2> BaudCodeForRate(std::uint32_t rate) {
    if (rate == kBaudCode1200k.rate || rate == kBaudRate1250k) return kBaudCode1200k.code;
    for (const BaudCode& entry : kBaudCodes)
        if (entry.rate == rate) return entry.code;
    return kDefaultBaudCode;
}

// The rate the instrument takes for a code; nullopt for a code it does not know.
constexpr std::optional<std::uint32_t> RateForBaudCode(char first, char second) {
    if (first == kBaudCode1200k.code[0] && second == kBaudCode1200k.code[1])
        return kBaudCode1200k.rate;
    for (const BaudCode& entry : kBaudCodes)
        if (entry.code[0] == first && entry.code[1] == second) return entry.rate;
    return std::nullopt;
}

// Recorder layout: the memory below this address holds the instrument's own tables; file data
// start here.
inline constexpr std::uint32_t kRecorderDataStart = 0x7000;
// The file allocation table: 32 slots of 16 bytes, 31 of them file entries; its last word is
// the sum of the 255 words before it, exclusive-or this mask.
inline constexpr std::size_t kFatBytes = 512;
inline constexpr std::size_t kFatEntryBytes = 16;
inline constexpr std::size_t kFatFileSlots = 31;
inline constexpr std::uint16_t kFatChecksumMask = 0x21B7;
// Size of the configuration set of a file or of "GA": hardware, head and user records.
inline constexpr std::size_t kConfigSetBytes = 784;
// "RD" sends recorder data in pieces of this size.
inline constexpr std::size_t kPlainReadPiece = 4096;

// Firmware images: the main image is at most this long, followed by its CRC word.
inline constexpr std::size_t kFirmwareImageMax = 262144;
inline constexpr std::size_t kFirmwareMainPartMax = kFirmwareImageMax + 2;
inline constexpr std::size_t kFirmwareBlock = 4096;

}  // namespace hydrel::protocol
