/*
 * Finds the data files that belong to a logger configuration file by rewriting the six-digit
 * number in its name, and joins them behind it into one file. MergeCardFilesTo builds the list: c_
 * becomes d_, and the number increases until a data file is missing or the next deployment's
 * configuration file appears. JoinFiles then writes the list to the target. MergeCardFiles only
 * picks the target path, and SortNumberedParts separately puts split-download parts into numeric
 * order.
 */
#include "files/batch_conversion_merge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "files/ts_file_copy.h"

namespace hydrel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigExtension = ".nrc";
constexpr const char* kDataExtension = ".nrd";
constexpr const char* kMergedExtension = ".prf";
constexpr const char* kConfigPrefix = "c_";
constexpr const char* kDataPrefix = "d_";
constexpr std::size_t kNumberDigits = 6;
constexpr const char* kFailed = "\rFile not found or invalid file type.";
constexpr const char* kUnableToWrite = "\rUnable to write file.\r";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search string would match at every position and never end the loop.
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string NumberText(long number) {
    char text[32];
    // Zero-padded to six digits: 7 gives "000007", while 1234567 keeps all seven digits.
    std::snprintf(text, sizeof text, "%6.6ld", number);
    return text;
}

// The file number: the six digits before the extension, or -1.
long FileNumber(const std::string& stem) {
    // Example: "d_000012" gives 12, and "d_12" gives -1.
    if (stem.size() < kNumberDigits) return -1;
    const std::string digits = stem.substr(stem.size() - kNumberDigits);
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
    }
    // All six characters were checked as digits, so std::stol gets a plain number.
    return std::stol(digits);
}

std::string Fail(const std::string& shown, const std::string& reason, std::string* message) {
    // Always returns an empty text, so callers can return its result as their failure.
    if (message != nullptr) *message = shown + kFailed + "\r" + reason;
    return {};
}

// A part of a split download: the name before "_N", N and the extension.
struct NumberedPart {
    std::string name;
    unsigned long number = 0;
    std::string extension;
};

bool ParseNumberedPart(const std::string& path, NumberedPart& part) {
    const fs::path file(path);
    const std::string stem = file.stem().string();
    const std::size_t mark = stem.rfind('_');
    // The "_" must be followed by at least one character to serve as the number.
    if (mark == std::string::npos || mark + 1 >= stem.size()) return false;
    const std::string digits = stem.substr(mark + 1);
    // Up to nine digits, so std::stoul fits even a 32-bit unsigned long.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // The name keeps the folder, so parts in different folders never count as one download.
    part.name = (file.parent_path() / stem.substr(0, mark)).string();
    part.number = std::stoul(digits);
    part.extension = file.extension().string();
    return true;
}

}  // namespace

bool SortNumberedParts(std::vector<std::string>& paths) {
    // Fewer than two paths leaves nothing to reorder.
    if (paths.size() < 2) return false;
    std::vector<NumberedPart> parts(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!ParseNumberedPart(paths[i], parts[i])) return false;
        // Every part is compared with the first, so all must share one name and one extension.
        if (parts[i].name != parts[0].name || parts[i].extension != parts[0].extension) {
            return false;
        }
    }
    std::vector<std::size_t> order(paths.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // stable_sort keeps parts with equal numbers in their given order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return parts[a].number < parts[b].number;
    });
    // Example: _1, _10, _2 gives order 0, 2, 1, which is not sorted, so paths are reordered; an
    // order that is already sorted returns false and leaves paths as they are.
    if (std::is_sorted(order.begin(), order.end())) return false;
    std::vector<std::string> sorted;
    for (std::size_t i : order) sorted.push_back(paths[i]);
    paths = std::move(sorted);
    return true;
}

std::string MergeCardFiles(const std::string& configPath, const std::string& folder,
                           std::string* message) {
    const fs::path config(configPath);
    // Without a folder, the merged file goes beside the configuration file, under its stem with
    // ".prf".
    const fs::path targetFolder = folder.empty() ? config.parent_path() : fs::path(folder);
    return MergeCardFilesTo(
        configPath, (targetFolder / (config.stem().string() + kMergedExtension)).string(), message);
}

std::string MergeCardFilesTo(const std::string& configPath, const std::string& target,
                             std::string* message) {
    const fs::path config(configPath);
    const fs::path sourceFolder = config.parent_path();
    // Names are derived from the file name only, never from the folders.
    std::string configName = config.stem().string();
    std::vector<std::string> sources{configPath};
    std::string dataName = configName;
    // Every "c_" in the stem becomes "d_", not only a leading one.
    ReplaceAll(dataName, kConfigPrefix, kDataPrefix);
    // -1 when the stem does not end in six digits; the loop then takes at most one data file.
    long number = FileNumber(dataName);
    for (;;) {
        const fs::path data = sourceFolder / (dataName + kDataExtension);
        // The first missing data file ends the list.
        if (!fs::exists(data)) break;
        sources.push_back(data.string());
        if (number < 0) break;
        const std::string oldText = NumberText(number);
        // Example: 000012 becomes 000013 in both the data name and the configuration name.
        const std::string newText = NumberText(++number);
        ReplaceAll(dataName, oldText, newText);
        ReplaceAll(configName, oldText, newText);
        // The next configuration file opens a new deployment.
        if (fs::exists(sourceFolder / (configName + kConfigExtension))) break;
    }
    std::string reason;
    if (!JoinFiles(target, sources, &reason)) {
        // A write that failed (a full disk) is the output's doing, not the card files'.
        if (reason.rfind(target, 0) == 0) {
            if (message != nullptr) *message = target + kUnableToWrite + reason;
            return {};
        }
        return Fail(configPath, reason, message);
    }
    return target;
}

}  // namespace hydrel
