#pragma once
// How one recorder file is cut into the files written on disk: the address ranges of the parts
// (a wrapped file runs on from the start of the data area), their names, and the configuration
// head each part may carry.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hydrel::link {

// Parts are whole kilobytes, and never smaller than one.
inline constexpr std::uint64_t kDownloadPartUnit = 1024;

// Part size for a requested maximum: rounded down to whole kilobytes, at least one kilobyte.
std::uint64_t DownloadPartSize(std::uint64_t maximumPartBytes);
// Number of parts of a file of `size` bytes: enough whole parts to hold it, at least one (a
// size that is an exact multiple of the part size makes no empty part).
std::uint64_t DownloadPartCount(std::uint64_t size, std::uint64_t partSize);

// A contiguous address range of recorder memory.
struct AddressRange {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t Size() const { return to - from; }
    bool operator==(const AddressRange&) const = default;
};

// The ranges of `size` bytes starting at `start` in a recorder whose data area is
// [dataStart, recorderEnd): one range, or two where the bytes run past the end and continue at
// the data area's start.
std::vector<AddressRange> RecorderRanges(std::uint64_t start, std::uint64_t size,
                                         std::uint64_t dataStart, std::uint64_t recorderEnd);

// Name of part `number` (from 1): "_<number>" before the extension of the file name, or at its
// end when it has none. Folders in the path are left alone.
std::filesystem::path DownloadPartPath(const std::filesystem::path& path, std::uint64_t number);

// The parts of `path` that exist, in the order of their numbers: every file named as
// DownloadPartPath(path, n) names a part, whatever n.
struct ExistingPart {
    std::uint64_t number = 0;
    std::filesystem::path path;
};
std::vector<ExistingPart> ExistingDownloadParts(const std::filesystem::path& path);

// What a part's name carries until it is complete: the final name with ".partial" added.
inline constexpr std::string_view kPartialSuffix = ".partial";
// The name a part has while it is written (when that name was free).
std::filesystem::path PartialPath(const std::filesystem::path& path);

// A name from the instrument made safe as a single file name in a chosen folder: path
// separators, control characters and the characters other systems refuse become '_', as does
// a leading '.' or '-'; an empty result becomes "recorder".
std::string SafeFileName(std::string_view name);

}  // namespace hydrel::link
