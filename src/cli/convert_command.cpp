/*
 * Implements hydrel-cli convert. DeclareArguments binds the options to a ConvertArguments and a
 * BatchOptions, partly through flag callbacks, so both must outlive the parse; CheckArguments then
 * turns the collected texts into the request (selection bits, time span, analog scaling,
 * coordinates, geometry) or a usage error. ConvertCommand combines the selection with --also and
 * --skip, closes a half-open time span, validates the batch and runs ConvertBatch. Its per-file
 * callback prints a result line to stdout and notices to stderr and counts failures for the exit
 * status. FileTextLines and FileTimeText are shared helpers that turn the batch's texts and times
 * into printable form.
 */
#include "cli/convert_command.h"

#include <charconv>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/version.h"
#include "data/record_framing.h"
#include "files/batch_conversion.h"
#include "files/batch_conversion_naming.h"
#include "files/system_state_log.h"

namespace hydrel::cli {
namespace {

namespace sel = output_selection;

// Maps one user-facing output name to its selection bits.
struct SelectionName {
    std::string_view name;
    std::uint32_t bits;
};

// ParseSelection compares each typed name against every entry and ORs in all matches, so the order
// of entries does not matter; matching is exact and case-sensitive.
constexpr SelectionName kSelectionNames[] = {
    {"header", sel::kHeader},
    {"velocity", sel::kVelocity},
    {"amplitude", sel::kAmplitude},
    {"sensors", sel::kSensors},
    {"diagnostics", sel::kDiagnostics},
    {"range", sel::kRange},
    {"wave", sel::kWave},
    {"wave-pressure", sel::kWavePressure},
    {"adv", sel::kVelocimeterBinary},
    {"wave-spectrum", sel::kWaveSpectrum},
    {"correlation", sel::kCorrelation},
    {"profile", sel::kProfile},
    {"csv", sel::kProfileCsv},
    {"state", sel::kSystemState},
    {"nmea", sel::kNmea},
    {"netcdf", sel::kNetCdf},
};

// Printed by CommandLine::Parse on -h or --help, which then ends the command with exit 0.
void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli convert [OPTIONS] FILE...\n\n"
           "Converts recorded data files (.hyq and the family's other types) into text tables:\n"
           "the header (.hdr), the velocity table (.dat), the system state log (.ssl) and,\n"
           "as the records call for them, diagnostics (.dia), sensors (.sen), profiles, waves\n"
           "and sentences (.nmea); with --netcdf also a NetCDF-CF file (.nc) of the velocity\n"
           "and diagnostics tables. Lines end with CR LF. Each output is written under a\n"
           "temporary name and renamed when the file's conversion succeeds; a failed file\n"
           "leaves no output. Prints one line per file: name, start time, stop time and the\n"
           "number of checksum errors.\n\n"
           "Options:\n"
           "  --select NAMES        outputs to write, comma-separated (default: header,velocity,\n"
           "                        amplitude,sensors,diagnostics,range,wave,state)\n"
           "  --also NAMES          add outputs to the selection\n"
           "  --skip NAMES          remove outputs from the selection\n"
           "                        NAMES: header velocity amplitude sensors diagnostics range\n"
           "                        wave wave-pressure adv wave-spectrum correlation profile csv\n"
           "                        state nmea netcdf\n"
           "  --netcdf              add the NetCDF-CF file NAME.nc (velocity and diagnostics\n"
           "                        tables of single-point current meters)\n"
           "  --from TIME, --to TIME  convert only records in this span\n"
           "                        (TIME: YYYY-MM-DD[ HH:MM[:SS]])\n"
           "  --no-checksum         do not test record checksums\n"
           "  --burst-files         each burst to its own numbered files (BASE001.dia, ...)\n"
           "  --velocity-time       add a time column to the high-rate tables\n"
           "  --interpolate, --no-interpolate\n"
           "                        fill a single missing profile (default: on for Cirrova and\n"
           "                        Wavo files, off otherwise)\n"
           "  --ignore-time-discrepancies  convert records whose clock goes back\n"
           "  --analog1 SPEC, --analog2 SPEC  scale analog input 1/2: SPEC is\n"
           "                        VMIN:VMAX:UMIN:UMAX[:OFFSET] (sensor volts to units);\n"
           "                        an input without SPEC keeps 0:5:0:65535 (its counts)\n"
           "  --analog1-oxygen, --analog2-oxygen  convert the scaled input from dissolved\n"
           "                        oxygen % saturation to mg/l (ppm)\n"
           "  --analog-scaling      print analog inputs scaled (implied by the four above)\n"
           "  --production          profilers: pressure-sensor columns in the .sen table\n"
           "  --wave-processing     wave processing with the wave outputs (selection bit 0x80;\n"
           "                        the default selection then includes it)\n"
           "  --custom-geometry     keep the beams and cells given here (default 3 and 1),\n"
           "                        never those of the configuration\n"
           "  --beams N, --cells N  the geometry for --custom-geometry (implies it)\n"
           "  --delimiter TEXT      column delimiter of the .csv (default ';')\n"
           "  --coordinates SYS     print velocities in enu, xyz or beam (needs the head\n"
           "                        configuration; default: as recorded)\n"
           "  --file-mark           laboratory velocimeter: print the file-mark column\n"
           "  --prefix TEXT, --postfix TEXT  put around every output name\n"
           "  -o, --output-dir DIR  write the outputs into DIR (default: beside each input)\n"
           "  --jobs N              convert N files at once (default 1)\n\n"
           "Notices on stderr, one line each, name the file: configuration records replaced\n"
           "by defaults, a type that differs from the extension, bytes at the end that do not\n"
           "complete a record, errors or suspicious events in the state log. A file with a\n"
           "configuration but no valid record gets its header and state log and is reported.\n\n"
           "Exit status: 0 every file converted, 1 a file failed or held no valid record,\n"
           "2 wrong usage.\n";
}

// Splits on commas and ORs each name's bits into bits. Empty items are skipped, so "header,,wave,"
// gives kHeader|kWave and "" gives 0 with success. On the first unknown name it stores that name
// in bad and returns false, leaving in bits whatever was already gathered.
bool ParseSelection(std::string_view list, std::uint32_t& bits, std::string& bad) {
    bits = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        bool found = false;
        for (const SelectionName& entry : kSelectionNames) {
            if (entry.name == name) {
                bits |= entry.bits;
                found = true;
            }
        }
        if (!found && !name.empty()) {
            bad = std::string(name);
            return false;
        }
        // The last item has no comma after it; otherwise the item and its comma are dropped and
        // the loop goes on.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

// The whole text must be the number: from_chars accepts no leading blank or '+', so " 5", "+5",
// "5x" and "" all fail.
bool ParseNumber(std::string_view text, double& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

// Every colon-separated field must parse, so an empty field as in "0::1:2" fails. "0:5:0:100"
// gives sensor 0 to 5 and units 0 to 100 with offset 0. The input's conversion, which
// --analogN-oxygen may already have set, is left as it was.
bool ParseAnalog(std::string_view text, CAnalogInput& input) {
    std::vector<double> values;
    while (true) {
        const std::size_t colon = text.find(':');
        double value = 0.0;
        if (!ParseNumber(text.substr(0, colon), value)) return false;
        values.push_back(value);
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    if (values.size() != 4 && values.size() != 5) return false;
    input.sensorMin = values[0];
    input.sensorMax = values[1];
    input.unitMin = values[2];
    input.unitMax = values[3];
    input.offset = values.size() == 5 ? values[4] : 0.0;
    return true;
}

// sscanf's count tells how much matched: 3 for the date alone, 6 with HH:MM, 7 with seconds. A
// date followed by a separator and only part of a time gives 4 or 5 and is rejected.
bool ParseTime(const std::string& text, OleDate& date) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = ' ';
    const int n =
        std::sscanf(text.c_str(), "%4u-%2u-%2u%c%2u:%2u:%2u", &y, &mo, &d, &sep, &h, &mi, &s);
    if (n != 3 && n != 6 && n != 7) return false;
    // %c consumes the character between date and time, so only a blank or 'T' may separate them.
    if (n > 3 && sep != ' ' && sep != 'T') return false;
    const CSystemTime time(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo),
                           static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(h),
                           static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s));
    const double value = time.GetDate();
    // A zero from GetDate is taken as a date that could not be formed, and the text is rejected.
    if (value == 0.0) return false;
    date = {value, true};
    return true;
}

// The program's text as one line: its "\r" line breaks become blanks.
std::string OneLine(std::string_view text) {
    // A run of CRs becomes a single blank and leading CRs are dropped: "a\r\rb" gives "a b". Other
    // characters, '\n' included, are kept.
    std::string line;
    for (char c : text) {
        if (c != '\r') {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    return line;
}

// What the conversion of one file has to tell besides its result line. True when the file
// counts as failed (it held no valid record).
bool PrintNotices(const BatchResult& r, std::ostream& err) {
    // Warnings are printed even for a failed file. A failed file returns false because the caller
    // has already counted it, so it is never counted twice.
    for (const std::string& warning : r.warnings) err << r.input << ": " << warning << '\n';
    if (!r.ok) return false;
    const ConversionCounters& c = r.counters;
    if (c.incompleteTailBytes != 0) {
        err << r.input << ": " << c.incompleteTailBytes
            << " bytes at the end do not complete a record\n";
    }
    if (c.stateLogEvents) err << r.input << ": " << OneLine(kStateLogEventsMessage) << '\n';
    // The no-record message is appended to the input's name and its CR breaks become line breaks.
    if (c.noRecordFound) err << FileTextLines(r.input + kNoRecordsMessage) << '\n';
    if (r.truncateAt != 0) {
        err << r.input << ": time discrepancy found (records skipped); "
            << "'hydrel-cli truncate' makes a copy that ends before it\n";
    }
    // Only a file without a valid record counts as failed; the other notices are informational.
    return c.noRecordFound;
}

// The program and the command line, for the history of the self-describing outputs. An
// argument with blanks or quotes is quoted so the line can be read back.
std::string CommandText(std::span<const std::string> args) {
    // Arguments are quoted in the shell's single-quote style with each quote written as '\'': "a
    // b" becomes 'a b', "it's" becomes 'it'\''s', and an empty argument becomes ''.
    std::string text = std::string("hydrel-cli ") + kVersionText + ": hydrel-cli convert";
    for (const std::string& arg : args) {
        text += ' ';
        if (arg.find_first_of(" \t'\"") == std::string::npos && !arg.empty()) {
            text += arg;
            continue;
        }
        text += '\'';
        for (char c : arg) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

// The NetCDF file holds the velocity and diagnostics tables; a file (or span) without such
// records gets none, and says so.
constexpr const char* kNoNetCdfNotice =
    "no NetCDF file: no velocity or diagnostics records of a single-point current meter "
    "were converted";

// A conversion wrote NetCDF when any of its output paths ends in ".nc".
bool WroteNetCdf(const BatchResult& r) {
    for (const std::string& path : r.counters.outputs) {
        if (path.ends_with(".nc")) return true;
    }
    return false;
}

// What the convert options say besides the batch options they fill directly.
struct ConvertArguments {
    std::vector<std::string> files;
    CAnalogInput analog1;
    CAnalogInput analog2;
    // Set from a parsed --analogN SPEC or an --analogN-oxygen flag; ConvertCommand then turns
    // scaling on even without --analog-scaling.
    bool scaleAnalog = false;  // an input definition was given: scaling is meant
    bool waveProcessing = false;
    // Bits gathered from --also and --netcdf; skip holds those of --skip. ConvertCommand applies
    // both to the selection.
    std::uint32_t also = 0;
    std::uint32_t skip = 0;
    std::string select, alsoNames, skipNames, from, to, analog1Spec, analog2Spec, coordinates;
};

// A check of an output list: one name or more, each known.
CLI::Validator SelectionCheck() {
    return ValueCheck([](const std::string& text) -> std::string {
        std::uint32_t bits = 0;
        std::string bad;
        if (!ParseSelection(text, bits, bad)) return "unknown output '" + bad + "'";
        return bits == 0 ? "needs a list of outputs" : "";
    });
}

// Parses the text as a double and requires a whole value from 1 to most: with most 64, "2" and
// "2.0" pass while "2.5", "0" and "65" fail.
CLI::Validator WholeCheck(int most) {
    return ValueCheck([most](const std::string& text) -> std::string {
        double count = 0;
        if (ParseNumber(text, count) && count >= 1 && count <= most &&
            count == static_cast<int>(count))
            return {};
        return "needs a whole number from 1 to " + std::to_string(most);
    });
}

// Options are bound by reference and the flag callbacks capture a and options, so both must stay
// alive until parsing and CheckArguments are done.
void DeclareArguments(CLI::App& app, ConvertArguments& a, BatchOptions& options) {
    ConversionRequest& r = options.request;
    app.add_option("FILE", a.files);
    app.add_option("--select", a.select)->check(SelectionCheck());
    app.add_option("--also", a.alsoNames)->check(SelectionCheck());
    app.add_option("--skip", a.skipNames)->check(SelectionCheck());
    app.add_flag_callback("--netcdf", [&a] { a.also |= sel::kNetCdf; });
    app.add_option("--from", a.from);
    app.add_option("--to", a.to);
    // The '!' prefix makes the flag store false: --no-checksum turns verifyChecksums off.
    app.add_flag("!--no-checksum", r.verifyChecksums);
    app.add_flag("--burst-files", r.burstFiles);
    app.add_flag("--velocity-time", r.includeVelocityTime);
    // With neither flag given, profileInterpolation keeps its BatchOptions default.
    app.add_flag_callback("--interpolate", [&options] { options.profileInterpolation = 1; });
    app.add_flag_callback("--no-interpolate", [&options] { options.profileInterpolation = 0; });
    app.add_flag("--ignore-time-discrepancies", r.ignoreTimeDiscrepancies);
    app.add_flag("--analog-scaling", r.analogScaling);
    app.add_option("--analog1", a.analog1Spec);
    app.add_option("--analog2", a.analog2Spec);
    app.add_flag_callback("--analog1-oxygen", [&a] {
        a.analog1.conversion = kConversionDissolvedOxygen;
        a.scaleAnalog = true;
    });
    app.add_flag_callback("--analog2-oxygen", [&a] {
        a.analog2.conversion = kConversionDissolvedOxygen;
        a.scaleAnalog = true;
    });
    app.add_flag("--production", r.production);
    app.add_flag("--wave-processing", a.waveProcessing);
    app.add_flag("--custom-geometry", options.customGeometry);
    app.add_option("--beams", options.beams)->check(WholeCheck(kMaxBeams));
    app.add_option("--cells", options.cells)->check(WholeCheck(kMaxCells));
    app.add_option("--delimiter", r.delimiter);
    app.add_option("--coordinates", a.coordinates)
        ->check(ValueCheck([](const std::string& text) -> std::string {
            return text == "enu" || text == "xyz" || text == "beam" ? "" : "needs enu, xyz or beam";
        }));
    app.add_flag("--file-mark", r.includeFileMark);
    app.add_option("--prefix", options.naming.prefix);
    app.add_option("--postfix", options.naming.postfix);
    app.add_option("-o,--output-dir", options.naming.folder);
    // At most 64 files are converted at once.
    app.add_option("-j,--jobs", options.jobs)->check(WholeCheck(64));
}

// Turns the options' texts into the request; "" or the usage error.
std::string CheckArguments(const CLI::App& app, ConvertArguments& a, BatchOptions& options) {
    ConversionRequest& r = options.request;
    std::string bad;
    if (app.count("--select") != 0) ParseSelection(a.select, r.selection, bad);
    std::uint32_t bits = 0;
    ParseSelection(a.alsoNames, bits, bad);
    a.also |= bits;
    ParseSelection(a.skipNames, a.skip, bad);
    // An empty --from or --to leaves that end of the span unset.
    if (!a.from.empty() && !ParseTime(a.from, r.spanStart)) return "--from needs a time";
    if (!a.to.empty() && !ParseTime(a.to, r.spanEnd)) return "--to needs a time";
    for (auto [name, spec, input] : {std::tuple{"--analog1", &a.analog1Spec, &a.analog1},
                                     std::tuple{"--analog2", &a.analog2Spec, &a.analog2}}) {
        // An input without SPEC keeps its default definition; one with SPEC is parsed into it and
        // turns scaling on.
        if (spec->empty()) continue;
        if (!ParseAnalog(*spec, *input)) return std::string(name) + " needs VMIN:VMAX:UMIN:UMAX";
        a.scaleAnalog = true;
    }
    // Maps the name to the request's coordinate code (enu 0, xyz 1, beam 2); without --coordinates
    // the code is left as it was.
    if (a.coordinates == "enu") r.coordinateSystem = 0;
    if (a.coordinates == "xyz") r.coordinateSystem = 1;
    if (a.coordinates == "beam") r.coordinateSystem = 2;
    // Giving --beams or --cells implies --custom-geometry.
    if (app.count("--beams") + app.count("--cells") != 0) options.customGeometry = true;
    // Outputs stay in the chosen folder.
    std::string message;
    if (!IsSafeNamePart(options.naming.prefix, &message) ||
        !IsSafeNamePart(options.naming.postfix, &message))
        return OneLine(message);
    // Checked last, so a bad option is reported before a missing file.
    if (a.files.empty()) return "no data file given";
    return {};
}

}  // namespace

// Turns the program's CR line breaks into '\n' and drops leading blank lines: "\r\rno data" gives
// "no data".
std::string FileTextLines(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\r' ? '\n' : c;
    while (!out.empty() && out.front() == '\n') out.erase(out.begin());
    return out;
}

// An invalid or zero date prints as `none`, for example "N/A" in the result line.
std::string FileTimeText(OleDate date, const char* none) {
    if (!date.valid || date.date == 0.0) return none;
    CSystemTime time;
    time.SetFromDateNoMs(date.date);
    return time.Format("%Y-%m-%d %H:%M:%S");
}

int ConvertCommand(std::span<const std::string> args, Streams& io) {
    BatchOptions options;
    ConvertArguments given;
    CommandLine line("convert", PrintHelp);
    DeclareArguments(line.App(), given, options);
    if (const auto ended = line.Parse(args, io)) return *ended;
    // Errors found here use the same one-line form and exit 2 as parse errors.
    if (const std::string error = CheckArguments(line.App(), given, options); !error.empty())
        return line.UsageError(error, io);
    std::vector<std::string>& files = given.files;
    CAnalogInput& analog1 = given.analog1;
    CAnalogInput& analog2 = given.analog2;
    options.request.command = CommandText(args);
    // Applied in this order: the selection, plus --also and --netcdf, minus --skip, so --skip
    // wins; "--also nmea --skip nmea" writes no NMEA.
    options.request.selection = (options.request.selection | given.also) & ~given.skip;
    // The wave-processing switch rides on the wave outputs, in the default selection as in a
    // chosen one.
    if (given.waveProcessing && (options.request.selection & sel::kWave) != 0) {
        options.request.selection |= sel::kWaveOption;
    }
    // Each input is scaled on its own: one without a definition keeps the default one, which
    // gives its counts.
    options.request.analogScaling = options.request.analogScaling || given.scaleAnalog;
    // The request points at inputs that live in given, which stays in scope until ConvertBatch has
    // returned.
    if (options.request.analogScaling) {
        options.request.analogInput1 = &analog1;
        options.request.analogInput2 = &analog2;
    }
    // A span open at one end reaches to the beginning or the end of the data.
    OleDate& start = options.request.spanStart;
    OleDate& end = options.request.spanEnd;
    // When neither end is given, both stay invalid and no span is applied.
    if (start.valid && !end.valid) end = {1e7, true};
    if (end.valid && !start.valid) start = {-1e7, true};
    std::string message;
    // A batch refused here is not a usage error: exit 1 and no help hint.
    if (!ValidateBatch(files, options, &message)) {
        io.err << "hydrel-cli convert: " << FileTextLines(message) << '\n';
        return kExitFailure;
    }
    int failures = 0;
    // Called once per file with its result; failures decides the exit status.
    ConvertBatch(files, options, [&](const BatchResult& r) {
        if (!r.ok) {
            ++failures;
            PrintNotices(r, io.err);
            io.err << FileTextLines(r.message) << '\n';
            return;
        }
        // The result line: shown name of the header output, first and last converted times, then
        // the number of checksum errors.
        io.out << ShownName(r.headerPath) << "  " << FileTimeText(r.counters.firstConverted, "N/A")
               << "  " << FileTimeText(r.counters.lastConverted, "N/A") << "  "
               << r.counters.checksumErrors << '\n';
        if (PrintNotices(r, io.err)) ++failures;
        // NetCDF was asked for but nothing was written: a notice, not a failure.
        if ((options.request.selection & sel::kNetCdf) != 0 && !WroteNetCdf(r)) {
            io.err << r.input << ": " << kNoNetCdfNotice << '\n';
        }
    });
    return failures == 0 ? kExitOk : kExitFailure;
}

}  // namespace hydrel::cli
