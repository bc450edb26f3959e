#pragma once
// The options of hydrel-cli online: how the collection starts, what is recorded to disk and
// how the files are split, checked together before any port is opened.

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace hydrel::cli {

// "--split N UNIT": the limit and its unit as the disk-recording settings count them.
struct SplitOption {
    int length = 0;
    int unit = 0;  // app::kSplitSamples, kSplitHours, kSplitMinutes, kSplitSeconds
};

// "N samples", "N s", "N min", "N h" (also without the blank); none when it is not one.
std::optional<SplitOption> ParseSplit(const std::string& text);

struct OnlineOptions {
    long seconds = 0;  // 0: until Ctrl+C
    std::string plan;  // a ".dep" file; empty: the instrument's own configuration
    bool withRecorder = false;
    std::string name;
    std::string comment;
    bool listen = false;
    // The recording: its base name and formats.
    std::string recordBase;
    bool binary = false;
    bool ascii = false;
    bool autoName = false;
    std::optional<SplitOption> split;
    bool stopAtLimit = false;
    bool append = false;
    bool fileMark = false;
    bool commLog = false;
    std::string commLogPath;  // empty: the user's data folder

    // As given on the command line, before CompleteOnlineOptions.
    struct Given {
        std::string record;
        std::string binary;
        std::vector<std::string> ascii;  // the flag alone, or the older form with a base name
        std::vector<std::string> split;
        std::string onLimit;
        std::vector<std::string> commLog;
        // Whether the two options that may come without a value were given (read while the
        // parser lives).
        const CLI::Option* asciiOption = nullptr;
        const CLI::Option* commLogOption = nullptr;
    } given;
};

void DeclareOnlineOptions(CLI::App& app, OnlineOptions& options);
// Turns what was given into the options; returns "" or the usage error.
std::string CompleteOnlineOptions(OnlineOptions& options);

}  // namespace hydrel::cli
