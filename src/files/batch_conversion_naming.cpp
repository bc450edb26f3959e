/*
 * Builds the header path and the shown name of each batch output, and rejects a prefix or postfix
 * that holds a folder separator or NUL.
 */
#include "files/batch_conversion_naming.h"

#include <filesystem>

namespace hydrel {
namespace {

constexpr const char* kHeaderExtension = ".hdr";

}  // namespace

bool IsSafeNamePart(const std::string& text, std::string* message) {
    for (const char c : text) {
        // Both separators are refused on every platform.
        if (c == '/' || c == '\\' || c == '\0') {
            if (message != nullptr) {
                *message = "\"" + text + "\": a prefix or postfix cannot hold a folder separator.";
            }
            return false;
        }
    }
    return true;
}

std::string HeaderPathFor(const std::string& input, const OutputNaming& naming) {
    const std::filesystem::path source(input);
    const std::filesystem::path folder =
        naming.folder.empty() ? source.parent_path() : std::filesystem::path(naming.folder);
    std::string name = naming.prefix + source.filename().string();
    // Example: prefix "x_", input "run.v2.vec" and postfix "_b" give "x_run.v2_b.hdr"; only the
    // last extension is removed.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    name += naming.postfix + kHeaderExtension;
    return (folder / name).string();
}

std::string ShownName(const std::string& headerPath) {
    std::string name = std::filesystem::path(headerPath).filename().string();
    const std::string extension = kHeaderExtension;
    // A name shorter than ".hdr" or not ending in it is returned unchanged.
    if (name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
        name.erase(name.size() - extension.size());
    }
    return name;
}

}  // namespace hydrel
