#pragma once
// The rules of disk recording that need no instrument: the split limit in its unit, when a file
// has reached it, and the names of the files of one recording.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/instrument_type.h"
#include "data/system_time.h"

namespace hydrel::app {

// Units of `MaxSizeUnit`.
inline constexpr int kSplitSamples = 0;
inline constexpr int kSplitHours = 1;
inline constexpr int kSplitMinutes = 2;
inline constexpr int kSplitSeconds = 3;

// Below this many bytes free in the recording's folder the recording stops.
inline constexpr std::uint64_t kLeastFreeBytes = 0x500000;
// Told when a recording with "Stop recording" at its limit has reached it.
inline constexpr std::string_view kTextRecordingLimitReached =
    "Recording stopped: the maximum file size was reached.";

// Seconds between two looks at the free space.
inline constexpr std::int64_t kFreeSpaceCheckSeconds = 300;

// The limit in records (samples) or seconds.
std::int64_t SplitLimit(int maxLength, int unit);

// Whether a file started `elapsedSeconds` ago has reached a time limit of `limitSeconds`. The
// current meters close it one measurement interval early, so that the record that would cross
// the limit begins the next file; the velocimeters stream without intervals.
bool TimeLimitReached(std::int64_t elapsedSeconds, std::int64_t limitSeconds,
                      int measurementIntervalSeconds, InstrumentType type);

// The base name and folder of a recording: `diskFile` without a ".hyq" it may carry. None when
// it names no file in a folder (empty, a folder, "." or "..").
std::optional<std::filesystem::path> RecordingBase(const std::string& diskFile);

// The stem the files of a recording get: the base, with `autoName` the time "%Y%m%d%H%M%S",
// and when a file of that stem exists already (two starts in the same second), "_1", "_2", ...
// `taken` says whether a stem's files exist.
std::string RecordingStem(const std::filesystem::path& base, bool autoName, const CSystemTime& now,
                          const std::function<bool(const std::string&)>& taken);

}  // namespace hydrel::app
