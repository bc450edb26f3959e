#pragma once
// What the conversion dialog's file list shows of a data file before it is converted: its
// first and last record time, its size, its type and the deployment comment of its
// configuration.

#include <cstdint>
#include <string>

#include "config/instrument_type.h"
#include "data/system_time.h"
#include "files/ts_file_prompt.h"

namespace hydrel {

// Told after the path of a file that cannot be opened as a data file.
inline constexpr const char* kFileNotOpened = "\rFile not found or invalid file type.";

// Service switches of the reader: a geometry of its own instead of the configuration's.
struct ReaderGeometrySwitches {
    bool customGeometry = false;
    int beams = 3;
    int cells = 1;
};

struct DataFileInfo {
    bool opened = false;
    // The file the reader ended on: a repaired copy when the person asked for one.
    std::string path;
    OleDate firstRecord;  // invalid or 0: not found
    OleDate lastRecord;
    InstrumentType type = InstrumentType::Hydrel;
    std::uint64_t size = 0;
    std::string comment;
};

// Opens `path` with the repair offered through `prompt`, reads what the list shows and closes
// it again.
DataFileInfo ReadDataFileInfo(const std::string& path, bool verifyChecksums,
                              const ReaderGeometrySwitches& geometry, TsFilePrompt* prompt);

}  // namespace hydrel
