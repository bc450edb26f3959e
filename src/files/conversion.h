#pragma once
// The conversion of one recorded data file into its set of text files (and the velocimeter's
// binary file): the records are read one by one, checked, decoded, transformed when asked,
// formatted into fixed-width lines and written to the outputs their identifier feeds.

#include <string>

#include "files/conversion_request.h"
#include "files/conversion_result.h"
#include "files/ts_file.h"

namespace hydrel {

// Converts the open `file` as `request` says. True when the outputs exist, complete, under
// their final names; `counters` then describe the run. False with `message` naming the file
// at fault; no output of the run is left behind then.
bool Convert(CTsFile& file, const ConversionRequest& request, ConversionCounters& counters,
             std::string& message);

}  // namespace hydrel
