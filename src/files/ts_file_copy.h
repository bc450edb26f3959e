#pragma once
// Byte copies between files, done in-process: the repaired copy, the truncated copy and the
// merge of a memory card's numbered files are plain concatenations and cuts, so no other
// program and no command line built from file names is involved. Every copy is written under
// a temporary name beside its target and takes the target's name only when it is complete;
// a copy is never written onto one of the files it reads.

#include <cstdint>
#include <span>
#include <string>

namespace hydrel {

// Creates (or replaces) `target` holding `head` followed by every byte of `source`. On failure
// nothing is left and `reason` says why (the file and the system's reason).
bool WriteHeadAndCopy(const std::string& target, std::span<const std::uint8_t> head,
                      const std::string& source, std::string* reason);

// Creates (or replaces) `target` holding every byte of each of `sources`, in order.
bool JoinFiles(const std::string& target, std::span<const std::string> sources,
               std::string* reason);

// Creates (or replaces) `target` holding the first `length` bytes of `source`.
bool CopyTruncated(const std::string& source, const std::string& target, std::uint64_t length,
                   std::string* reason);

// `path` with `suffix` put between the file's name and its extension ("a/DEP.hyq", "_rep"
// gives "a/DEP_rep.hyq"). Only the file name is looked at, never the folders.
std::string InsertBeforeExtension(const std::string& path, const std::string& suffix);

}  // namespace hydrel
