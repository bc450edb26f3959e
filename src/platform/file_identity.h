#pragma once
// Which file a path names, as the system knows it (device and inode): two paths spelt
// differently, through links or other folders, name the same file exactly when their
// identities are equal. Used to keep every output of a command off its inputs.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>

namespace hydrel::platform {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (links followed); none when it does not exist.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Whether `path` names one of the files `among`.
bool IsOneOf(const std::filesystem::path& path, std::span<const FileIdentity> among);

}  // namespace hydrel::platform
