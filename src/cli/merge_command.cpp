/*
 * Implements "merge": puts numbered parts in number order, refuses an OUT that is one of the
 * inputs, then either expands a single .nrc card configuration into its data files or joins the
 * inputs byte for byte. On success only OUT's path goes to stdout; errors go to stderr through
 * FileTextLines.
 */
#include <filesystem>
#include <ostream>
#include <vector>

#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "files/batch_conversion_merge.h"
#include "files/ts_file_copy.h"

namespace hydrel::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCardConfigExtension = ".nrc";

// equivalent is asked only when both paths exist; any filesystem error makes the answer false. An
// OUT that does not exist yet is caught by the string comparison at the call.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error);
}

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli merge OUT FILE...\n\n"
           "Joins files byte for byte into OUT. Given one SD memory card configuration\n"
           "file c_NNNNNN.nrc, its data files d_NNNNNN.nrd are found by their numbers\n"
           "(consecutive, up to the next configuration file) and OUT receives the\n"
           "configuration file followed by them: a data file ready for 'convert' (name\n"
           "it .prf). Otherwise the FILEs are joined in the order given, except that the\n"
           "numbered parts of one download (NAME_1.EXT, NAME_2.EXT, ...) are joined by\n"
           "their numbers, with a note when that differs from the order given. OUT is\n"
           "written only when every file was read; it may not be one of the FILEs.\n\n"
           "Exit status: 0 written, 1 failure, 2 wrong usage.\n";
}

}  // namespace

int MergeCommand(std::span<const std::string> args, Streams& io) {
    std::vector<std::string> files;
    CommandLine line("merge", PrintHelp);
    line.App().add_option("FILE", files);
    if (const auto ended = line.Parse(args, io)) return *ended;
    // files[0] is OUT, so fewer than two entries means no file to join.
    if (files.size() < 2) return line.UsageError("give OUT and at least one FILE", io);
    const std::string& out = files[0];
    std::vector<std::string> inputs(files.begin() + 1, files.end());
    // True only when the order was changed; the note then names the first and last part after
    // sorting.
    if (SortNumberedParts(inputs)) {
        io.err << "hydrel-cli merge: the numbered parts were not given in order; joined by "
                  "their numbers, "
               << fs::path(inputs.front()).filename().string() << " to "
               << fs::path(inputs.back()).filename().string() << '\n';
    }
    for (const std::string& input : inputs) {
        if (SameFile(out, input) || out == input) {
            return line.UsageError("OUT may not be one of the files to join", io);
        }
    }
    std::string error;
    const std::string& first = inputs[0];
    // A card merge needs exactly one input ending in ".nrc", compared case-sensitively:
    // "c_000012.nrc" merges as a card; "c_000012.NRC", or two files, are joined plainly. The size
    // check keeps the subtraction from wrapping on names shorter than the extension.
    const bool card = inputs.size() == 1 && first.size() >= kCardConfigExtension.size() &&
                      first.compare(first.size() - kCardConfigExtension.size(),
                                    kCardConfigExtension.size(), kCardConfigExtension) == 0;
    if (card) {
        // An empty result means failure, with the reason in `error`.
        if (MergeCardFilesTo(first, out, &error).empty()) {
            io.err << FileTextLines(error) << '\n';
            return kExitFailure;
        }
    } else if (std::string reason; !JoinFiles(out, inputs, &reason)) {
        // The reason names the file at fault: the output when it could not be written (a full
        // disk), else the input that could not be read.
        const bool writing = reason.rfind(out, 0) == 0;
        io.err << FileTextLines(writing ? out + "\rUnable to write file.\r" + reason
                                        : "hydrel-cli merge: " + reason)
               << '\n';
        return kExitFailure;
    }
    io.out << out << '\n';
    return kExitOk;
}

}  // namespace hydrel::cli
