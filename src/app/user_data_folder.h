#pragma once
// The user's data folder, where files go that would otherwise land in the program's folder or
// in whatever the current directory happens to be: $XDG_DATA_HOME/Hydrel, by default
// ~/.local/share/Hydrel.

#include <filesystem>
#include <string_view>

namespace hydrel::app {

// The folder, created when missing (an empty path when no home is known).
std::filesystem::path UserDataFolder();

// The folder for downloaded files in the user's data folder (the `DataFolder` default).
inline constexpr std::string_view kDownloadFolderName = "Data";

// Whether `name` is a plain file name that stays in the folder it is put in: not empty, no
// folder separators, not "." or "..".
bool IsPlainFileName(std::string_view name);

}  // namespace hydrel::app
