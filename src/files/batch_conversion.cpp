/*
 * Converts a list of input files on worker threads after making sure no two inputs would write
 * outputs of the same name. ValidateBatch checks the naming, the span and the folder, and its
 * overload adds the clash test. ConvertBatch runs the clash test again, then shares an atomic
 * input counter among the pool threads and the calling thread. Each worker runs ConvertOne, which
 * opens a CTsFile and calls Convert. Results are stored under one mutex and reported in input
 * order, and every input's identity goes into the shared request so no output replaces an input.
 */
#include "files/batch_conversion.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "files/conversion.h"
#include "files/conversion_outputs.h"
#include "files/ts_file.h"
#include "platform/file_identity.h"

namespace hydrel {
namespace {

constexpr const char* kInvalidSpan =
    "Invalid time span.\rPlease ensure 'To time' is greater than 'From time'.";
// Starts with "\r" because it is appended after a path or names.
constexpr const char* kNoFolder = "\rThe output folder does not exist.";
constexpr const char* kClash = "\rThe outputs of these two files would have the same names.";
// More workers than this gain nothing on the machines the program runs on.
constexpr int kMaxJobs = 64;

// The output base of every input: its folder (as the system knows it) and its file name.
struct OutputBase {
    // Empty when the folder could not be identified; such a base then never matches another.
    // Folders are compared by identity, not by the text of their paths.
    std::optional<platform::FileIdentity> folder;
    std::string name;
};

OutputBase BaseOf(const std::string& input, const OutputNaming& naming) {
    // The base is the header path with its output extension removed, so it is the stem that every
    // output of the input shares.
    const std::filesystem::path base = StripOutputExtension(HeaderPathFor(input, naming));
    // A bare file name has no parent, so "." makes IdentityOf look at the current folder.
    const std::filesystem::path folder = base.has_parent_path() ? base.parent_path() : ".";
    return {platform::IdentityOf(folder), base.filename().string()};
}

bool SameFolder(const OutputBase& a, const OutputBase& b) {
    return a.folder && b.folder && *a.folder == *b.folder;
}

// The first two inputs whose outputs would meet; false when there are none.
bool FindClash(const std::vector<std::string>& inputs, const BatchOptions& options,
               std::size_t& first, std::size_t& second) {
    std::vector<OutputBase> bases;
    for (const std::string& input : inputs) bases.push_back(BaseOf(input, options.naming));
    // Every pair is checked in order, and the function stops at the first match; first and second
    // are left pointing at that pair.
    for (first = 0; first < bases.size(); ++first) {
        for (second = first + 1; second < bases.size(); ++second) {
            if (SameFolder(bases[first], bases[second]) &&
                OutputNamesMeet(bases[first].name, bases[second].name, options.request.burstFiles))
                return true;
        }
    }
    return false;
}

bool OutputsClash(const std::vector<std::string>& inputs, const BatchOptions& options,
                  std::string* message) {
    std::size_t first = 0;
    std::size_t second = 0;
    if (!FindClash(inputs, options, first, second)) return false;
    // The message names both inputs, each on its own line.
    if (message != nullptr) *message = inputs[first] + "\r" + inputs[second] + kClash;
    return true;
}

std::vector<platform::FileIdentity> InputIdentities(const std::vector<std::string>& inputs) {
    std::vector<platform::FileIdentity> identities;
    for (const std::string& input : inputs) {
        // Inputs that cannot be identified are left out of the list.
        if (const auto identity = platform::IdentityOf(input)) identities.push_back(*identity);
    }
    return identities;
}

}  // namespace

bool ValidateBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
                   std::string* message) {
    // The option checks run first and the clash test only if they pass; a failure from either sets
    // message.
    return ValidateBatch(options, message) && !OutputsClash(inputs, options, message);
}

bool ValidateBatch(const BatchOptions& options, std::string* message) {
    if (!IsSafeNamePart(options.naming.prefix, message) ||
        !IsSafeNamePart(options.naming.postfix, message)) {
        return false;
    }
    const ConversionRequest& r = options.request;
    // The span is refused only when both ends are valid, the end date is positive and the start is
    // later than the end; an end date of 0 never fails.
    if (r.spanStart.valid && r.spanEnd.valid && r.spanEnd.date > 0.0 &&
        r.spanStart.date > r.spanEnd.date) {
        if (message != nullptr) *message = kInvalidSpan;
        return false;
    }
    // An empty folder means outputs go beside each input, so there is nothing to check.
    if (!options.naming.folder.empty() && !std::filesystem::is_directory(options.naming.folder)) {
        if (message != nullptr) *message = options.naming.folder + kNoFolder;
        return false;
    }
    return true;
}

BatchResult ConvertOne(const std::string& input, const BatchOptions& options) {
    BatchResult result;
    result.input = input;
    // The header path is filled in even for a cancelled or failed file, so the report can name its
    // outputs.
    result.headerPath = HeaderPathFor(input, options.naming);
    // The stop is checked before the file is opened.
    if (options.request.stop.stop_requested()) {
        // A stopped batch does not begin the files it had not reached.
        result.message = input + kConversionCancelled;
        result.cancelled = true;
        return result;
    }
    CTsFile file;
    file.CustomGeometry = options.customGeometry;
    file.PresetBeams = options.beams;
    file.PresetCells = options.cells;
    file.OfferTruncation = false;
    if (!file.Open(input, options.request.verifyChecksums, false)) {
        result.message = file.LastMessage();
        return result;
    }
    result.warnings = file.Warnings();
    ConversionRequest request = options.request;
    request.outputBase = result.headerPath;
    // Example: 1 turns interpolation on, 0 turns it off, and -1 turns it on only for Cirrova and
    // Wavo files.
    request.profileInterpolation =
        options.profileInterpolation >= 0
            ? options.profileInterpolation == 1
            : file.Type() == InstrumentType::Cirrova || file.Type() == InstrumentType::Wavo;
    result.ok = Convert(file, request, result.counters, result.message);
    // A file counts as cancelled only when it failed while a stop was requested.
    result.cancelled = !result.ok && request.stop.stop_requested();
    result.truncateAt = file.TruncateAt();
    return result;
}

std::vector<BatchResult> ConvertBatch(const std::vector<std::string>& inputs,
                                      const BatchOptions& options, const BatchReport& report) {
    std::vector<BatchResult> results(inputs.size());
    std::string clash;
    // The clash test runs here even if ValidateBatch was never called, and every input then gets
    // the same message.
    if (OutputsClash(inputs, options, &clash)) {
        // Outputs of two inputs would mix under one name: nothing is converted.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            results[i].input = inputs[i];
            results[i].message = clash;
            if (report) report(results[i]);
        }
        return results;
    }
    BatchOptions shared = options;
    // Every file's run receives all the batch's inputs, so no output of any file may replace any
    // input.
    shared.request.inputs = InputIdentities(inputs);
    std::vector<char> done(inputs.size(), 0);
    std::mutex lock;
    std::size_t reported = 0;
    std::atomic<std::size_t> next{0};
    // Each worker takes the next input; results are reported in input order by whichever
    // worker completes the one that was holding the order up.
    auto worker = [&] {
        // Each post-increment of the atomic counter hands out one index to exactly one worker; a
        // worker stops once the index reaches the input count.
        for (std::size_t i = next++; i < inputs.size(); i = next++) {
            BatchResult result = ConvertOne(inputs[i], shared);
            // The lock covers storing and reporting, so report runs on one thread at a time, and a
            // slow report delays other workers from storing.
            std::lock_guard<std::mutex> guard(lock);
            results[i] = std::move(result);
            done[i] = 1;
            // Example: if input 1 finishes before input 0, done[1] is set but nothing is reported;
            // when input 0 finishes, its worker reports 0 and then 1.
            while (reported < inputs.size() && done[reported]) {
                if (report) report(results[reported]);
                ++reported;
            }
        }
    };
    // jobs is clamped to 1 through 64, so 0 or a negative value gives one worker.
    const int jobs = std::clamp(options.jobs, 1, kMaxJobs);
    const std::size_t threads =
        std::min<std::size_t>(static_cast<std::size_t>(jobs), inputs.size());
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    // The calling thread is one of the workers, so the pool holds threads - 1 extra threads.
    worker();
    // All threads are joined before return, so every result has been written.
    for (std::thread& thread : pool) thread.join();
    return results;
}

}  // namespace hydrel
