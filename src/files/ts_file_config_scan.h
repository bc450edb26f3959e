#pragma once
// Recovery of the instrument configuration from the head of a data file. A recorder file
// starts with the hardware (48 bytes), head (224) and user (512) configuration records; a raw
// recorder dump or a damaged file may hold them elsewhere, or not at all.

#include <cstddef>
#include <cstdint>

#include "config/ts_conf.h"

namespace hydrel {

// Where each configuration record sits in a well-formed file.
inline constexpr std::size_t kHardwareConfigOffset = 0;
inline constexpr std::size_t kHeadConfigOffset = 48;
inline constexpr std::size_t kUserConfigOffset = 272;
// The configuration is looked for in this many bytes from the start of the file.
inline constexpr std::size_t kConfigScanBytes = 51200;

struct ConfigScan {
    bool hardware = false;
    bool head = false;
    bool user = false;
    bool misplaced = false;  // a record found away from its place in a well-formed file
    bool AllFound() const { return hardware && head && user; }
};

// Scans `size` bytes at `data` at every byte position for the three configuration records
// and loads each one found first into `conf` (checksums tested when `verify`). A record is
// only taken when it lies wholly inside the bytes given. The combined record 0xB0 is not
// recognised: its content is unknown.
ConfigScan ScanConfiguration(const std::uint8_t* data, std::size_t size, bool verify,
                             CTsConf& conf);

}  // namespace hydrel
