#pragma once
// The outputs of a conversion run that the person can open from the conversion dialog: the
// kinds on offer for a run (those of which a file exists), the files of one kind (burst-numbered
// and "_ENU" ones included), and the check that the selected inputs are of one type.

#include <string>
#include <vector>

namespace hydrel {

struct ViewFileKind {
    const char* extension;  // with its "."
    const char* label;
};

// Every kind the dialog knows, in the order it offers them.
const std::vector<ViewFileKind>& ViewFileKinds();

// The labels of the kinds of which the run named by `headerPath` (BASE.hdr) left a file
// BASE + extension, in table order.
std::vector<std::string> AvailableViewLabels(const std::string& headerPath);

// The extension a label names: from its last "." up to its last ")".
std::string ExtensionOfLabel(const std::string& label);

// The files of the run's folder whose names begin with the run's base name and end with
// `extension`, sorted. Names are compared as they are, never as a pattern.
std::vector<std::string> OutputsOfKind(const std::string& headerPath, const std::string& extension);

// True when every path has the same extension (the text after its file name's last ".",
// compared in lower case).
bool SameExtension(const std::vector<std::string>& paths);

}  // namespace hydrel
