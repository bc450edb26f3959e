#pragma once
// Merging the files of an SD memory card logger: a configuration file c_NNNNNN.nrc and data
// files d_NNNNNN.nrd with consecutive numbers become one data file c_NNNNNN.prf holding them
// back to back, as the recorder would have written it.

#include <string>
#include <vector>

namespace hydrel {

// Merges the logger files that start with the configuration file `configPath` into
// `folder` (the configuration file's folder when empty). The data files follow from the
// configuration file's name; the merge stops at the first missing number or where the
// configuration file of the next deployment exists. Returns the merged file's path, or an
// empty text with `message` set; nothing is written then. The merged file is never one of the
// files it is made from.
std::string MergeCardFiles(const std::string& configPath, const std::string& folder,
                           std::string* message);

// The same into the file `target`.
std::string MergeCardFilesTo(const std::string& configPath, const std::string& target,
                             std::string* message);

// The parts of one split download are named NAME_1.EXT, NAME_2.EXT, ... NAME_83.EXT; a shell
// glob lists them as _1, _10, _11, ..., _2, which joins them out of order. When every path is
// such a part of the same NAME and EXT, sorts them by their number and returns true if that
// changed their order; other lists stay as given.
bool SortNumberedParts(std::vector<std::string>& paths);

}  // namespace hydrel
