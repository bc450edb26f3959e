#pragma once
// The recorder's file allocation table as "RF" sends it: 31 file entries of 16 bytes and a
// checksum word, and the rules that turn it into the list of files that still exist after the
// recorder has wrapped around. Addresses come from the instrument: an entry whose addresses
// lie outside the data area, or whose size would not fit in it, is no file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/instrument_protocol.h"

namespace hydrel::link {

struct FatEntry {
    std::array<char, 6> name{};  // the deployment name, not NUL-terminated
    std::uint8_t sequenceByte = 0;
    std::uint8_t status = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // address after the last byte; 0 = slot unused

    bool Used() const { return end != 0; }
    int Sequence() const { return sequenceByte & 0x1F; }
    bool ReadOnly() const { return (sequenceByte & 0x80) != 0; }
    bool Wrapped() const { return (status & 0x01) != 0; }
    bool Overwritten() const { return (status & 0x02) != 0; }
    int Type() const { return status >> 2; }
    // The name with trailing NUL bytes and blanks removed.
    std::string Name() const;
};

// File types of the status byte.
inline constexpr int kFatTypeText = 1;

// Extension of a file type in display names: "" for none, ".TXT", ".TQX", ".HYQ", ".PRF",
// ".WPB", and ".SWV" for every higher type.
const char* FatTypeExtension(int type);

// The sum of the first 255 words exclusive-or 0x21B7 equals the last word.
bool FatChecksumValid(const std::uint8_t* fat);

FatEntry DecodeFatEntry(const std::uint8_t* entry);

// The files of a table, newest first scanned: entries of files the recorder has overwritten
// are left out (zero), the oldest surviving file starts where the newest ends.
struct FatScan {
    std::array<FatEntry, protocol::kFatFileSlots> entries{};
    int count = 0;        // files found
    int highestSlot = 0;  // 1-based number of the highest used slot; 0 without files
};
FatScan ScanFat(const std::uint8_t* fat, std::uint64_t recorderBytes);

// Bytes of a file: end - start; a wrapped file runs on from the data area's start, and one
// whose start equals its end fills the whole data area. 0 for an entry that is no file.
std::uint64_t FatFileSize(const FatEntry& entry, std::uint64_t recorderBytes);

// Whether the entry's addresses describe a file within the data area of a recorder of
// `recorderBytes` bytes.
bool FatEntryPlausible(const FatEntry& entry, std::uint64_t recorderBytes);

}  // namespace hydrel::link
