/*
 * Plans how a recorder file is written to disk. It covers part sizes and counts in whole
 * kilobytes, the one or two address ranges of a file that wraps past the recorder's end, part
 * names with "_<number>" before the extension, the parts already on disk, the ".partial" working
 * name, and a file name cleaned of characters file systems refuse. Only ExistingDownloadParts
 * touches the file system, by listing the path's folder.
 */
#include "link/download_plan.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace hydrel::link {
namespace {

constexpr std::string_view kRefusedCharacters = "/\\:*?\"<>|";
constexpr std::string_view kFallbackName = "recorder";

// The name of `path` split where a part number goes: before the extension.
std::pair<std::string, std::string> PartNameAround(const std::filesystem::path& path) {
    const std::string text = path.filename().string();
    const std::size_t dot = text.rfind('.');
    // No dot, or only a leading one, means no extension: "log.bin" splits as {"log", ".bin"},
    // while ".hidden" keeps its whole name as the stem.
    if (dot == std::string::npos || dot == 0) return {text, ""};
    return {text.substr(0, dot), text.substr(dot)};
}

// The part number in `name`, or 0 when it names no part of a file split as `around`.
std::uint64_t PartNumber(std::string_view name, const std::pair<std::string, std::string>& around) {
    const auto& [stem, extension] = around;
    const std::size_t lead = stem.size() + 1;
    // The name must be longer than stem, '_' and extension together, so at least one digit lies
    // between them: for "log_12.bin" with {"log", ".bin"}, lead is 4 and the digits are "12".
    if (name.size() <= lead + extension.size() || name.substr(0, stem.size()) != stem ||
        name[stem.size()] != '_' || name.substr(name.size() - extension.size()) != extension) {
        return 0;
    }
    const std::string_view digits = name.substr(lead, name.size() - lead - extension.size());
    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Numbers are written without leading zeros: "_01" is some other file.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.front() == '0')
        return 0;
    return number;
}

}  // namespace

std::uint64_t DownloadPartSize(std::uint64_t maximumPartBytes) {
    // Example: 2500 rounds down to 2048, and 500 rounds to 0 and is raised to 1024.
    const std::uint64_t rounded = maximumPartBytes / kDownloadPartUnit * kDownloadPartUnit;
    return std::max(rounded, kDownloadPartUnit);
}

std::uint64_t DownloadPartCount(std::uint64_t size, std::uint64_t partSize) {
    if (partSize == 0 || size == 0) return 1;
    // Ceiling division: 2048 bytes in 1024-byte parts make 2 parts, and 2049 bytes make 3.
    return (size + partSize - 1) / partSize;
}

std::vector<AddressRange> RecorderRanges(std::uint64_t start, std::uint64_t size,
                                         std::uint64_t dataStart, std::uint64_t recorderEnd) {
    std::vector<AddressRange> ranges;
    if (size == 0 || recorderEnd <= dataStart) return ranges;
    // A start at or past the end is read as the start of the data area.
    if (start >= recorderEnd) start = dataStart;
    const std::uint64_t first = std::min(size, recorderEnd - start);
    ranges.push_back({start, start + first});
    if (first < size) {
        // Example: start 900, size 300, data area [100, 1000) gives [900, 1000) and then [100,
        // 300); the second range never exceeds the whole data area.
        const std::uint64_t rest = std::min(size - first, recorderEnd - dataStart);
        ranges.push_back({dataStart, dataStart + rest});
    }
    return ranges;
}

std::vector<ExistingPart> ExistingDownloadParts(const std::filesystem::path& path) {
    const auto around = PartNameAround(path);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::vector<ExistingPart> parts;
    std::error_code error;
    // An unreadable folder or a failed step ends the scan with the parts found so far, without
    // throwing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::uint64_t number = PartNumber(it->path().filename().string(), around);
        // Parts are joined to the path's own folder, as DownloadPartPath does, not to the "." used
        // to list a bare file name.
        if (number != 0) parts.push_back({number, path.parent_path() / it->path().filename()});
    }
    std::sort(parts.begin(), parts.end(),
              [](const ExistingPart& a, const ExistingPart& b) { return a.number < b.number; });
    return parts;
}

std::filesystem::path DownloadPartPath(const std::filesystem::path& path, std::uint64_t number) {
    const auto [stem, extension] = PartNameAround(path);
    // Appended piecewise: GCC 12 at -O3 misreads "literal" + string as an overlapping copy.
    std::string partName = stem;
    partName += '_';
    partName += std::to_string(number);
    partName += extension;
    return path.parent_path() / partName;
}

std::filesystem::path PartialPath(const std::filesystem::path& path) {
    std::filesystem::path partial = path;
    partial += std::string(kPartialSuffix);
    return partial;
}

std::string SafeFileName(std::string_view name) {
    std::string safe;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool refused =
            u < 0x20 || u == 0x7F || kRefusedCharacters.find(c) != std::string_view::npos;
        safe += refused ? '_' : c;
    }
    while (!safe.empty() && safe.back() == ' ') safe.pop_back();
    // Trailing spaces are removed first, so a name of only spaces ends empty and takes the
    // fallback name.
    if (!safe.empty() && (safe.front() == '.' || safe.front() == '-')) safe.front() = '_';
    if (safe.empty()) safe = kFallbackName;
    return safe;
}

}  // namespace hydrel::link
