/*
 * Implements the repair and truncate commands, each of which takes its one file path from
 * ReadOneFile; that function returns an exit code when parsing has already settled the outcome.
 * Repair first opens the file without a prompt and refuses content that holds no instrument data.
 * It then reopens the file with an AcceptingPrompt, so that any question the reader asks is
 * answered yes, and whether a question was asked decides the message. Truncate reads records in
 * order, checking the time of each, until the file reports a truncation point, and then asks it to
 * write the truncated copy.
 */
#include <optional>
#include <ostream>

#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "files/ts_file.h"

namespace hydrel::cli {
namespace {

// Answers the reader's question about the repaired copy with yes and keeps its texts.
class AcceptingPrompt : public TsFilePrompt {
public:
    // Shown text is kept, but RepairCommand looks only at the confirmation text.
    void Show(const std::string& text) override { shown = text; }
    // Keeping the question is what tells RepairCommand that a repair happened: an empty asked
    // means Confirm was never called during the open.
    bool Confirm(const std::string& text) override {
        asked = text;
        return true;
    }
    std::string shown;
    std::string asked;
};

void PrintRepairHelp(std::ostream& out) {
    out << "Usage: hydrel-cli repair FILE\n\n"
           "Writes NAME_rep.EXT beside FILE: a complete configuration (the records found\n"
           "in FILE, defaults for the missing ones) followed by every byte of FILE. FILE\n"
           "itself is not changed; an existing NAME_rep.EXT is replaced. A file whose\n"
           "configuration is complete and in place needs no repair.\n\n"
           "Exit status: 0 repaired or nothing to repair, 1 failure, 2 wrong usage.\n";
}

void PrintTruncateHelp(std::ostream& out) {
    out << "Usage: hydrel-cli truncate FILE\n\n"
           "Reads FILE as a conversion does and, when a record's clock goes back (or\n"
           "repeats within half a second), writes NAME_trunc.EXT beside it: a copy of\n"
           "FILE that ends inside that first discrepant record. FILE is not changed; an\n"
           "existing NAME_trunc.EXT is replaced.\n\n"
           "Exit status: 0 copy written, 1 no discrepancy found or failure, 2 wrong usage.\n";
}

// Reads the command line of a command that takes one data file. Returns the exit code when
// the command ends here (help, usage error), else none.
std::optional<int> ReadOneFile(std::string_view name, CommandLine::HelpPrinter help,
                               std::span<const std::string> args, std::string& path, Streams& io) {
    // Positional words are gathered into a vector so that zero or several files reach the size
    // check below as a usage error.
    std::vector<std::string> files;
    CommandLine line(name, help);
    line.App().add_option("FILE", files);
    // Help requests and parse errors end the command here, with the exit code the parser chose.
    if (const auto ended = line.Parse(args, io)) return ended;
    if (files.size() != 1) return line.UsageError("give one data file", io);
    path = files.front();
    return std::nullopt;
}

}  // namespace

int RepairCommand(std::span<const std::string> args, Streams& io) {
    std::string path;
    if (const auto ended = ReadOneFile("repair", PrintRepairHelp, args, path, io)) return *ended;
    {
        // A copy of bytes that hold nothing of an instrument would convert no better.
        CTsFile plain;
        // The check applies only when this plain open succeeds, so a file that cannot be opened
        // falls through to the second open, which reports the error.
        if (plain.Open(path, true, false) && HoldsNothing(plain, CountRecords(plain))) {
            io.err << path << kNotADataFile << "; nothing to repair\n";
            return kExitFailure;
        }
    }
    AcceptingPrompt prompt;
    // The prompt is declared before the file, so it outlives the file that holds its address.
    CTsFile file(false, &prompt);
    if (!file.Open(path, true, true)) {
        io.err << FileTextLines(file.LastMessage()) << '\n';
        return kExitFailure;
    }
    // No confirmation was asked for, so the reader found nothing to fix and the command still
    // succeeds.
    if (prompt.asked.empty()) {
        io.out << path << ": the configuration is complete; nothing to repair\n";
        return kExitOk;
    }
    // After a repaired open, the path that the file reports is printed on standard output.
    io.out << file.Path() << '\n';
    return kExitOk;
}

int TruncateCommand(std::span<const std::string> args, Streams& io) {
    std::string path;
    if (const auto ended = ReadOneFile("truncate", PrintTruncateHelp, args, path, io))
        return *ended;
    CTsFile file;
    if (!file.Open(path, true, false)) {
        io.err << FileTextLines(file.LastMessage()) << '\n';
        return kExitFailure;
    }
    // The loop below ends at the last record, or as soon as CheckRecordTime has left a nonzero
    // truncation point.
    file.BeginReading({}, {});
    FileRecord record;
    while (file.NextRecord(record) && file.TruncateAt() == 0) file.CheckRecordTime(record);
    std::string copy;
    // A missing discrepancy and a failed write both end with exit status 1, as the help text
    // states; the message comes from the file.
    if (!file.Truncate(copy)) {
        io.err << FileTextLines(file.LastMessage()) << '\n';
        return kExitFailure;
    }
    io.out << copy << '\n';
    return kExitOk;
}

}  // namespace hydrel::cli
