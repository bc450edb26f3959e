/*
 * Instrument-free computations for recorder retrieval: the file name and dialog filter offered for
 * a recorder file, the clamped byte range of a raw dump, and the text reported after a download.
 * The link helpers supply safe names and part paths.
 */
#include "app/retrieval_rules.h"

#include <algorithm>
#include <cstdio>

#include "link/download_plan.h"

namespace hydrel::app {
namespace {

constexpr std::uint64_t kKilobyte = 1024;
constexpr std::string_view kDataExtension = ".hyq";
constexpr std::string_view kDisplayDataExtension = ".HYQ";

// Formats into a fixed 128-byte buffer, which snprintf truncates if the text is longer. Every
// format passed here has exactly two %d fields, for retries and crcErrors in that order.
std::string Counters(const char* format, int retries, int crcErrors) {
    char text[128];
    std::snprintf(text, sizeof text, format, retries, crcErrors);
    return text;
}

}  // namespace

RetrievalName RetrievalFileName(std::string_view recorderName) {
    // The filter starts as all files and becomes the data filter only when ".hyq" is appended
    // below.
    RetrievalName result{link::SafeFileName(recorderName), kAllFilesFilter};
    // The display name carries the data type's extension in capitals.
    if (result.name.size() > kDataExtension.size() && result.name.ends_with(kDisplayDataExtension))
        result.name.resize(result.name.size() - kDisplayDataExtension.size());
    // Example: "DATA01.HYQ" becomes "DATA01", then "DATA01.hyq" with the data filter; "LOG.TXT"
    // keeps its name and the all-files filter.
    if (!std::filesystem::path(result.name).has_extension()) {
        result.name += kDataExtension;
        result.filter = kDataFileFilter;
    }
    return result;
}

std::optional<DumpRange> ComputeDumpRange(std::uint64_t offsetKb, std::uint64_t amountKb,
                                          bool includeFat, std::uint64_t capacity) {
    // With the FAT, the offset counts from byte 0; without it, from kDumpStartPastFat.
    const std::uint64_t base = includeFat ? 0 : kDumpStartPastFat;
    // Kilobyte counts beyond the recorder are held before they are multiplied.
    offsetKb = std::min(offsetKb, capacity / kKilobyte + 1);
    amountKb = std::min(amountKb, capacity / kKilobyte + 1);
    DumpRange range;
    // The start is capped at capacity and cleared to an even byte. Example without the FAT, offset
    // 10 KB: 10,752 + 10,240 = 20,992, already even.
    range.start = std::min(base + offsetKb * kKilobyte, capacity) & ~std::uint64_t{1};
    range.end = std::min(range.start + amountKb * kKilobyte, capacity);
    // The end is cut to a whole kilobyte counted from address 0, not from the start. Continuing
    // the example, 100 KB gives 123,392, which is cut to 122,880.
    range.end -= range.end % kKilobyte;
    // An end at or before the start would be read as a file that wraps around the recorder.
    if (range.end <= range.start) return std::nullopt;
    return range;
}

std::string DownloadReport(int files, bool cancelled, const std::filesystem::path& path,
                           const std::filesystem::path& lastPart, int retries, int crcErrors) {
    // A negative count is a failure. A cancelled one gives an empty report; otherwise the report
    // is the path, both counters and the advice lines, joined with "\r".
    if (files < 0) {
        if (cancelled) return {};
        return path.string() +
               Counters("\rRead data failed.\rRead retries: %d, CRC errors: %d", retries,
                        crcErrors) +
               "\r\rPlease check the serial port connection." +
               "\rReducing the data retrieval baud rate and/or" +
               "\rreducing the serial cable length may solve this problem." +
               "\rAlso, avoid retrieving data to a slow storage medium,\rsuch as a floppy drive.";
    }
    // Zero files written: nothing to report.
    if (files == 0) return {};
    // With several parts, the report shows the first part's path from DownloadPartPath(path, 1)
    // and lastPart. With one file it shows path alone, and lastPart is not used.
    std::string text = files > 1
                           ? "Data saved in files:\r" + link::DownloadPartPath(path, 1).string() +
                                 " ...\r" + lastPart.string()
                           : "Data saved in file:\r" + path.string();
    // The counters are added to a success only when a re-read happened.
    if (retries > 0 || crcErrors > 0)
        text += Counters(
            "\r\rWarning: Data re-read from instrument.\rRead retries: %d, CRC "
            "errors: %d",
            retries, crcErrors);
    return text;
}

}  // namespace hydrel::app
