/*
 * Turns the raw bytes of the recorder's file allocation table into entries and decides which files
 * still hold data. ScanFat walks the slots from the highest down and decodes each with
 * DecodeFatEntry. The first used slot it meets is the newest file, and that file's end address
 * decides which older, wrapped-over entry is the oldest survivor and where that file now starts.
 * Every kept entry must pass FatEntryPlausible, which measures it with FatFileSize against the
 * recorder size, while FatChecksumValid checks the same raw table on its own.
 */
#include "link/fat.h"

#include "data/byte_order.h"

namespace hydrel::link {
namespace {

// Byte offsets inside one entry: six name bytes, the sequence byte, the status byte, then the
// start and end addresses as 32-bit words.
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kSequenceOffset = 6;
constexpr std::size_t kStatusOffset = 7;
constexpr std::size_t kStartOffset = 8;
constexpr std::size_t kEndOffset = 12;
// The checksum spans the first 255 16-bit words, so the stored word sits right after them at byte
// 510.
constexpr std::size_t kChecksumWords = 255;
constexpr std::uint64_t kDataStart = protocol::kRecorderDataStart;

}  // namespace

std::string FatEntry::Name() const {
    std::string text(name.begin(), name.end());
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
    return text;
}

const char* FatTypeExtension(int type) {
    static const char* const kExtensions[] = {"", ".TXT", ".TQX", ".HYQ", ".PRF", ".WPB"};
    if (type < 0) return "";
    if (type >= 6) return ".SWV";
    return kExtensions[type];
}

bool FatChecksumValid(const std::uint8_t* fat) {
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < kChecksumWords; ++i)
        sum = static_cast<std::uint16_t>(sum + ReadU16(fat + 2 * i));
    return static_cast<std::uint16_t>(sum ^ protocol::kFatChecksumMask) ==
           ReadU16(fat + 2 * kChecksumWords);
}

FatEntry DecodeFatEntry(const std::uint8_t* entry) {
    FatEntry e;
    for (std::size_t i = 0; i < e.name.size(); ++i)
        e.name[i] = static_cast<char>(entry[kNameOffset + i]);
    e.sequenceByte = entry[kSequenceOffset];
    e.status = entry[kStatusOffset];
    e.start = ReadU32(entry + kStartOffset);
    e.end = ReadU32(entry + kEndOffset);
    return e;
}

std::uint64_t FatFileSize(const FatEntry& entry, std::uint64_t recorderBytes) {
    if (!entry.Used()) return 0;
    if (entry.end > entry.start) return entry.end - entry.start;
    // A wrapped file whose end is at or below its start runs to the top of memory and on from the
    // data start. With a 1000-byte data area, start 700 and end 300 leave a gap of 400 and a size
    // of 600, and start equal to end gives the whole 1000. An unwrapped entry in this state is no
    // file.
    if (!entry.Wrapped() || recorderBytes < kDataStart) return 0;
    const std::uint64_t area = recorderBytes - kDataStart;
    const std::uint64_t gap = entry.start - entry.end;
    return gap > area ? 0 : area - gap;
}

bool FatEntryPlausible(const FatEntry& entry, std::uint64_t recorderBytes) {
    if (recorderBytes <= kDataStart) return false;
    if (entry.start < kDataStart || entry.start > recorderBytes) return false;
    if (entry.end < kDataStart || entry.end > recorderBytes) return false;
    const std::uint64_t size = FatFileSize(entry, recorderBytes);
    return size > 0 && size <= recorderBytes - kDataStart;
}

FatScan ScanFat(const std::uint8_t* fat, std::uint64_t recorderBytes) {
    FatScan scan;
    bool wrapped = false;
    bool newestSeen = false;
    std::uint32_t newestEnd = 0;
    for (int slot = static_cast<int>(protocol::kFatFileSlots) - 1; slot >= 0; --slot) {
        FatEntry entry =
            DecodeFatEntry(fat + static_cast<std::size_t>(slot) * protocol::kFatEntryBytes);
        if (!entry.Used()) continue;
        if (!newestSeen) {
            newestSeen = true;
            scan.highestSlot = slot + 1;
            newestEnd = entry.end;
        }
        bool oldest = false;
        if (entry.Wrapped()) {
            // A wrapped entry whose start lies at or below the newest end has had its beginning
            // written over by the newer files.
            oldest = entry.Overwritten() || entry.start <= newestEnd;
            if (!oldest) wrapped = true;
        } else {
            // An unwrapped entry counts as overwritten only below a wrapped survivor, once its
            // start is not past the newest end.
            oldest = wrapped && entry.start <= newestEnd;
        }
        if (oldest) {
            // Its data up to the newest end has been overwritten by the newer files.
            entry.start = newestEnd >= recorderBytes ? protocol::kRecorderDataStart : newestEnd;
        }
        if (FatEntryPlausible(entry, recorderBytes)) {
            scan.entries[static_cast<std::size_t>(slot)] = entry;
            ++scan.count;
        }
        // The scan stops after the oldest entry even when that entry failed the plausibility test.
        if (oldest) break;  // older slots were overwritten
    }
    return scan;
}

}  // namespace hydrel::link
