#pragma once

// The netCDF C library (and the HDF5 library under it) keeps process-wide state and is not
// safe to call from two threads at once: parallel conversions, the desktop program's
// conversion worker and its quick-look reader all share this one lock. It is held around
// each group of library calls (define, one block of records, close; open, read, close), not
// around whole conversions, so the text outputs of parallel jobs still run side by side.

#include <mutex>

namespace hydrel {

inline std::mutex& NetCdfLibraryLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace hydrel
