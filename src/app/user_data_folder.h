#pragma once
// The user's data folder, where files go that would otherwise land in the program's folder or
// in whatever the current directory happens to be: $XDG_DATA_HOME/Hydrel, by default
// ~/.local/share/Hydrel.

#include <filesystem>
#include <string_view>

namespace hydrel::app {

// The folder, created when missing (an empty path when no home is known).
std::filesystem::path UserDataFolder();

// Whether `name` is a plain file name that stays in the folder it is put in: not empty, no
// folder separators, not "." or "..".
bool IsPlainFileName(std::string_view name);

}  // namespace hydrel::app
