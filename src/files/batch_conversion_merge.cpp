#include "files/batch_conversion_merge.h"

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

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string NumberText(long number) {
    char text[32];
    std::snprintf(text, sizeof text, "%6.6ld", number);
    return text;
}

// The file number: the six digits before the extension, or -1.
long FileNumber(const std::string& stem) {
    if (stem.size() < kNumberDigits) return -1;
    const std::string digits = stem.substr(stem.size() - kNumberDigits);
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
    }
    return std::stol(digits);
}

std::string Fail(const std::string& shown, const std::string& reason, std::string* message) {
    if (message != nullptr) *message = shown + kFailed + "\r" + reason;
    return {};
}

}  // namespace

std::string MergeCardFiles(const std::string& configPath, const std::string& folder,
                           std::string* message) {
    const fs::path config(configPath);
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
    ReplaceAll(dataName, kConfigPrefix, kDataPrefix);
    long number = FileNumber(dataName);
    for (;;) {
        const fs::path data = sourceFolder / (dataName + kDataExtension);
        if (!fs::exists(data)) break;
        sources.push_back(data.string());
        if (number < 0) break;
        const std::string oldText = NumberText(number);
        const std::string newText = NumberText(++number);
        ReplaceAll(dataName, oldText, newText);
        ReplaceAll(configName, oldText, newText);
        // The next configuration file opens a new deployment.
        if (fs::exists(sourceFolder / (configName + kConfigExtension))) break;
    }
    std::string reason;
    if (!JoinFiles(target, sources, &reason)) return Fail(configPath, reason, message);
    return target;
}

}  // namespace hydrel
