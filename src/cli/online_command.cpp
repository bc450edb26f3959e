// hydrel-cli online: the document's online data collection (Start Data Collection, Start With
// Recorder, or listening to an instrument that measures already), one line per record, with
// the document's disk recording and communication log; stops on Ctrl+C or after a given time
// with the document's Stop Data Collection.

#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "app/recording_rules.h"
#include "cli/document_session.h"
#include "cli/online_options.h"

namespace hydrel::cli {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kTool = "hydrel-cli online: ";
// How often the loop looks for Ctrl+C, the end of the run and the line between messages.
constexpr auto kMessageWait = 200ms;
// Start Data Collection and Start With Recorder.
constexpr int kOnlineKind = 1;
// Asked by Stop Data Collection; Ctrl+C (or the end of the run) has answered it.
constexpr std::string_view kStopQuestion =
    "The instrument is collecting data.\rAre you sure you want to stop?";

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli online [--seconds N] [--with-recorder --name NAME [--comment TEXT]]\n"
           "                        [--plan PLAN.dep] [--listen] [--record BASE [--ascii] "
           "[--auto-name]\n"
           "                        [--split N samples|s|min|h] [--on-limit new|stop]\n"
           "                        [--append] [--file-mark]] [--comm-log [PATH]]\n"
           "                        [INSTRUMENT OPTIONS]\n\n"
           "Starts online data collection and prints one line per record announced by the\n"
           "instrument link (time, velocities, amplitudes, battery, heading, pitch, roll,\n"
           "pressure, temperature). Stops on Ctrl+C (or SIGTERM, SIGHUP) or after N seconds\n"
           "and leaves the instrument in command mode. A lost line is reported and ends the\n"
           "run.\n\n"
           "  --plan PLAN.dep     measure as the plan says (else as the instrument is set up)\n"
           "  --with-recorder     the instrument also records (Start With Recorder): the\n"
           "                      deployment NAME (6 characters) and comment (80), the\n"
           "                      instrument clock set to the computer's first\n"
           "  --listen            listen to an instrument that measures already: nothing is\n"
           "                      sent, and it goes on measuring afterwards\n"
           "  --record BASE       record the received stream to BASE.hyq (configuration first)\n"
           "  --ascii             with --record: also the text of each record to BASE.hya\n"
           "  --auto-name         append the start time to the name (BASEYYYYMMDDhhmmss.hyq)\n"
           "  --split N UNIT      close each file after N samples, or N s, min or h; the next\n"
           "                      file follows without a gap (names with the start time)\n"
           "  --on-limit new|stop at the limit start a new file (default) or stop recording\n"
           "  --append            continue existing files instead of asking to replace them\n"
           "  --file-mark         mark the recording with a \"File mark\" annotation\n"
           "  --comm-log [PATH]   keep the communication log, in PATH or in Comm.Log of the\n"
           "                      user's data folder ($XDG_DATA_HOME/Hydrel)\n"
           "  --binary BASE       the same as --record BASE\n"
           "  --ascii BASE        the text of each record to BASE.hya (with --binary BASE:\n"
           "                      the same base name)\n\n"
           "The file of each recording is written under a temporary name and takes its own\n"
           "when it is closed; \"Recording to: ...\" on stderr names each new file.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 the instrument could not be reached, refused, its line\n"
           "was lost, or the recording failed, 2 wrong usage.\n";
}

// The line printed for each record the document shows.
class RecordPrinter final : public app::DocumentViews {
public:
    explicit RecordPrinter(std::ostream& out) : out_(out) {}
    void SetLink(link::CTsComm* link) { link_ = link; }

    void UpdateAllViews(app::ViewHint) override {}
    void ShowLowerPane(app::LowerPane) override {}
    void RecordArrived(std::uint8_t identifier, unsigned) override {
        if (!link_) return;
        std::lock_guard lock(link_->RecordLock());
        const CSensorData& s = link_->Online().Sensor();
        const CCurrentData& c = link_->Online().Current();
        char line[200];
        std::snprintf(line, sizeof line,
                      "%s  id 0x%02X  v %7.3f %7.3f %7.3f  a %3d %3d %3d  bat %5.1f  hdg %5.1f  "
                      "pit %5.1f  rol %5.1f  p %7.3f  t %6.2f",
                      s.RecordClock.Format("%Y-%m-%d %H:%M:%S").c_str(), identifier,
                      c.Velocity(0, 0), c.Velocity(1, 0), c.Velocity(2, 0), c.Amplitude(0, 0),
                      c.Amplitude(1, 0), c.Amplitude(2, 0), s.Battery, s.Heading, s.Pitch, s.Roll,
                      s.Pressure, s.Temperature);
        out_ << line << std::endl;
    }

private:
    std::ostream& out_;
    link::CTsComm* link_ = nullptr;
};

// The recording options of the command as the document's disk-recording settings.
void ApplyRecordingOptions(const OnlineOptions& options, app::DocumentSettings& settings) {
    settings.diskFile = options.recordBase;
    settings.binaryFormat = options.binary ? 1 : 0;
    settings.asciiFormat = options.ascii ? 1 : 0;
    settings.autoName = options.autoName ? 1 : 0;
    settings.maxSize = options.split ? 1 : 0;
    if (options.split) {
        settings.maxLength = options.split->length;
        settings.maxSizeUnit = options.split->unit;
    }
    settings.onMaxSize = options.stopAtLimit ? 1 : 0;
    settings.append = options.append ? 1 : 0;
    settings.fileMark = options.fileMark ? 1 : 0;
}

// How a run of online collection ended.
struct RunEnd {
    bool recordingFailed = false;  // the recording stopped on its own, not at its limit
    bool lineLost = false;         // the instrument's line went away
};

// Hands each message of the link to the document until Ctrl+C (or SIGTERM, SIGHUP), the end
// of the run or the loss of the line.
RunEnd Collect(app::CDeployDoc& doc, const OnlineOptions& options, Streams& io) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    link::QueuedMessageSink& messages = doc.Messages();
    const bool recordingWanted = doc.DiskRecording();
    RunEnd result;
    while (!InterruptAsCancel::Requested()) {
        if (options.seconds > 0 && std::chrono::steady_clock::now() >= end) break;
        if (doc.Link().LineLost()) {
            io.err << kTool << "the instrument's line was lost\n";
            doc.CheckLineDuringCollection();
            result.lineLost = true;
            break;
        }
        for (auto message = messages.Take(kMessageWait); message; message = messages.TryTake()) {
            // Without --comm-log the log's lines are not kept.
            if (message->id == link::kWmCommLog && !options.commLog) continue;
            doc.OnWindowMessage(*message);
        }
        if (recordingWanted && !doc.DiskRecording() && !result.recordingFailed &&
            !doc.RecordingStoppedAtLimit())
            result.recordingFailed = true;
    }
    InterruptAsCancel::TakeRequest();
    return result;
}

// The plan the collection writes to the instrument: the given ".dep" file, or else the
// configuration the instrument has (a listening run sends nothing, and takes the defaults).
bool TakePlan(app::CDeployDoc& doc, const OnlineOptions& options) {
    if (!options.plan.empty()) return doc.OnOpenDocument(options.plan);
    if (options.listen) return true;
    // The port stays open and the instrument in command mode for the start.
    if (!doc.EnsureCommandMode(true, false)) return false;
    doc.LoadPlanningFromInstrument(false);
    return true;
}

int RunOnline(app::CDeployDoc& doc, const OnlineOptions& options, RecordPrinter& printer,
              Streams& io) {
    printer.SetLink(&doc.Link());
    if (options.commLog && !options.commLogPath.empty())
        doc.SetCommLogOverride(options.commLogPath);
    ApplyRecordingOptions(options, doc.Settings());
    if (!TakePlan(doc, options)) return kExitFailure;
    const bool started =
        options.withRecorder ? doc.OnStartWithRecorder() : doc.StartOnline(kOnlineKind);
    if (!started) return kExitFailure;
    if (!options.recordBase.empty() && !doc.StartDiskRecording()) {
        doc.StopDataCollection();
        return kExitFailure;
    }
    const RunEnd end = Collect(doc, options, io);
    if (end.lineLost) return kExitFailure;
    // Whatever arrived before the stop is shown and recorded.
    for (const link::WindowMessage& message : doc.Messages().TakeAll())
        if (message.id != link::kWmCommLog || options.commLog) doc.OnWindowMessage(message);
    if (!doc.StopDataCollection()) return kExitFailure;
    io.out << (options.listen ? "Stopped listening; the instrument goes on measuring.\n"
                              : "Stopped; the instrument is in command mode.\n");
    return end.recordingFailed ? kExitFailure : kExitOk;
}

}  // namespace

int OnlineCommand(std::span<const std::string> args, Streams& io) {
    OnlineOptions options;
    RecordPrinter printer(io.out);
    DocumentCommand command{"online", PrintHelp};
    command.declareArguments = [&](CLI::App& app) { DeclareOnlineOptions(app, options); };
    command.checkArguments = [&](DialogAnswers& answers) {
        const std::string error = CompleteOnlineOptions(options);
        if (!error.empty()) return error;
        if (options.withRecorder)
            answers.startWithRecorder = app::StartWithRecorderDialog{options.name, options.comment};
        answers.agreed.emplace_back(kStopQuestion);
        answers.logStatus = options.commLog;
        return std::string();
    };
    command.programSwitches = [&](app::CCmdLineInfo& switches) {
        switches.listenOnly = options.listen;
    };
    command.views = &printer;
    command.work = [&](app::CDeployDoc& doc) { return RunOnline(doc, options, printer, io); };
    return RunDocumentCommand(command, args, io);
}

}  // namespace hydrel::cli
