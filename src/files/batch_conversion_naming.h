#pragma once
// Names of a batch conversion's outputs: the output folder (the input's own folder when none is
// chosen), a prefix and a postfix around the input's file name, and the extension ".hdr" for
// the header path that names the run.

#include <string>

namespace hydrel {

struct OutputNaming {
    std::string prefix;
    std::string postfix;
    std::string folder;  // empty: beside each input
};

// Whether `text` may stand in a file name: no folder separator and no NUL, so no prefix or
// postfix can lead outside the chosen folder. False with a message naming the text.
bool IsSafeNamePart(const std::string& text, std::string* message);

// folder + "/" + prefix + the input's file name, everything from the last "." of that name
// on removed, then postfix and ".hdr". Only the file name is cut, never a folder.
std::string HeaderPathFor(const std::string& input, const OutputNaming& naming);

// The name the converted-files list shows: the header path's file name without ".hdr".
std::string ShownName(const std::string& headerPath);

}  // namespace hydrel
