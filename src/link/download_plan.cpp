#include "link/download_plan.h"

#include <algorithm>

namespace hydrel::link {
namespace {

constexpr std::string_view kPartialSuffix = ".partial";
constexpr std::string_view kRefusedCharacters = "/\\:*?\"<>|";
constexpr std::string_view kFallbackName = "recorder";

}  // namespace

std::uint64_t DownloadPartSize(std::uint64_t maximumPartBytes) {
    const std::uint64_t rounded = maximumPartBytes / kDownloadPartUnit * kDownloadPartUnit;
    return std::max(rounded, kDownloadPartUnit);
}

std::uint64_t DownloadPartCount(std::uint64_t size, std::uint64_t partSize) {
    if (partSize == 0 || size == 0) return 1;
    return (size + partSize - 1) / partSize;
}

std::vector<AddressRange> RecorderRanges(std::uint64_t start, std::uint64_t size,
                                         std::uint64_t dataStart, std::uint64_t recorderEnd) {
    std::vector<AddressRange> ranges;
    if (size == 0 || recorderEnd <= dataStart) return ranges;
    if (start >= recorderEnd) start = dataStart;
    const std::uint64_t first = std::min(size, recorderEnd - start);
    ranges.push_back({start, start + first});
    if (first < size) {
        const std::uint64_t rest = std::min(size - first, recorderEnd - dataStart);
        ranges.push_back({dataStart, dataStart + rest});
    }
    return ranges;
}

std::filesystem::path DownloadPartPath(const std::filesystem::path& path, std::uint64_t number) {
    // Appended piecewise: GCC 12 at -O3 misreads "literal" + string as an overlapping copy.
    std::string suffix = "_";
    suffix += std::to_string(number);
    std::filesystem::path name = path.filename();
    const std::string text = name.string();
    const std::size_t dot = text.rfind('.');
    std::string partName;
    if (dot == std::string::npos || dot == 0) {
        partName = text + suffix;
    } else {
        partName = text.substr(0, dot) + suffix + text.substr(dot);
    }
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
    if (!safe.empty() && (safe.front() == '.' || safe.front() == '-')) safe.front() = '_';
    if (safe.empty()) safe = kFallbackName;
    return safe;
}

}  // namespace hydrel::link
