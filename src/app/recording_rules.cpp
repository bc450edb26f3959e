/*
 * Instrument-free helpers for disk recording. SplitLimit turns the dialog's length and unit into
 * one count. TimeLimitReached compares the elapsed seconds with that count, depending on the
 * instrument type. RecordingBase and RecordingStem derive file names; the stem is found by probing
 * candidates through the caller's taken callback.
 */
#include "app/recording_rules.h"

#include "app/user_data_folder.h"

namespace hydrel::app {
namespace {

constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr const char* kAutoNameFormat = "%Y%m%d%H%M%S";
// More starts than this in one second do not happen; the search ends anyway.
constexpr int kMostSuffixes = 1000;

}  // namespace

std::int64_t SplitLimit(int maxLength, int unit) {
    // A length below 1 becomes 1, so the limit is never zero or negative. Example: 5 with
    // kSplitMinutes gives 300 s; kSplitSamples, kSplitSeconds and any other unit keep 5.
    const std::int64_t length = maxLength < 1 ? 1 : maxLength;
    if (unit == kSplitHours) return length * kSecondsPerHour;
    if (unit == kSplitMinutes) return length * kSecondsPerMinute;
    return length;
}

bool TimeLimitReached(std::int64_t elapsedSeconds, std::int64_t limitSeconds,
                      int measurementIntervalSeconds, InstrumentType type) {
    const bool velocimeter = type == InstrumentType::Swivo || type == InstrumentType::Microla;
    // Example: a limit of 3600 s with a 60 s interval closes a current meter's file at 3540 s
    // elapsed, and a Swivo's or Microla's at 3600 s.
    const std::int64_t limit =
        velocimeter ? limitSeconds : limitSeconds - measurementIntervalSeconds;
    return elapsedSeconds >= limit;
}

std::optional<std::filesystem::path> RecordingBase(const std::string& diskFile) {
    std::filesystem::path base = diskFile;
    // Only a lower-case ".hyq" is removed; "run.HYQ" keeps its extension.
    if (base.extension() == ".hyq") base.replace_extension();
    // Only the last component is checked; the folder part of diskFile is kept as given.
    if (!IsPlainFileName(base.filename().string())) return std::nullopt;
    return base;
}

std::string RecordingStem(const std::filesystem::path& base, bool autoName, const CSystemTime& now,
                          const std::function<bool(const std::string&)>& taken) {
    std::string stem = base.string();
    if (!autoName) return stem;
    // The time digits follow the base directly, with no separator.
    stem += now.Format(kAutoNameFormat);
    if (!taken(stem)) return stem;
    // Suffixes 1 to 999 are probed in order. After that the stem with "_1000" is returned without
    // asking taken.
    for (int suffix = 1; suffix < kMostSuffixes; ++suffix) {
        const std::string next = stem + "_" + std::to_string(suffix);
        if (!taken(next)) return next;
    }
    return stem + "_" + std::to_string(kMostSuffixes);
}

}  // namespace hydrel::app
