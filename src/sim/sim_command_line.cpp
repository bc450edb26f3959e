/*
 * Turns the simulator's argument list into a SimCommandLine. A leading make-file selects the
 * data-file generator; anything else selects the served instrument. A small Parser walks the
 * arguments in order, and options that take a value consume the next argument unless it starts
 * with "--". Every number is read with from_chars and range-checked. Unknown serve options pass
 * through the CT-sensor, ParseFaultOption, bench and instrument parsers in turn, and each parser
 * reports whether it knew the option. The first error stops parsing and leaves its message in the
 * caller's error string.
 */
#include "sim/sim_command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>

#include "data/instrument_protocol.h"

namespace hydrel::sim {
namespace {

// The most records a generated file or recorder may hold: about 2 GiB of velocity records.
constexpr std::uint64_t kMaxRecords = 50'000'000;
// Upper bound for --delay values: ten minutes.
constexpr std::uint64_t kMaxDelayMs = 600'000;
// More wrong answers in a row than any download retries.
constexpr std::uint64_t kMaxCorruptAnswers = 1000;
// Recorder sizes from 1 MiB to 4095 MiB, in the instrument's units of 64 KiB.
constexpr std::uint64_t kUnitsPerMiB = 16;
// 4095 MiB gives 65520 units, which still fits the 16-bit recorderUnits.
constexpr std::uint64_t kMaxRecorderMiB = 4095;

// Holds references to the arguments and to the caller's error string, so both must outlive it; at_
// only moves forward.
class Parser {
public:
    Parser(const std::vector<std::string>& args, std::string& error) : args_(args), error_(error) {}

    bool Done() const { return at_ >= args_.size(); }
    const std::string& Peek() const { return args_[at_]; }
    std::string Next() { return args_[at_++]; }
    // An argument is a value unless it begins with "--". A list such as -1,2,3 is therefore taken
    // as a value, while an option written where a value belongs is reported as a missing value.
    bool HasValue() const { return at_ < args_.size() && args_[at_].rfind("--", 0) != 0; }

    // Always returns false, so callers can end with return p.Fail(...).
    bool Fail(const std::string& message) {
        error_ = message;
        return false;
    }

    bool Value(const std::string& option, std::string& out) {
        if (!HasValue()) return Fail(option + " needs a value");
        out = Next();
        return true;
    }

    template <typename T>
    bool Number(const std::string& option, T& out, std::uint64_t lowest, std::uint64_t highest) {
        std::string text;
        if (!Value(option, text)) return false;
        return ParseNumber(option, text, out, lowest, highest);
    }

    template <typename T>
    bool ParseNumber(const std::string& option, const std::string& text, T& out,
                     std::uint64_t lowest, std::uint64_t highest) {
        std::uint64_t value = 0;
        // from_chars accepts no sign, no spaces and no prefix, and the whole text must be used:
        // "12x", "+5" and "" all fail.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < lowest ||
            value > highest) {
            return Fail(option + ": '" + text + "' is not a number from " + std::to_string(lowest) +
                        " to " + std::to_string(highest));
        }
        out = static_cast<T>(value);
        return true;
    }

private:
    const std::vector<std::string>& args_;
    std::string& error_;
    std::size_t at_ = 0;
};

// "YYYY-MM-DD HH:MM:SS" (also with a 'T' between date and time).
std::optional<CSystemTime> ParseTime(const std::string& text) {
    // Fields may have one or two digits, so "2024-5-6 7:8:9" also parses; %c reads the one
    // separator character, which is checked below.
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c%2u:%2u:%2u", &y, &mo, &d, &sep, &h, &mi, &s) !=
            7 ||
        (sep != ' ' && sep != 'T')) {
        return std::nullopt;
    }
    CSystemTime t(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo),
                  static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(h),
                  static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s));
    // The date must be valid for ToOleDate, and the year must lie in 1990 to 2089.
    if (!t.ToOleDate().valid || y < 1990 || y > 2089) return std::nullopt;
    return t;
}

// "3.37": a digit, a point and two digits, as the hardware record holds the version.
bool IsFirmwareVersion(const std::string& text) {
    return text.size() == 4 && std::isdigit(static_cast<unsigned char>(text[0])) &&
           text[1] == '.' && std::isdigit(static_cast<unsigned char>(text[2])) &&
           std::isdigit(static_cast<unsigned char>(text[3]));
}

bool IsCommandCode(const std::string& text) {
    return text.size() == 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The rates the instrument can run at: one per baud code.
bool IsInstrumentRate(std::uint32_t rate) {
    // A rate is accepted only if mapping it to its code and back gives the same rate.
    const auto code = protocol::BaudCodeForRate(rate);
    return protocol::RateForBaudCode(code[0], code[1]) == rate;
}

// Comma-separated decimal numbers ("." as decimal point), each within [lowest, highest].
bool ParseDecimals(Parser& p, const std::string& option, std::span<double> out, double lowest,
                   double highest) {
    std::string text;
    if (!p.Value(option, text)) return false;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Exactly out.size() numbers are needed: each one but the last must be followed by a comma,
    // and the last must end the text. For three numbers, "1,2" fails at the second and "1,2,3,4"
    // at the third. The negated range test also refuses a NaN.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto [next, ec] = std::from_chars(at, end, out[i]);
        const bool last = i + 1 == out.size();
        if (ec != std::errc() || !(out[i] >= lowest && out[i] <= highest) ||
            (last ? next != end : (next == end || *next != ','))) {
            return p.Fail(option + ": give " + std::to_string(out.size()) +
                          " comma-separated numbers from " + std::to_string(lowest) + " to " +
                          std::to_string(highest));
        }
        // Steps over the comma; after the last number this points past the end but is not read
        // again.
        at = next + 1;
    }
    return true;
}

// The calibration bench: any of its options puts the instrument on deck.
bool ParseBenchOption(Parser& p, const std::string& option, SimCommandLine& out, bool& known) {
    static constexpr std::string_view kBenchOptions[] = {
        "--bench",           "--hard-iron",      "--soft-iron",
        "--upside-down",     "--tilt",           "--mag-noise",
        "--turn-rate",       "--depth",          "--water-temperature",
        "--sensor-interval", "--online-interval"};
    // Any listed option creates the bench. --bench alone sets nothing else, and unset bench fields
    // keep their defaults.
    known = std::find(std::begin(kBenchOptions), std::end(kBenchOptions), option) !=
            std::end(kBenchOptions);
    if (!known) return true;
    constexpr double kMaxCounts = 20000.0;
    // Reuses a bench made by an earlier bench option, so later options add to it.
    CalibrationBench& b =
        out.instrument.bench ? *out.instrument.bench : out.instrument.bench.emplace();
    MagnetometerSetup& m = b.magnetometer;
    if (option == "--bench") return true;
    if (option == "--hard-iron")
        return ParseDecimals(p, option, m.hardIron, -kMaxCounts, kMaxCounts);
    if (option == "--soft-iron") return ParseDecimals(p, option, m.softIron, -2.0, 2.0);
    // The comma expression sets the flag and returns true.
    if (option == "--upside-down") return m.zDown = true, true;
    if (option == "--tilt") {
        double tilt[2] = {};
        if (!ParseDecimals(p, option, tilt, -45.0, 45.0)) return false;
        m.pitch = tilt[0];
        m.roll = tilt[1];
        return true;
    }
    // A one-element span lets the list parser read a single number into the field.
    if (option == "--mag-noise")
        return ParseDecimals(p, option, std::span(&m.noise, 1), 0.0, 1000.0);
    if (option == "--turn-rate")
        return ParseDecimals(p, option, std::span(&b.degreesPerSecond, 1), -360.0, 360.0);
    if (option == "--depth") return ParseDecimals(p, option, std::span(&b.depth, 1), 0.0, 6000.0);
    if (option == "--water-temperature")
        return ParseDecimals(p, option, std::span(&b.waterTemperature, 1), -5.0, 40.0);
    // Number writes the field only after the range check passes.
    if (option == "--sensor-interval") return p.Number(option, b.sensorIntervalMs, 1, 1000);
    if (option == "--online-interval") return p.Number(option, b.onlineIntervalMs, 1, 10000);
    return true;
}

bool ParseInstrumentOption(Parser& p, const std::string& option, SimCommandLine& out) {
    InstrumentOptions& o = out.instrument;
    std::string text;
    // The rate is range-checked first and must then be one the instrument has a code for.
    if (option == "--baud") {
        if (!p.Number(option, o.baud, 300, 1200000)) return false;
        if (!IsInstrumentRate(o.baud))
            return p.Fail("--baud: the instrument has no code for " + std::to_string(o.baud) +
                          " Bd");
        return true;
    }
    if (option == "--firmware") {
        if (!p.Value(option, text)) return false;
        if (!IsFirmwareVersion(text)) return p.Fail("--firmware: give a version such as 3.37");
        o.firmware = text;
        return true;
    }
    if (option == "--other-firmware") return o.deepWaterFirmware = false, true;
    if (option == "--sd-logger") return o.sdLogger = true, true;
    if (option == "--inductive-modem") return o.inductiveModem = true, true;
    if (option == "--no-compass") return o.compass = false, true;
    if (option == "--asleep") return o.asleep = true, true;
    if (option == "--measuring") return o.measuring = true, true;
    if (option == "--boot-loader") return o.inBootLoader = true, true;
    if (option == "--recorder-size") {
        std::uint64_t mib = 0;
        if (!p.Number(option, mib, 1, kMaxRecorderMiB)) return false;
        // MiB are converted to 64 KiB units: 4 MiB becomes 64 units.
        o.recorderUnits = static_cast<std::uint16_t>(mib * kUnitsPerMiB);
        return true;
    }
    if (option == "--battery") return p.Number(option, o.batteryMillivolts, 5000, 30000);
    if (option == "--sleep-after") {
        std::uint64_t seconds = 0;
        if (!p.Number(option, seconds, 0, 86400)) return false;
        // Seconds to milliseconds; 0 is accepted.
        o.sleepAfterMs = static_cast<std::int64_t>(seconds) * 1000;
        return true;
    }
    if (option == "--clock") {
        if (!p.Value(option, text)) return false;
        o.clockStart = ParseTime(text);
        if (!o.clockStart) return p.Fail("--clock: give a time such as \"2024-05-06 07:08:09\"");
        return true;
    }
    // Any 64-bit seed is accepted.
    if (option == "--seed")
        return p.Number(option, o.seed, 0, std::numeric_limits<std::uint64_t>::max());
    // Last in the chain, so an option that no parser knows ends here with an error.
    return p.Fail("unknown option " + option);
}

bool ParseFaultOption(Parser& p, const std::string& option, SimCommandLine& out, bool& known) {
    // known is set up front and cleared only when no branch matches, so a matched option returns
    // with known set even when its value fails.
    known = true;
    FaultPlan& f = out.faults;
    std::string text;
    if (option == "--corrupt-block") {
        // N, or N:TIMES for that many wrong answers in a row (retries count).
        if (!p.Value(option, text)) return false;
        const auto colon = text.find(':');
        std::uint64_t n = 0;
        // Without a colon, substr(0, npos) takes the whole text and TIMES keeps its default; "5:3"
        // sets block 5 and three wrong answers.
        if (!p.ParseNumber(option, text.substr(0, colon), n, 1,
                           std::numeric_limits<std::uint32_t>::max()))
            return false;
        f.corruptDataBlock = n;
        if (colon == std::string::npos) return true;
        return p.ParseNumber(option, text.substr(colon + 1), f.corruptDataBlockTimes, 1,
                             kMaxCorruptAnswers);
    }
    if (option == "--imm-device-id") {
        std::uint16_t id = 0;
        // Parsed into a 16-bit local because Number casts to the target's type.
        if (!p.Number(option, id, 0, std::numeric_limits<std::uint16_t>::max())) return false;
        f.immDeviceId = id;
        return true;
    }
    if (option == "--silent-after") {
        std::uint64_t n = 0;
        if (!p.Number(option, n, 0, std::numeric_limits<std::uint32_t>::max())) return false;
        f.silentAfterBytes = n;
        return true;
    }
    if (option == "--refuse") {
        if (!p.Value(option, text)) return false;
        if (!IsCommandCode(text)) return p.Fail("--refuse: give a command such as BV");
        // Each --refuse adds one command to the set, and a repeated command is stored once.
        f.refuse.insert(text);
        return true;
    }
    if (option == "--bad-fat-entry") return f.badFatEntry = true, true;
    if (option == "--logger-stuck") return f.loggerStuck = true, true;
    // A bare MS delays every answer. CODE:MS sets the delay of one command, and a repeated code
    // replaces its earlier value.
    if (option == "--delay") {
        if (!p.Value(option, text)) return false;
        const auto colon = text.find(':');
        if (colon == std::string::npos)
            return p.ParseNumber(option, text, f.answerDelayMs, 0, kMaxDelayMs);
        const std::string code = text.substr(0, colon);
        if (!IsCommandCode(code))
            return p.Fail("--delay: give MS or a command and MS, such as RC:2000");
        return p.ParseNumber(option, text.substr(colon + 1), f.commandDelayMs[code], 0,
                             kMaxDelayMs);
    }
    known = false;
    return true;
}

bool ParseCtSensorOption(Parser& p, const std::string& option, SimCommandLine& out, bool& known) {
    known = true;
    std::string text;
    if (option == "--ct-sensor") {
        if (!p.Value(option, text)) return false;
        if (text != "si" && text != "sm") return p.Fail("--ct-sensor: give si or sm");
        // A repeated --ct-sensor keeps the earlier firmware choice and changes only the model.
        if (!out.ctSensor) out.ctSensor = CtSensorOptions{};
        out.ctSensor->model = text == "sm" ? CtModel::kSm : CtModel::kSi;
        return true;
    }
    if (option == "--ct-firmware") {
        if (!p.Value(option, text)) return false;
        if (text != "older" && text != "newer") return p.Fail("--ct-firmware: give older or newer");
        // The value is checked before the order, so a bad value is reported even without
        // --ct-sensor.
        if (!out.ctSensor) return p.Fail("--ct-firmware goes with --ct-sensor (give it first)");
        out.ctSensor->newerFirmware = text == "newer";
        return true;
    }
    known = false;
    return true;
}

bool ParseServe(Parser& p, SimCommandLine& out) {
    while (!p.Done()) {
        const std::string option = p.Next();
        // Help stops parsing at once and leaves whatever was parsed so far in out.
        if (option == "--help" || option == "-h") {
            out.action = SimCommandLine::Action::Help;
            return true;
        }
        if (option == "--pty") {
            out.pty = true;
        } else if (option == "--link") {
            if (!p.Value(option, out.linkPath)) return false;
        } else if (option == "--tcp") {
            std::uint16_t port = 0;
            if (!p.Number(option, port, 1, 65535)) return false;
            out.tcpPort = port;
        } else if (option == "--recorder") {
            // --recorder takes every following argument up to the next option.
            if (!p.HasValue()) return p.Fail("--recorder needs at least one file");
            while (p.HasValue()) out.recorderFiles.push_back(p.Next());
        } else if (option == "--records") {
            std::size_t n = 0;
            if (!p.Number(option, n, 1, kMaxRecords)) return false;
            out.records = n;
        } else if (option == "--system-log") {
            out.systemLog = true;
        } else if (option == "--pace") {
            out.pace = true;
        } else if (option == "--log") {
            if (!p.Value(option, out.logPath)) return false;
        } else {
            // Only an option unknown to the first three parsers reaches the instrument parser,
            // which fails on anything it does not know.
            bool known = false;
            if (!ParseCtSensorOption(p, option, out, known)) return false;
            if (!known && !ParseFaultOption(p, option, out, known)) return false;
            if (!known && !ParseBenchOption(p, option, out, known)) return false;
            if (!known && !ParseInstrumentOption(p, option, out)) return false;
        }
    }
    // After all options: --pty and --tcp exclude each other, --link needs the pseudo-terminal, and
    // without a TCP port the pseudo-terminal is chosen.
    if (out.pty && out.tcpPort) return p.Fail("choose --pty or --tcp, not both");
    if (!out.linkPath.empty() && out.tcpPort) return p.Fail("--link goes with --pty");
    if (!out.tcpPort) out.pty = true;
    return true;
}

bool ParseDamage(Parser& p, DataFileOptions& file) {
    // Takes every following non-option word; kinds are kept in the order given, and a repeated
    // kind is added again.
    if (!p.HasValue())
        return p.Fail("--damage needs at least one of junk, checksum, truncate, timejump");
    while (p.HasValue()) {
        const std::string kind = p.Next();
        if (kind == "junk") {
            file.damage.push_back(Damage::Junk);
        } else if (kind == "checksum") {
            file.damage.push_back(Damage::Checksum);
        } else if (kind == "truncate") {
            file.damage.push_back(Damage::Truncate);
        } else if (kind == "timejump") {
            file.damage.push_back(Damage::TimeJump);
        } else {
            return p.Fail("--damage: unknown kind '" + kind + "'");
        }
    }
    return true;
}

bool ParseMakeFile(Parser& p, SimCommandLine& out) {
    out.action = SimCommandLine::Action::MakeFile;
    DataFileOptions& file = out.file;
    while (!p.Done()) {
        const std::string arg = p.Next();
        std::string text;
        if (arg == "--help" || arg == "-h") {
            out.action = SimCommandLine::Action::Help;
            return true;
        }
        // A word not starting with "--" is the output path. A value word only gets here when no
        // option consumed it, because value options take theirs.
        if (arg.rfind("--", 0) != 0) {
            if (!out.outPath.empty()) return p.Fail("make-file takes one output file");
            out.outPath = arg;
        } else if (arg == "--records") {
            // Zero records is accepted here, unlike --records when serving.
            if (!p.Number(arg, file.records, 0, kMaxRecords)) return false;
        } else if (arg == "--interval") {
            if (!p.Number(arg, file.intervalSeconds, 1, 3600)) return false;
        } else if (arg == "--diagnostics") {
            if (!p.Value(arg, text)) return false;
            // The value needs a comma: "60,10" gives a burst of 10 diagnostics records after every
            // 60 velocity records.
            const auto comma = text.find(',');
            if (comma == std::string::npos)
                return p.Fail("--diagnostics: give EVERY,COUNT such as 60,10");
            if (!p.ParseNumber(arg, text.substr(0, comma), file.diagnosticsEvery, 1, kMaxRecords) ||
                !p.ParseNumber(arg, text.substr(comma + 1), file.diagnosticsCount, 1, 1000)) {
                return false;
            }
        } else if (arg == "--long-header") {
            file.longHeader = true;
        } else if (arg == "--coord") {
            if (!p.Value(arg, text)) return false;
            if (text == "enu") {
                // Coordinate codes: enu is 0, xyz 1 and beam 2.
                file.coordinateSystem = 0;
            } else if (text == "xyz") {
                file.coordinateSystem = 1;
            } else if (text == "beam") {
                file.coordinateSystem = 2;
            } else {
                return p.Fail("--coord: give enu, xyz or beam");
            }
        } else if (arg == "--damage") {
            if (!ParseDamage(p, file)) return false;
        } else if (arg == "--seed") {
            if (!p.Number(arg, file.seed, 0, std::numeric_limits<std::uint64_t>::max()))
                return false;
        } else if (arg == "--start") {
            if (!p.Value(arg, text)) return false;
            file.start = ParseTime(text);
            if (!file.start) return p.Fail("--start: give a time such as \"2024-05-06 07:08:09\"");
        } else {
            return p.Fail("unknown option " + arg + " for make-file");
        }
    }
    // The output path is checked only after every option has been read.
    if (out.outPath.empty()) return p.Fail("make-file needs the output file");
    return true;
}

}  // namespace

bool ParseSimCommandLine(const std::vector<std::string>& args, SimCommandLine& out,
                         std::string& error) {
    // out is reset first so nothing of an earlier parse remains; make-file is recognised only as
    // the first argument.
    out = SimCommandLine{};
    Parser p(args, error);
    if (!p.Done() && p.Peek() == "make-file") {
        p.Next();
        return ParseMakeFile(p, out);
    }
    return ParseServe(p, out);
}

std::string SimUsage() {
    // A raw string printed as it stands; its option list is written out separately from the
    // parsers above.
    return R"(hydrel-sim: a simulated Hydrel deep-water current meter

Usage:
  hydrel-sim [--pty [--link PATH] | --tcp PORT] [options]
  hydrel-sim make-file OUT [file options]

Serves a simulated instrument that speaks the instrument's serial protocol: configuration,
clock, status, online data, recorder download, firmware upgrade. Connect hydrel or
hydrel-cli to the device it prints. Stop it with Ctrl-C.

Serial CT sensor (instead of the instrument):
  --ct-sensor si|sm     serve an SBE 37-SI or SBE 37-SM conductivity-temperature sensor:
                        text commands with its S> prompt, one sample line (12.3456 C,
                        3.45678 S/m) for every space once it is set up for triggered
                        sampling; try it with 'hydrel-cli ct-sensor'. The instrument,
                        recorder and fault options do not apply to it
  --ct-firmware older|newer
                        the sensor's firmware (older): newer firmware refuses FORMAT=,
                        NAVG=, NCYCLES= ... and takes OUTPUTFORMAT=, START ... instead

Line:
  --pty                 on a pseudo-terminal (the default); prints the device path
  --link PATH           also make PATH a symbolic link to the device
  --tcp PORT            on TCP port PORT of 127.0.0.1 instead (no hardware breaks)
  --baud N              line speed at power-up (9600); a program at another speed gets
                        garbage, as on a real line
  --pace                send at the line speed, ten bits per byte, so transfers take as
                        long as on the instrument

Recorder:
  --recorder FILE...    preload recorder files: data files that begin with the 784-byte
                        configuration head (as hydrel-sim make-file writes them)
  --records N           add a generated deployment of N records
  --system-log          add the instrument's system log, a text file (SYSLOG.TXT)
  --recorder-size MIB   size of the internal recorder in MiB (4)

Instrument:
  --firmware X.YY       firmware version (3.37); below 3.00 recorder blocks have no CRC
  --other-firmware      firmware without the deep-water mark in its banner
  --sd-logger           SD-card data logger board (2 GiB card) instead of the recorder
  --inductive-modem     inductive modem module fitted ("CT" answers 120, then 1500)
  --imm-device-id N     the inductive modem reports DeviceID N whatever it is set to
  --no-compass          head without compass
  --battery MV          battery voltage in millivolts (13400)
  --clock TIME          clock at start, "YYYY-MM-DD HH:MM:SS" (the computer's local time)
  --asleep              start asleep: the first byte only wakes it ("WAKEUP")
  --sleep-after S       fall asleep after S idle seconds in command mode (300; 0 never)
  --measuring           start in a recorder deployment
  --boot-loader         start in the boot loader, as an upgrade that did not finish leaves it
  --seed S              seed of the simulated measurements (1)

Calibration bench (any of these puts the instrument on deck for its field calibrations):
  --bench               on deck: the magnetometer turns about the Z axis, pressure and
                        temperature read with errors that the head's calibration words set
  --hard-iron X,Y,Z     hard-iron offset of the magnetometer in counts (0,0,0)
  --soft-iron A,...     soft-iron matrix, nine numbers row by row (the identity)
  --tilt PITCH,ROLL     constant tilt in degrees while turning (0,0)
  --upside-down         turning with the Z axis pointing down
  --mag-noise N         magnetometer noise in counts (0)
  --turn-rate DEG/S     degrees per second of the turn (12)
  --depth DBAR          water above the pressure sensor (0: in air)
  --water-temperature C temperature of the water (20)
  --sensor-interval MS  sensor records of the compass mode every MS milliseconds (250)
  --online-interval MS  records of the online modes every MS milliseconds (the
                        configuration's measurement interval)

Faults:
  --corrupt-block N[:TIMES]
                        send the CRC of the Nth recorder data block ("DC") wrong, once or
                        in TIMES answers in a row (retries count: 3 fails all three tries)
  --silent-after N      answer nothing more after N bytes sent
  --refuse CMD          answer command CMD (two letters, such as BV) with the refusal;
                        may be repeated
  --bad-fat-entry       list one more file whose addresses lie outside the recorder
  --logger-stuck        the data logger board never enters its upgrade mode
  --delay MS            delay every answer by MS milliseconds
  --delay CMD:MS        delay the answers to command CMD; may be repeated
  --log FILE            write one line per command received: seconds since start, mode,
                        command, answer (tab-separated)

make-file OUT writes a realistic data file, the same for the same options:
  --records N           velocity records (100)
  --interval S          measurement interval in seconds (1)
  --diagnostics E,C     a diagnostics burst of C records after every E velocity records
  --long-header         records 0x81 with raw magnetometer values instead of 0x01
  --coord enu|xyz|beam  coordinate system of the configuration (enu)
  --damage KIND...      junk, checksum, truncate and/or timejump
  --start TIME          time of the first record ("2024-03-01 12:00:00")
  --seed S              seed of the values (1)
)";
}

}  // namespace hydrel::sim
