#pragma once
// The rules of recorder data retrieval that need no instrument: the default file name of a
// recorder file, the address range of a raw dump and the texts that report a download.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hydrel::app {

// The recorder's own tables lie below this address; a dump without them starts here.
inline constexpr std::uint64_t kDumpStartPastFat = 0x2A00;

// Save-dialog filters of retrieved files.
inline constexpr std::string_view kDataFileFilter =
    "Hydrel Data Files (*.hyq) | *.hyq; | Data Files (*.prf;*.swv;*.tqx;*.wpb;*.mcq;*.flq;*.zkt;"
    "*.lgp) | *.prf;*.swv;*.tqx;*.wpb;*.mcq;*.flq;*.zkt;*.lgp; | All Files (*.*) | *.*; ||";
inline constexpr std::string_view kAllFilesFilter = "All Files (*.*) | *.*; ||";

// The name offered for a recorder file (its display name): characters no file name may hold
// become "_" (the name never reaches another folder); a data file's ".HYQ" gives way to ".hyq",
// which is also appended when the name has no extension. Other extensions stay (".TXT").
struct RetrievalName {
    std::string name;
    std::string_view filter;
};
RetrievalName RetrievalFileName(std::string_view recorderName);

// [start, end) of a dump of `amountKb` kilobytes from `offsetKb` past the start (0 with the
// FAT, else past it), held within `capacity`: the start on an even byte, the end on a whole
// kilobyte. None when nothing would be read (the end at or before the start).
struct DumpRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};
std::optional<DumpRange> ComputeDumpRange(std::uint64_t offsetKb, std::uint64_t amountKb,
                                          bool includeFat, std::uint64_t capacity);

// The report after a download of `files` files (-1 failure) to `path`; empty when there is
// nothing to say (no file written, or cancelled).
std::string DownloadReport(int files, bool cancelled, const std::filesystem::path& path,
                           const std::filesystem::path& lastPart, int retries, int crcErrors);

}  // namespace hydrel::app
