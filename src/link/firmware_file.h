#pragma once
// Firmware files and the checks that decide whether a file may go to the instrument at all.
//
// A firmware file holds the main image (at most 262144 bytes) followed by its CRC word, and
// optionally, from byte 262146 on, an image for the data logger board followed by that
// image's CRC word. The CRC is CRC-16/XMODEM. A main part whose length is a multiple of 1024
// carries no CRC word.
//
// The file name says what the file is for: "HYDREL_337.bin" is firmware for a Hydrel (the
// product word before the first digit), version 337, of the generation whose major digit is 3.
// Every check here runs before the first byte goes to the instrument.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "config/instrument_type.h"
#include "data/instrument_protocol.h"

namespace hydrel::link {

inline constexpr std::size_t kFirmwareImageMax = protocol::kFirmwareImageMax;
// Length of the main part of a file that carries a logger image behind it; the logger image
// starts there.
inline constexpr std::size_t kFirmwareMainPart = protocol::kFirmwareMainPartMax;
inline constexpr std::size_t kFirmwareLoggerOffset = kFirmwareMainPart;
inline constexpr std::size_t kFirmwareBlockBytes = protocol::kFirmwareBlock;
inline constexpr std::size_t kFirmwareCrcChunk = 1024;
inline constexpr std::size_t kFirmwareCrcBytes = 2;

// What the file name says.
struct FirmwareName {
    std::string name;    // after the last path separator ('/', '\' or ':')
    std::string prefix;  // the characters before the one before the first digit
    int version = 0;     // the first three characters from the first digit on, as a number
    int majorDigit = 0;  // the first digit
    // Files whose major digit is above 1 are for the newer ("midlife") hardware.
    bool NewGeneration() const { return majorDigit > 1; }
};

FirmwareName SplitFirmwareName(std::string_view path);

// The product check: the message to show after the path when the name is not for an
// instrument of `type`, or none when it passes. `versionChecksOff` skips the product-word part
// (not the exact names some instruments need).
std::optional<std::string> ProductMismatch(InstrumentType type, std::string_view prefix,
                                           bool versionChecksOff);

// The minimum version check of instruments woken by the soft break: true when the prefix is
// a known product and the version reaches its minimum.
bool MeetsMinimumVersion(std::string_view prefix, int version);

// Whether the instrument is of the newer ("midlife") generation: in the boot loader it is
// judged by the file's version number, in command mode by its firmware version.
bool InstrumentMidlife(bool inBootLoader, int fileVersion, double firmwareVersion);

// The message after the path when file and instrument generation differ, or none.
std::optional<std::string> GenerationMismatch(bool instrumentMidlife, const FirmwareName& name);

// How a file of `length` bytes is laid out.
struct FirmwareLayout {
    std::uint64_t length = 0;
    std::uint64_t mainLength = 0;    // P: the first min(length, 262146) bytes
    bool trailer = false;            // a logger image follows the main part
    std::uint64_t loggerLength = 0;  // the logger image without its CRC word
    // The main part carries its CRC in its last two bytes (its length is no multiple of 1024).
    bool MainHasCrc() const { return mainLength % kFirmwareCrcChunk != 0; }
    std::uint64_t Blocks() const { return mainLength / kFirmwareBlockBytes; }
    std::uint64_t LastPiece() const { return mainLength % kFirmwareBlockBytes; }
    std::uint64_t LoggerBlocks() const { return loggerLength / kFirmwareBlockBytes; }
    // False for files that cannot be sent whole: shorter than a CRC word, or with a logger
    // image that is not a whole number of blocks (only whole blocks can be sent, while the
    // boot command carries the CRC of the whole image).
    bool Valid() const;
};

FirmwareLayout LayoutFirmware(std::uint64_t length);

// The CRC words of a file: stored in it and computed over what they protect.
struct FirmwareCrcs {
    bool mainStored = false;       // the main part carries a CRC word
    std::uint16_t mainFile = 0;    // the stored word
    std::uint16_t mainImage = 0;   // computed over the bytes before it (all of P without one)
    std::uint16_t loggerFile = 0;  // the logger image's stored word
    std::uint16_t loggerImage = 0;
    bool MainOk() const { return !mainStored || mainFile == mainImage; }
    bool LoggerOk() const { return loggerFile == loggerImage; }
    // What the instrument must report for the main image: the stored word, or the CRC of the
    // whole main part when the file has none.
    std::uint16_t MainReference() const { return mainStored ? mainFile : mainImage; }
};

// A firmware file opened for reading.
class CFirmwareFile {
public:
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return file_.is_open(); }
    void Close();
    const FirmwareLayout& Layout() const { return layout_; }

    bool Seek(std::uint64_t offset);
    // Reads up to `count` bytes; the number read (fewer at the end of the file or on failure).
    std::size_t Read(std::uint8_t* buffer, std::size_t count);
    // Computes the CRC words in 1024-byte chunks; false when the file cannot be read whole.
    // The file is positioned at its start afterwards.
    bool ComputeCrcs(FirmwareCrcs* crcs);

private:
    // CRC over [from, to) of the file, in 1024-byte chunks.
    bool CrcOf(std::uint64_t from, std::uint64_t to, std::uint16_t* crc);
    bool WordAt(std::uint64_t offset, std::uint16_t* word);

    std::ifstream file_;
    FirmwareLayout layout_;
};

}  // namespace hydrel::link
