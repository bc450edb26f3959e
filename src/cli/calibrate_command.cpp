// hydrel-cli calibrate: the field calibrations on deck. The instrument is rotated (compass,
// magnetometer) or held in water of known temperature or depth while the samples come in;
// Enter (or --seconds) ends the collection, the result is shown and "Update instrument?"
// decides whether it is written into (or kept in) the instrument.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <thread>

#include "app/calibration_compass.h"
#include "app/calibration_pressure.h"
#include "app/calibration_temperature.h"
#include "cli/instrument_session.h"
#include "link/message_sink.h"

namespace hydrel::cli {

namespace {

using namespace std::chrono_literals;

// Prefix of every error line this command writes, so a log shows where it came from.
constexpr std::string_view kTool = "hydrel-cli calibrate: ";
// How often Collect drains messages and redraws, and how long each wait for Enter lasts.
constexpr auto kPollStep = 200ms;
constexpr double kDefaultKnownTemperature = 20.0;
// The upper end of --depth; the error message in ParseArguments repeats 6000, so both change
// together.
constexpr double kMaxDepthMetres = 6000.0;

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli calibrate compass|magnetometer|pressure|temperature [OPTIONS]\n"
           "                           [INSTRUMENT OPTIONS]\n\n"
           "The field calibrations, on deck before the instrument goes in:\n"
           "  compass        one slow turn about the Z axis: the hard-iron offsets\n"
           "  magnetometer   one turn with the Z axis down, one with it up: the compass\n"
           "                 matrix and the hard-iron offsets\n"
           "  pressure       the instrument in water at a known depth (or in air): the\n"
           "                 pressure offset, corrected while it measures until the\n"
           "                 reading matches (the collection ends by itself then)\n"
           "  temperature    the instrument in water of known temperature: the\n"
           "                 temperature offset\n"
           "Each shows the samples as they come in, ends the collection when Enter is\n"
           "pressed (or after --seconds), shows the result and asks \"Update instrument?\"\n"
           "(--yes answers it). A compass run that reset the instrument's calibration and\n"
           "did not update it, and a pressure run that did not succeed or was not kept,\n"
           "offer the previous calibration back.\n\n"
           "  --seconds N            collect for N seconds instead of waiting for Enter\n"
           "  --tilt                 compass: rotate the samples level with pitch and roll\n"
           "  --reset-axis-scaling   compass: also find the X/Y scale ratio\n"
           "  --known C              temperature: the water's temperature (20)\n"
           "  --depth M              pressure: the depth of the pressure sensor in metres\n"
           "                         (0, in air)\n"
           "  --zero                 pressure: Set Zero Pressure, one automatic run in air\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done (updated or not), 1 the instrument could not be reached,\n"
           "refused, or the calibration failed, 2 wrong usage.\n";
}

struct Settings {
    std::string kind;
    // 0 means wait for Enter; ParseArguments only accepts 1 to 3600 here.
    long seconds = 0;
    bool tilt = false;
    bool resetAxisScaling = false;
    double known = kDefaultKnownTemperature;
    double depth = 0.0;
    bool zero = false;
};

// A decimal number within [low, high]; false when the text is not one.
bool ParseDecimal(const std::string& text, double low, double high, double& value) {
    // Inclusive range; "20C" fails because the parse must end at the end of the text, and "40.5"
    // fails the range for --known.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Returns an empty string when every argument fits, otherwise the usage error; `rest[0]` must be
// the calibration name.
std::string ParseArguments(const std::vector<std::string>& rest, Settings& s) {
    if (rest.empty()) return "name the calibration: compass, magnetometer, pressure or temperature";
    s.kind = rest[0];
    if (s.kind != "compass" && s.kind != "magnetometer" && s.kind != "pressure" &&
        s.kind != "temperature")
        return "unknown calibration '" + s.kind + "'";
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        // An option that needs a value but is last falls through to the final else and is reported
        // as incomplete.
        const bool hasValue = i + 1 < rest.size();
        if (a == "--seconds" && hasValue) {
            // The pre-increment consumes the value, so the loop resumes at the next option.
            if (!ParseWhole(rest[++i], 1, 3600, s.seconds))
                return "--seconds needs a number from 1 to 3600";
        } else if (a == "--tilt" && s.kind == "compass") {
            s.tilt = true;
        } else if (a == "--reset-axis-scaling" && s.kind == "compass") {
            s.resetAxisScaling = true;
        } else if (a == "--known" && hasValue && s.kind == "temperature") {
            if (!ParseDecimal(rest[++i], -5.0, 40.0, s.known))
                return "--known needs a temperature from -5 to 40";
        } else if (a == "--depth" && hasValue && s.kind == "pressure") {
            if (!ParseDecimal(rest[++i], 0.0, kMaxDepthMetres, s.depth))
                return "--depth needs a depth in metres from 0 to 6000";
        } else if (a == "--zero" && s.kind == "pressure") {
            s.zero = true;
        } else {
            return "unexpected or incomplete argument '" + a + "'";
        }
    }
    return {};
}

// True when a line (Enter) or the end of input arrived on standard input within `wait`.
bool EnterPressed(std::chrono::milliseconds wait) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // A timeout or a failed poll both count as "not pressed", so Collect keeps going.
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char c = 0;
    // Reads one byte at a time up to the newline, so the rest of the typed line is not seen again
    // by the next poll.
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') return true;
    }
    // A closed or exhausted standard input ends the collection like Enter.
    return true;  // end of input
}

// Collects until Enter, the time given, `finished()` or Ctrl+C, showing `figure()` as it
// changes; `onRecord` gets the identifier of each announced record. False on Ctrl+C.
template <typename Figure, typename OnRecord, typename Finished>
bool Collect(link::QueuedMessageSink& sink, const Settings& s, Streams& io, Figure figure,
             OnRecord onRecord, Finished finished) {
    io.out << (s.seconds > 0 ? "Collecting for " + std::to_string(s.seconds) + " s.\n"
                             : std::string("Press Enter when done.\n"))
           << std::flush;
    // Only used when `s.seconds > 0`; with 0 it equals the start time and is ignored.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(s.seconds);
    std::string shown;
    // A pending Ctrl+C is checked, not taken, so the loop ends at its next pass.
    while (!InterruptAsCancel::Requested()) {
        // Drains every queued message without waiting; only data-record announcements reach
        // `onRecord`, and the others are dropped.
        while (const auto message = sink.Take(0ms)) {
            if (message->id == link::kWmDataRecord) onRecord(message->wParam);
        }
        const std::string now = figure();
        // Prints only on change, so a steady reading does not flood the terminal.
        if (now != shown) io.out << now << '\n' << std::flush;
        shown = now;
        // Checked after the figure is shown, so the last value that ended the run is still
        // printed.
        if (finished()) return true;
        if (s.seconds > 0) {
            if (std::chrono::steady_clock::now() >= end) return true;
            // With a time limit, standard input is never read; the sleep sets the pace instead of
            // EnterPressed.
            std::this_thread::sleep_for(kPollStep);
        } else if (EnterPressed(kPollStep)) {
            return true;
        }
    }
    // Consumes the request here, so the same Ctrl+C does not also press Cancel in later work.
    InterruptAsCancel::TakeRequest();
    io.err << kTool << "cancelled\n";
    return false;
}

// All four doubles are always passed; a format with fewer conversions ignores the rest, and text
// past the 159 characters the buffer holds is cut off.
std::string Format(const char* format, double a, double b = 0.0, double c = 0.0, double d = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

void PrintCompassResult(const calib::CCompassCalib& calib, Streams& io) {
    const auto& k = calib.K();
    // Indices 9 to 11 of `K()` are printed as the offsets and 0 to 8 as the matrix, row by row.
    io.out << "Samples = " << calib.SampleCount() << '\n'
           << Format("Offsets: dX = %.3f  dY = %.3f  dZ = %.3f\n", k[9], k[10], k[11])
           << Format("Matrix:  %9.5f %9.5f %9.5f\n", k[0], k[1], k[2])
           << Format("         %9.5f %9.5f %9.5f\n", k[3], k[4], k[5])
           << Format("         %9.5f %9.5f %9.5f\n", k[6], k[7], k[8]);
    // The error estimate is printed only for the single-turn compass stage, not for the Z-down and
    // Z-up turns.
    if (calib.Stage() == calib::CalibrationStage::kCompass) {
        io.out << Format("Estimated maximum error after calibration (deg): %.1f\n",
                         calib.DisplayedMaxError());
    }
}

// One rotation of a compass run; false when it was cancelled or computed nothing.
bool Rotation(app::CompassCalibrationRun& run, calib::CalibrationStage stage,
              const std::string& instruction, link::QueuedMessageSink& sink, const Settings& s,
              Streams& io) {
    io.out << instruction << '\n';
    if (!run.Start(stage, s.resetAxisScaling, s.tilt)) return false;
    // Each redraw also passes on any orientation warning the run has, as an error line.
    const auto samples = [&run, &io] {
        if (const auto warning = run.TakeOrientationWarning())
            io.err << kTool << link::DisplayText(*warning) << '\n';
        return "Samples = " + std::to_string(run.SampleCount());
    };
    // A compass rotation never ends by itself and takes nothing from the record messages; only
    // Enter, --seconds or Ctrl+C stop it.
    const bool collected = Collect(
        sink, s, io, samples, [](std::uint64_t) {}, [] { return false; });
    if (!collected) return false;
    // The result is printed only after Stop succeeds.
    if (!run.Stop()) return false;
    PrintCompassResult(run.Calib(), io);
    // A rotation held the wrong way is not taken: the person reruns it.
    return !run.OrientationError();
}

int CompassWork(InstrumentSession& session, link::QueuedMessageSink& sink, const Settings& s,
                Streams& io) {
    app::CompassCalibrationRun run(session.Link(), session.Ui());
    bool ok = false;
    if (s.kind == "compass") {
        ok = Rotation(run, calib::CalibrationStage::kCompass,
                      "Rotate the instrument slowly at least 360 degrees around the Z-axis.", sink,
                      s, io);
    } else {
        // The `&&` runs step 2 only when step 1 was collected, computed and held the right way.
        ok = Rotation(run, calib::CalibrationStage::kZDown,
                      "Step 1: Rotate the instrument slowly at least 360 degrees around the "
                      "Z-axis with the Z-axis pointing DOWN.",
                      sink, s, io) &&
             Rotation(run, calib::CalibrationStage::kZUp,
                      "Step 2: Rotate the instrument slowly at least 360 degrees around the "
                      "Z-axis with the Z-axis pointing UP.",
                      sink, s, io);
    }
    // OfferUpdate is asked only after a good run; a failed run prints neither update line.
    if (ok && run.OfferUpdate())
        io.out << "The instrument was updated.\n";
    else if (ok)
        io.out << "The instrument was not updated.\n";
    // Called on every path, good or failed.
    run.Finish();
    return ok ? kExitOk : kExitFailure;
}

int TemperatureWork(InstrumentSession& session, link::QueuedMessageSink& sink, const Settings& s,
                    Streams& io) {
    app::TemperatureCalibrationRun run(session.Link(), session.Ui());
    io.out << Format("Place the instrument in water of %.2f deg C.\n", s.known)
           << "Stop when the temperature readings have stabilized.\n";
    // Start must succeed before any reading is taken.
    if (!run.Start()) return kExitFailure;
    // Shows dashes until the first reading arrives.
    const auto reading = [&run] {
        const auto t = run.LastReading();
        return t ? Format("Temperature  %.2lf deg C", *t) : std::string("Temperature  -.-- deg C");
    };
    if (!Collect(
            sink, s, io, reading, [&run](std::uint64_t) { run.TakeReading(); },
            [] { return false; }))
        return kExitFailure;
    // Stop is given the known temperature and returns true only when the instrument was updated.
    if (run.Stop(s.known)) {
        io.out << "The instrument was updated.\n";
        return kExitOk;
    }
    // Refused or not wanted: a refusal was shown as a message.
    return run.LastReading() ? kExitOk : kExitFailure;
}

int ZeroPressureWork(InstrumentSession& session, Streams& io) {
    io.out << "Set Zero Pressure: the instrument in air.\n" << std::flush;
    const app::ZeroPressureOutcome outcome =
        app::RunZeroPressure(session.Link(), session.Ui(), false);
    io.out << link::DisplayText(outcome.text) << '\n';
    return outcome.succeeded ? kExitOk : kExitFailure;
}

int PressureWork(InstrumentSession& session, link::QueuedMessageSink& sink, const Settings& s,
                 Streams& io) {
    // --zero takes over the pressure calibration, and --depth is not used then.
    if (s.zero) return ZeroPressureWork(session, io);
    app::PressureCalibrationRun run(session.Link(), session.Ui());
    io.out << Format("Place the instrument with its pressure sensor at %.2f m", s.depth)
           << (s.depth == 0.0 ? " (in air).\n" : " in water.\n")
           << "The offset is corrected while the instrument measures.\n";
    if (!run.Start(s.depth)) return kExitFailure;
    const auto figure = [&run] {
        std::string text = run.Title() + run.Subtitle(false);
        // The subtitle ends with the graph's line separator.
        while (!text.empty() && text.back() == '|') text.pop_back();
        return text;
    };
    const bool collected = Collect(
        sink, s, io, figure, [&run](std::uint64_t id) { run.TakeReading(id); },
        [&run] { return run.Confirmed() || run.Failed(); });
    // Stop is reached only when the collection was not cancelled and the run succeeded.
    if (collected && run.Succeeded() && run.Stop()) {
        // With no reading, 0.000 is printed.
        io.out << "Offset OK!" << Format(" Pressure: %.3f dbar\n", run.LastReading().value_or(0.0));
        io.out << (run.OfferUpdate() ? "The instrument was updated.\n"
                                     : "The previous calibration was written back.\n");
        return kExitOk;
    }
    // Enter, the time or Ctrl+C already said to stop.
    run.Done(false);
    return kExitFailure;
}

}  // namespace

int CalibrateCommand(std::span<const std::string> args, Streams& io) {
    Settings settings;
    link::QueuedMessageSink sink;
    // The command's help, connection and exit handling come from RunInstrumentCommand; the lambdas
    // below fill in its steps.
    InstrumentCommand command{"calibrate", PrintHelp};
    // Read with the shared parser, then checked against the calibration named, in the order
    // given.
    std::vector<std::string> given;
    // The shared parser only records what was given, and ParseArguments checks it afterwards.
    command.declareArguments = [&given](CLI::App& app) {
        app.add_option_function<std::string>(
            "KIND", [&given](const std::string& kind) { given.insert(given.begin(), kind); });
        for (const char* option : {"--seconds", "--known", "--depth"}) {
            app.add_option_function<std::string>(option, [&given, option](const std::string& v) {
                // Each option is appended with its value as two entries, in the order the parser
                // reports them.
                given.insert(given.end(), {option, v});
            });
        }
        for (const char* flag : {"--tilt", "--reset-axis-scaling", "--zero"})
            app.add_flag_callback(flag, [&given, flag] { given.emplace_back(flag); });
    };
    command.checkArguments = [&] { return ParseArguments(given, settings); };
    // The sink is set before the connection is made, so announced records queue up for Collect
    // from the start.
    command.beforeConnect = [&sink](InstrumentSession& session) {
        session.Link().SetMessageSink(&sink);
        return true;
    };
    command.work = [&](InstrumentSession& session) {
        if (settings.kind == "temperature") return TemperatureWork(session, sink, settings, io);
        if (settings.kind == "pressure") return PressureWork(session, sink, settings, io);
        // Only compass and magnetometer get here, since ParseArguments refused any other kind.
        return CompassWork(session, sink, settings, io);
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
