/*
 * Identifies files by the device and inode numbers from stat(), so paths are matched by the file
 * they reach rather than by their spelling.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <algorithm>

namespace hydrel::platform {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat st {};
    // A path that stat() cannot reach has no identity, so IsOneOf reports false for it.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

bool IsOneOf(const std::filesystem::path& path, std::span<const FileIdentity> among) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && std::find(among.begin(), among.end(), *identity) != among.end();
}

}  // namespace hydrel::platform
