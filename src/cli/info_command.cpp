/*
 * Implements the info command, which reads each named data file without changing it. For each
 * file, CountRecords tallies records by identifier, and HoldsNothing uses those counts and the
 * configuration scan to reject a file that has neither a configuration record nor any record. A
 * file that passes has the reader's warnings written to stderr and a summary written to stdout by
 * PrintFile. A failure on one file sets exit status 1, but the remaining files are still
 * processed, and every file is counted in full before its summary is printed.
 */
#include <map>
#include <ostream>
#include <vector>

#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "config/instrument_type.h"
#include "files/ts_file.h"

namespace hydrel::cli {
namespace {

// A file whose last record is not found is listed as lasting a year.
constexpr double kUnknownStopDays = 365.0;

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli info FILE...\n\n"
           "Prints for each data file its instrument type, the configuration it carries (or\n"
           "that defaults stand in for a missing one), the first and last record time, the\n"
           "number of records of each identifier, the size and the deployment comment. The\n"
           "file is only read.\n\n"
           "The reader's warnings (configuration records replaced by defaults, a type that\n"
           "differs from the extension) go to stderr, one line each, naming the file.\n\n"
           "Exit status: 0 every file read, 1 a file could not be opened or holds neither a\n"
           "configuration nor a valid record, 2 wrong usage.\n";
}

// Which configuration lines appear depends on the scan: the serial number only with a hardware
// record, the head serial number only with a head record, and the interval, deployment and comment
// only with a user record.
void PrintFile(CTsFile& file, const RecordCounts& counts, std::ostream& out) {
    const ConfigScan& found = file.ConfigFound();
    const CTsConf& conf = file.Conf();
    out << file.Path() << '\n';
    out << "  Instrument type       " << InstrumentTypeName(file.Type()) << '\n';
    out << "  Size                  " << file.Size() << " bytes\n";
    // Names each kind of configuration record that was found; when none is found, only the
    // defaults note is printed.
    out << "  Configuration         " << (found.hardware ? "hardware " : "")
        << (found.head ? "head " : "") << (found.user ? "user" : "")
        << (found.AllFound() ? "" : " (missing records replaced by defaults)")
        << (found.misplaced ? " (misplaced: the file may be a raw recorder dump)" : "") << '\n';
    if (found.hardware) out << "  Serial number         " << conf.SerialNumber() << '\n';
    if (found.head) out << "  Head serial number    " << conf.HeadSerialNumber() << '\n';
    out << "  Beams, cells          " << file.Beams() << ", " << file.Cells() << '\n';
    if (found.user) {
        out << "  Measurement interval  " << conf.MeasurementInterval() << " s\n";
        out << "  Deployment            " << conf.DeploymentName() << '\n';
        out << "  Comment               " << conf.Comments() << '\n';
    }
    const OleDate first = file.FirstRecordTime();
    OleDate last = file.LastRecordTime();
    out << "  First record          " << FileTimeText(first, "not found") << '\n';
    // With a first record but no last one, the last is shown as 365 days later and marked "(not
    // found)": a first date of 45000.25 shows a last of 45365.25. With neither found, both print
    // "not found".
    if (!last.valid && first.valid) {
        last = {first.date + kUnknownStopDays, true};
        out << "  Last record           " << FileTimeText(last, "not found") << " (not found)\n";
    } else {
        out << "  Last record           " << FileTimeText(last, "not found") << '\n';
    }
    out << "  Records              ";
    if (counts.empty()) out << " none";
    for (const auto& [id, count] : counts) {
        char text[32];
        // Each identifier is printed as two hex digits followed by its count, all on the one
        // Records line.
        std::snprintf(text, sizeof text, " 0x%02X: %ld", id, count);
        out << text;
    }
    out << '\n' << "  Damaged stretches     " << file.BadDataCount() << '\n';
}

}  // namespace

// Starts reading with empty arguments and counts every record NextRecord returns under its second
// byte, data[1].
RecordCounts CountRecords(CTsFile& file) {
    RecordCounts counts;
    file.BeginReading({}, {});
    FileRecord record;
    while (file.NextRecord(record)) ++counts[record.data[1]];
    return counts;
}

// True only when no hardware, head or user configuration was found and no record was counted.
bool HoldsNothing(CTsFile& file, const RecordCounts& counts) {
    const ConfigScan& found = file.ConfigFound();
    return !found.hardware && !found.head && !found.user && counts.empty();
}

int InfoCommand(std::span<const std::string> args, Streams& io) {
    std::vector<std::string> files;
    CommandLine line("info", PrintHelp);
    line.App().add_option("FILE", files);
    // A value here means parsing already ended the command (help or a usage error), and its exit
    // code is returned.
    if (const auto ended = line.Parse(args, io)) return *ended;
    if (files.empty()) return line.UsageError("no data file given", io);
    int result = kExitOk;
    for (const std::string& path : files) {
        CTsFile file;
        // A file that cannot be opened gets the reader's message, sets exit status 1, and is
        // skipped; the remaining files are still processed.
        if (!file.Open(path, true, false)) {
            io.err << FileTextLines(file.LastMessage()) << '\n';
            result = kExitFailure;
            continue;
        }
        const RecordCounts counts = CountRecords(file);
        // kNotADataFile follows the path, so the message names the file.
        if (HoldsNothing(file, counts)) {
            io.err << path << kNotADataFile << '\n';
            result = kExitFailure;
            continue;
        }
        // The reader's warnings, as convert shows them.
        for (const std::string& warning : file.Warnings())
            io.err << path << ": " << warning << '\n';
        PrintFile(file, counts, io.out);
    }
    return result;
}

}  // namespace hydrel::cli
