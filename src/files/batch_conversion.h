#pragma once
// A batch conversion: every input file converted on its own into the chosen folder, several at
// once on worker threads, the results reported in input order with the times and checksum
// error counts of the converted-files list.

#include <functional>
#include <string>
#include <vector>

#include "files/batch_conversion_naming.h"
#include "files/conversion_request.h"
#include "files/conversion_result.h"

namespace hydrel {

struct BatchOptions {
    OutputNaming naming;
    // The request for every file; its output base is set per file.
    ConversionRequest request;
    int jobs = 1;  // worker threads
    // Profile interpolation: 1 on, 0 off, -1 as the options dialog presets it for the file's
    // type (on for the Cirrova and the Wavo).
    int profileInterpolation = -1;
    // Service switches of the reader.
    bool customGeometry = false;
    int beams = 3;
    int cells = 1;
};

struct BatchResult {
    std::string input;
    std::string headerPath;  // the output base + ".hdr"
    bool ok = false;
    bool cancelled = false;  // the batch was told to stop before this file was complete
    std::string message;     // the failure, naming the file
    ConversionCounters counters;
    std::uint64_t truncateAt = 0;  // a time discrepancy was found at this position
    // What the reader had to make up or could not match in the file (CTsFile::Warnings).
    std::vector<std::string> warnings;
};

// Called once per input, in input order, as soon as its result and all before it are known.
using BatchReport = std::function<void(const BatchResult&)>;

// Checks the naming and the span before anything is converted. False with `message`.
bool ValidateBatch(const BatchOptions& options, std::string* message);
// The same, and that no two of `inputs` would write outputs of the same name (the same base in
// one folder, or bases whose output names meet): such a run is refused before anything is
// written. False with `message` naming both inputs.
bool ValidateBatch(const std::vector<std::string>& inputs, const BatchOptions& options,
                   std::string* message);

// Converts every input; returns the results in input order. Inputs whose outputs would clash
// are not converted (each result says why); no output replaces any input of the batch.
std::vector<BatchResult> ConvertBatch(const std::vector<std::string>& inputs,
                                      const BatchOptions& options, const BatchReport& report = {});

// Converts one input as the batch does.
BatchResult ConvertOne(const std::string& input, const BatchOptions& options);

}  // namespace hydrel
