/*
 * Declares the online command's options on a CLI11 app and, after parsing, turns the raw values
 * kept in OnlineOptions::Given into the checked fields of OnlineOptions. DeclareOnlineOptions must
 * run first, and its parser must still live when CompleteOnlineOptions runs, because bare --ascii
 * and --comm-log are detected through the stored CLI::Option pointers. CompleteOnlineOptions
 * settles the recording base name first, then the split settings that depend on it, then the
 * recorder, name and comment rules. It stops at the first broken rule and returns it as a usage
 * text.
 */
#include "cli/online_options.h"

#include <charconv>
#include <limits>

#include "app/recording_rules.h"
#include "cli/command.h"
#include "cli/command_line.h"

namespace hydrel::cli {
namespace {

// The longest deployment name and comment the instrument keeps.
constexpr std::size_t kMostNameLength = 6;
constexpr std::size_t kMostCommentLength = 80;
// The largest split limit: a year in seconds is far below it, and so are the samples of one.
constexpr int kMostSplitLength = 100'000'000;

struct SplitUnit {
    std::string_view name;
    int unit;
};
constexpr SplitUnit kSplitUnits[] = {{"samples", app::kSplitSamples},
                                     {"s", app::kSplitSeconds},
                                     {"min", app::kSplitMinutes},
                                     {"h", app::kSplitHours}};

// Joins words with single blanks, so {"100", "samples"} becomes "100 samples", the form ParseSplit
// reads; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The recording's base name from --record, --binary and the older --ascii BASE.
std::string TakeRecordBase(OnlineOptions& options, const std::string& asciiBase) {
    OnlineOptions::Given& given = options.given;
    // The two options may both be given only when they agree; then either one is the binary base.
    if (!given.record.empty() && !given.binary.empty() && given.record != given.binary)
        return "--record and --binary name the same recording: give one of them";
    const std::string binaryBase = given.record.empty() ? given.binary : given.record;
    // The older --ascii BASE must match any binary base, so one recording never gets two names.
    if (!binaryBase.empty() && !asciiBase.empty() && binaryBase != asciiBase)
        return "--binary and --ascii share one base name";
    // With no --record or --binary, the ascii base alone names the recording, and binary stays
    // false.
    options.recordBase = binaryBase.empty() ? asciiBase : binaryBase;
    options.binary = !binaryBase.empty();
    // count() is above zero for the bare flag and for the form with a base, so either form asks
    // for the ascii format.
    options.ascii = given.asciiOption && given.asciiOption->count() > 0;
    if (options.ascii && options.recordBase.empty())
        return "--ascii needs a base name: --record BASE --ascii";
    if (!options.recordBase.empty() && !app::RecordingBase(options.recordBase))
        return "--record " + options.recordBase + ": names no file in a folder";
    return {};
}

std::string CompleteSplit(OnlineOptions& options) {
    OnlineOptions::Given& given = options.given;
    const bool recording = !options.recordBase.empty();
    // Every naming, splitting and appending option needs a recording base, so these are refused
    // before their own values are checked.
    if (!recording &&
        (options.autoName || options.append || !given.split.empty() || !given.onLimit.empty()))
        return "--auto-name, --split, --on-limit and --append need --record BASE";
    if (!given.onLimit.empty() && given.split.empty()) return "--on-limit needs --split";
    // Only new and stop are accepted; empty means --on-limit was not given, and stopAtLimit stays
    // false, so new files are started at the limit.
    if (given.onLimit != "" && given.onLimit != "new" && given.onLimit != "stop")
        return "--on-limit " + given.onLimit + ": new or stop";
    options.stopAtLimit = given.onLimit == "stop";
    if (given.split.empty()) return {};
    // given.split holds one or two words, so "--split 100 samples" and "--split 100samples" both
    // reach ParseSplit as one text.
    options.split = ParseSplit(Joined(given.split));
    if (!options.split)
        return "--split " + Joined(given.split) +
               ": a number from 1 and a unit: samples, s, min or h (--split 100 samples)";
    if (options.append)
        return "--split and --append exclude each other: a split recording starts new files";
    // Each new file at a limit needs a name of its own.
    if (!options.stopAtLimit) options.autoName = true;
    return {};
}

}  // namespace

// Reads a leading decimal count with std::from_chars, drops at most one blank and needs the rest
// to equal a unit name exactly. Example: "15 min" gives length 15 and app::kSplitMinutes; "15
// min", "0 s" and "15 minutes" give none.
std::optional<SplitOption> ParseSplit(const std::string& text) {
    int length = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    // from_chars fails when there are no digits or the number overflows int; the range check also
    // refuses a negative or zero count.
    if (ec != std::errc() || length < 1 || length > kMostSplitLength) return std::nullopt;
    // The unit is everything after the last digit read.
    std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    for (const SplitUnit& known : kSplitUnits)
        if (unit == known.name) return SplitOption{length, known.unit};
    return std::nullopt;
}

void DeclareOnlineOptions(CLI::App& app, OnlineOptions& options) {
    OnlineOptions::Given& given = options.given;
    // --seconds is checked at parse time as a whole number from 1 to the largest int; when it is
    // left out, seconds keeps 0.
    app.add_option("--seconds", options.seconds)
        ->check(ValueCheck([](const std::string& text) -> std::string {
            long value = 0;
            return ParseWhole(text, 1, std::numeric_limits<int>::max(), value)
                       ? ""
                       : "needs a positive number";
        }));
    app.add_option("--plan", options.plan);
    app.add_flag("--with-recorder", options.withRecorder);
    app.add_option("--name", options.name);
    app.add_option("--comment", options.comment);
    app.add_flag("--listen", options.listen);
    app.add_option("--record", given.record);
    app.add_option("--binary", given.binary);
    // expected(0, 1) lets --ascii come bare or with one base name; the stored option pointer tells
    // the bare form apart from absence.
    given.asciiOption = app.add_option("--ascii", given.ascii)->expected(0, 1);
    app.add_flag("--auto-name", options.autoName);
    app.add_option("--split", given.split)->expected(1, 2);
    app.add_option("--on-limit", given.onLimit);
    app.add_flag("--append", options.append);
    app.add_flag("--file-mark", options.fileMark);
    // Like --ascii, --comm-log may come bare, leaving commLogPath empty, or with a path.
    given.commLogOption = app.add_option("--comm-log", given.commLog)->expected(0, 1);
}

// Returns the first error found and leaves options partly filled in that case; an empty string
// means every rule holds.
std::string CompleteOnlineOptions(OnlineOptions& options) {
    OnlineOptions::Given& given = options.given;
    // Only the first word of --ascii is a base name; the vector is empty for the bare flag.
    const std::string asciiBase = given.ascii.empty() ? std::string() : given.ascii.front();
    if (std::string error = TakeRecordBase(options, asciiBase); !error.empty()) return error;
    if (std::string error = CompleteSplit(options); !error.empty()) return error;
    if (options.withRecorder && options.listen)
        return "--with-recorder starts the instrument; --listen leaves it as it is";
    if (options.withRecorder && options.name.empty()) return "--with-recorder needs --name NAME";
    if (!options.withRecorder && (!options.name.empty() || !options.comment.empty()))
        return "--name and --comment go with --with-recorder";
    // The lengths are checked after the combination rules, so a name given without --with-recorder
    // reports the combination error first.
    if (options.name.size() > kMostNameLength) return "--name: at most 6 characters";
    if (options.comment.size() > kMostCommentLength) return "--comment: at most 80 characters";
    options.commLog = given.commLogOption && given.commLogOption->count() > 0;
    if (!given.commLog.empty()) options.commLogPath = given.commLog.front();
    return {};
}

}  // namespace hydrel::cli
