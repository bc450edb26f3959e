#include "files/batch_conversion.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "files/conversion.h"
#include "files/ts_file.h"

namespace hydrel {
namespace {

constexpr const char* kInvalidSpan =
    "Invalid time span.\rPlease ensure 'To time' is greater than 'From time'.";
constexpr const char* kNoFolder = "\rThe output folder does not exist.";
// More workers than this gain nothing on the machines the program runs on.
constexpr int kMaxJobs = 64;

}  // namespace

bool ValidateBatch(const BatchOptions& options, std::string* message) {
    if (!IsSafeNamePart(options.naming.prefix, message) ||
        !IsSafeNamePart(options.naming.postfix, message)) {
        return false;
    }
    const ConversionRequest& r = options.request;
    if (r.spanStart.valid && r.spanEnd.valid && r.spanEnd.date > 0.0 &&
        r.spanStart.date > r.spanEnd.date) {
        if (message != nullptr) *message = kInvalidSpan;
        return false;
    }
    if (!options.naming.folder.empty() && !std::filesystem::is_directory(options.naming.folder)) {
        if (message != nullptr) *message = options.naming.folder + kNoFolder;
        return false;
    }
    return true;
}

BatchResult ConvertOne(const std::string& input, const BatchOptions& options) {
    BatchResult result;
    result.input = input;
    result.headerPath = HeaderPathFor(input, options.naming);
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
    request.profileInterpolation =
        options.profileInterpolation >= 0
            ? options.profileInterpolation == 1
            : file.Type() == InstrumentType::Cirrova || file.Type() == InstrumentType::Wavo;
    result.ok = Convert(file, request, result.counters, result.message);
    result.truncateAt = file.TruncateAt();
    return result;
}

std::vector<BatchResult> ConvertBatch(const std::vector<std::string>& inputs,
                                      const BatchOptions& options, const BatchReport& report) {
    std::vector<BatchResult> results(inputs.size());
    std::vector<char> done(inputs.size(), 0);
    std::mutex lock;
    std::size_t reported = 0;
    std::atomic<std::size_t> next{0};
    // Each worker takes the next input; results are reported in input order by whichever
    // worker completes the one that was holding the order up.
    auto worker = [&] {
        for (std::size_t i = next++; i < inputs.size(); i = next++) {
            BatchResult result = ConvertOne(inputs[i], options);
            std::lock_guard<std::mutex> guard(lock);
            results[i] = std::move(result);
            done[i] = 1;
            while (reported < inputs.size() && done[reported]) {
                if (report) report(results[reported]);
                ++reported;
            }
        }
    };
    int jobs = std::clamp(options.jobs, 1, kMaxJobs);
    // Two inputs with the same output names must not write them at once: they run in turn,
    // the later one replacing the earlier outputs.
    std::vector<std::string> names;
    for (const std::string& input : inputs) names.push_back(HeaderPathFor(input, options.naming));
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end()) jobs = 1;
    const std::size_t threads =
        std::min<std::size_t>(static_cast<std::size_t>(jobs), inputs.size());
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool) thread.join();
    return results;
}

}  // namespace hydrel
