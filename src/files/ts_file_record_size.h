#pragma once
// Which record lengths the data file reader believes. A sync byte inside measured values
// looks like a record start; only a length that fits the identifier and the configured
// geometry makes it one. Anything else is damage and costs the reader one byte.

#include <cstddef>
#include <cstdint>

namespace hydrel {

// The geometry in force while reading: from the configuration, or unknown when the user
// configuration is missing (then the geometry of each record follows from its size).
struct ReaderGeometry {
    int beams = 3;
    int cells = 1;
    bool userConfigFound = true;
};

// A record start the reader accepts: its length in the file and the geometry it carries.
struct AcceptedRecord {
    std::size_t length = 0;  // 0: rejected
    int beams = 0;
    int cells = 0;
};

// Tests the record starting at `record` (its sync byte; `available` bytes readable there, at
// least the 4 header bytes). Lengths below the identifier's shortest record or above one read
// block are always rejected, so no size word can stop the reader or make it read beyond a
// block.
AcceptedRecord AcceptRecordSize(const std::uint8_t* record, std::size_t available,
                                const ReaderGeometry& geometry);

// Configuration records are skipped whole by the reader.
bool IsConfigurationRecordId(std::uint8_t id);

}  // namespace hydrel
