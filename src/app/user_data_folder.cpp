/*
 * Finds the per-user data folder from the environment and creates it when possible. Also checks
 * that a name is a single path component.
 */
#include "app/user_data_folder.h"

#include <cstdlib>
#include <system_error>

namespace hydrel::app {

std::filesystem::path UserDataFolder() {
    std::filesystem::path base;
    // Only absolute values count. A relative or empty XDG_DATA_HOME falls back to HOME, and a HOME
    // that is not absolute gives the empty path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    const std::filesystem::path folder = base / "Hydrel";
    std::error_code ignored;
    // Creation errors are ignored; the path is returned even when the folder could not be made.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

bool IsPlainFileName(std::string_view name) {
    // Both '/' and '\\' count as separators, and an embedded NUL is rejected too.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace hydrel::app
