/*
 * Maps a file path to an instrument type by searching the lower-cased path for each extension of
 * one fixed table, and lists that table's extensions in the same order.
 */
#include "files/ts_file_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace hydrel {
namespace {

struct ExtensionType {
    std::string_view text;
    InstrumentType type;
};

// The order matters: "x.hyq.prf" is a Hydrel file because ".hyq" is tested first.
constexpr std::array<ExtensionType, 9> kExtensions{{
    {".hyq", InstrumentType::Hydrel},
    {".prf", InstrumentType::Cirrova},
    {".swv", InstrumentType::Swivo},
    {".mcq", InstrumentType::Microla},
    {".flq", InstrumentType::Flowa},
    {".zkt", InstrumentType::Flowa},  // the ZKT model
    {".lgp", InstrumentType::Longra},
    {".tqx", InstrumentType::Wavo},
    {".wpb", InstrumentType::Wavo},  // replaced by the type of the configuration
}};
constexpr std::string_view kWpb = ".wpb";

}  // namespace

std::optional<InstrumentType> TypeFromPath(std::string_view path, bool* wpbFile) {
    std::string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Cleared first, so a path that matches nothing leaves it false.
    if (wpbFile != nullptr) *wpbFile = false;
    for (const ExtensionType& entry : kExtensions) {
        // A match anywhere counts, not only at the end: "run.tqx.bak" gives Wavo, and "Data.WPB"
        // gives Wavo with wpbFile set.
        if (lower.find(entry.text) == std::string::npos) continue;
        if (wpbFile != nullptr) *wpbFile = entry.text == kWpb;
        return entry.type;
    }
    return std::nullopt;
}

std::vector<std::string_view> DataFileExtensions() {
    std::vector<std::string_view> extensions;
    // Both extensions shared by one type appear, so the list has nine entries.
    for (const ExtensionType& entry : kExtensions) extensions.push_back(entry.text);
    return extensions;
}

}  // namespace hydrel
