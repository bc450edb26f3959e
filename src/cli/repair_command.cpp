#include <ostream>

#include "cli/convert_command.h"
#include "files/ts_file.h"

namespace hydrel::cli {
namespace {

// Answers the reader's question about the repaired copy with yes and keeps its texts.
class AcceptingPrompt : public TsFilePrompt {
public:
    void Show(const std::string& text) override { shown = text; }
    bool Confirm(const std::string& text) override {
        asked = text;
        return true;
    }
    std::string shown;
    std::string asked;
};

bool WantsHelp(std::span<const std::string> args) {
    return !args.empty() && (args[0] == "--help" || args[0] == "-h");
}

}  // namespace

int RepairCommand(std::span<const std::string> args, Streams& io) {
    if (WantsHelp(args)) {
        io.out << "Usage: hydrel-cli repair FILE\n\n"
                  "Writes NAME_rep.EXT beside FILE: a complete configuration (the records found\n"
                  "in FILE, defaults for the missing ones) followed by every byte of FILE. FILE\n"
                  "itself is not changed; an existing NAME_rep.EXT is replaced. A file whose\n"
                  "configuration is complete and in place needs no repair.\n\n"
                  "Exit status: 0 repaired or nothing to repair, 1 failure, 2 wrong usage.\n";
        return kExitOk;
    }
    if (args.size() != 1) {
        io.err << "hydrel-cli repair: give one data file\n";
        return kExitUsage;
    }
    AcceptingPrompt prompt;
    CTsFile file(false, &prompt);
    if (!file.Open(args[0], true, true)) {
        io.err << FileTextLines(file.LastMessage()) << '\n';
        return kExitFailure;
    }
    if (prompt.asked.empty()) {
        io.out << args[0] << ": the configuration is complete; nothing to repair\n";
        return kExitOk;
    }
    io.out << file.Path() << '\n';
    return kExitOk;
}

int TruncateCommand(std::span<const std::string> args, Streams& io) {
    if (WantsHelp(args)) {
        io.out
            << "Usage: hydrel-cli truncate FILE\n\n"
               "Reads FILE as a conversion does and, when a record's clock goes back (or\n"
               "repeats within half a second), writes NAME_trunc.EXT beside it: a copy of\n"
               "FILE that ends inside that first discrepant record. FILE is not changed; an\n"
               "existing NAME_trunc.EXT is replaced.\n\n"
               "Exit status: 0 copy written, 1 no discrepancy found or failure, 2 wrong usage.\n";
        return kExitOk;
    }
    if (args.size() != 1) {
        io.err << "hydrel-cli truncate: give one data file\n";
        return kExitUsage;
    }
    CTsFile file;
    if (!file.Open(args[0], true, false)) {
        io.err << FileTextLines(file.LastMessage()) << '\n';
        return kExitFailure;
    }
    file.BeginReading({}, {});
    FileRecord record;
    while (file.NextRecord(record) && file.TruncateAt() == 0) file.CheckRecordTime(record);
    std::string copy;
    if (!file.Truncate(copy)) {
        io.err << FileTextLines(file.LastMessage()) << '\n';
        return kExitFailure;
    }
    io.out << copy << '\n';
    return kExitOk;
}

}  // namespace hydrel::cli
