#pragma once
// The instrument type of a data file from its name. The recorders of the instrument family
// name their files by type; the lower-cased full path is searched for each extension in a
// fixed order, and the first one found anywhere decides.

#include <optional>
#include <string_view>
#include <vector>

#include "config/instrument_type.h"

namespace hydrel {

// The type for `path`, or nullopt when no extension of the family occurs in it. `wpbFile` is
// set for the ".wpb" files, whose type is then taken from their configuration.
std::optional<InstrumentType> TypeFromPath(std::string_view path, bool* wpbFile = nullptr);

// The extensions of the family's recorded data files (".hyq", ".prf", ...), for file dialogs.
std::vector<std::string_view> DataFileExtensions();

}  // namespace hydrel
