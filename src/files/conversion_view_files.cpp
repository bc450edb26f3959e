/*
 * Finds the viewable files of a finished run from its header path. The run's base is the header
 * path without ".hdr". AvailableViewLabels tests the base plus each extension of the fixed
 * ViewFileKinds table and returns the labels it finds. ExtensionOfLabel turns a chosen label back
 * into its extension, and OutputsOfKind gathers every file with that extension, burst-numbered
 * ones included. SameExtension tells whether a group of paths shares one extension, ignoring case.
 */
#include "files/conversion_view_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace hydrel {
namespace {

namespace fs = std::filesystem;

// The run's base: the header path without ".hdr".
fs::path BaseOf(const std::string& headerPath) {
    fs::path base(headerPath);
    // Only an exact ".hdr" is removed; any other extension stays part of the base.
    if (base.extension() == ".hdr") base.replace_extension();
    return base;
}

std::string LowerExtension(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    // The text after the last dot of the file name, without the dot. It is empty when there is no
    // dot, so "run" gives "".
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

const std::vector<ViewFileKind>& ViewFileKinds() {
    // The table order is the order in which AvailableViewLabels returns its labels.
    static const std::vector<ViewFileKind> kinds = {
        {".hdr", "Header (.hdr)"},
        {".ssl", "System state (.ssl)"},
        {".dat", "Velocity (.dat)"},
        {".csv", "Profile (.csv)"},
        {".sen", "Sensor (.sen)"},
        {".dhd", "Diag header (.dhd)"},
        {".dia", "Diagnostics (.dia)"},
        {".hr2", "HR Lag2 (.hr2)"},
        {".vhd", "Vel header (.vhd)"},
        {".v1", "Velocity (.v1)"},
        {".v2", "Velocity (.v2)"},
        {".v3", "Velocity (.v3)"},
        {".v4", "Velocity (.v4)"},
        {".a1", "Amplitude (.a1)"},
        {".a2", "Amplitude (.a2)"},
        {".a3", "Amplitude (.a3)"},
        {".a4", "Amplitude (.a4)"},
        {".c1", "Correlation (.c1)"},
        {".c2", "Correlation (.c2)"},
        {".c3", "Correlation (.c3)"},
        {".c4", "Correlation (.c4)"},
        {".whd", "Wave header (.whd)"},
        {".wad", "Wave (.wad)"},
        {".wap", "Wave par (.wap)"},
        {".wds", "Wave dir spectrum (.wds)"},
        {".wbd", "Wave bands (.wbd)"},
        {".was", "Wave spectrum (.was)"},
        {".wcf", "Wave fourier (.wcf)"},
        {".stg", "Stage (.stg)"},
        {".pck", "Probe (.pck)"},
        {".ra1", "Range (.ra1)"},
        {".ra2", "Range (.ra2)"},
        {".ra3", "Range (.ra3)"},
        {".ra4", "Range (.ra4)"},
        {".ndv", "NDV (.ndv)"},
        {".nmea", "NMEA (.nmea)"},
        // The self-describing file opens in whatever the desktop has for it.
        {".nc", "NetCDF (.nc)"},
    };
    return kinds;
}

std::vector<std::string> AvailableViewLabels(const std::string& headerPath) {
    std::vector<std::string> labels;
    const fs::path base = BaseOf(headerPath);
    for (const ViewFileKind& kind : ViewFileKinds()) {
        std::error_code error;
        // The error_code overload makes a missing folder count as no file instead of throwing.
        if (fs::is_regular_file(base.string() + kind.extension, error)) {
            labels.emplace_back(kind.label);
        }
    }
    return labels;
}

std::string ExtensionOfLabel(const std::string& label) {
    const std::size_t dot = label.rfind('.');
    const std::size_t close = label.rfind(')');
    // Example: "Velocity (.v1)" gives ".v1". A label without a dot before its last ")" gives an
    // empty string.
    if (dot == std::string::npos || close == std::string::npos || close < dot) return {};
    return label.substr(dot, close - dot);
}

std::vector<std::string> OutputsOfKind(const std::string& headerPath,
                                       const std::string& extension) {
    const fs::path base = BaseOf(headerPath);
    const std::string stem = base.filename().string();
    const fs::path folder = base.has_parent_path() ? base.parent_path() : fs::path(".");
    std::vector<std::string> paths;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The stem is matched at the start and the extension at the end, so both "run.v1" and
        // burst files such as "run003.v1" are found. The size test keeps the stem and the
        // extension from overlapping.
        if (name.size() >= stem.size() + extension.size() && name.starts_with(stem) &&
            name.ends_with(extension) && entry.is_regular_file(error)) {
            paths.push_back(entry.path().string());
        }
    }
    // Sorting puts "run.v1" before "run001.v1", since '.' sorts below '0'. Three-digit burst
    // numbers then follow in numeric order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool SameExtension(const std::vector<std::string>& paths) {
    // An empty list returns true without touching front(). Otherwise each path is compared with
    // the first one, ignoring case.
    return std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
        return LowerExtension(path) == LowerExtension(paths.front());
    });
}

}  // namespace hydrel
