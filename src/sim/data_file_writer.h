#pragma once
// Writes realistic Hydrel data files as the recorder download produces them: the 784-byte
// configuration head (hardware, head and user record), then velocity records with varying
// values and a clock advancing at the measurement interval, optionally diagnostics bursts and
// deliberate damage. The output depends only on the options, so a seed gives the same file on
// every run; tests and benchmarks of the conversion use it in-process.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/ts_conf.h"
#include "data/system_time.h"
#include "sim/instrument_options.h"

namespace hydrel::sim {

enum class Damage {
    Junk,      // stray bytes, stray sync bytes among them, between records
    Checksum,  // a few records with a wrong checksum
    Truncate,  // the file ends inside its last record
    TimeJump,  // the clock steps back ten intervals part way through
};

struct DataFileOptions {
    std::size_t records = 100;
    // A diagnostics burst (header 0x06 and `diagnosticsCount` records 0x80) after every
    // `diagnosticsEvery` velocity records; 0 for none.
    std::size_t diagnosticsEvery = 0;
    std::uint16_t diagnosticsCount = 0;
    bool longHeader = false;             // records 0x81 (raw magnetometer output) instead of 0x01
    std::uint16_t coordinateSystem = 0;  // 0 ENU, 1 XYZ, 2 BEAM
    std::uint16_t intervalSeconds = 1;   // measurement interval
    std::vector<Damage> damage;
    std::uint64_t seed = 1;
    // Time of the first record; 2024-03-01 12:00:00 when not given.
    std::optional<CSystemTime> start;
    // The instrument whose configuration heads the file.
    InstrumentOptions instrument;
};

using ByteSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

// The configuration set of the file's head for `options`: the instrument's records with the
// user record set for the interval, coordinate system, diagnostics and header kind.
CTsConf DataFileConfig(const DataFileOptions& options);

// Writes the data records (no head) for `conf`, in order, to `sink`.
void GenerateRecords(const CTsConf& conf, const DataFileOptions& options, const ByteSink& sink);
// Head and records.
void GenerateDataFile(const DataFileOptions& options, const ByteSink& sink);
std::vector<std::uint8_t> BuildDataFile(const DataFileOptions& options);
// False with a reason when the file cannot be written.
bool WriteDataFile(const std::string& path, const DataFileOptions& options, std::string* error);

}  // namespace hydrel::sim
