#pragma once
// Byte copies between files, done in-process: the repaired copy, the truncated copy and the
// merge of a memory card's numbered files are plain concatenations and cuts, so no other
// program and no command line built from file names is involved.

#include <cstdint>
#include <span>
#include <string>

namespace hydrel {

// Creates (or replaces) `target` holding `head` followed by every byte of `source`. On failure
// the target is removed and `reason` says why.
bool WriteHeadAndCopy(const std::string& target, std::span<const std::uint8_t> head,
                      const std::string& source, std::string* reason);

// Appends every byte of `source` to the existing file `target`.
bool AppendFile(const std::string& target, const std::string& source, std::string* reason);

// Copies `source` to `target` (replacing it) and cuts the copy to `length` bytes.
bool CopyTruncated(const std::string& source, const std::string& target, std::uint64_t length,
                   std::string* reason);

// `path` with `suffix` put between the file's name and its extension ("a/DEP.hyq", "_rep"
// gives "a/DEP_rep.hyq"). Only the file name is looked at, never the folders.
std::string InsertBeforeExtension(const std::string& path, const std::string& suffix);

}  // namespace hydrel
