// hydrel-cli online: online data collection (start kind 1), one line per record, optionally
// recorded to disk; stops on Ctrl+C or after a given time and leaves the instrument in command
// mode.

#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <ostream>
#include <string>

#include "cli/instrument_session.h"
#include "link/message_sink.h"
#include "link/online_stream.h"

namespace hydrel::cli {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kTool = "hydrel-cli online: ";
// How often the loop looks for Ctrl+C and the end of the run between messages.
constexpr auto kMessageWait = 200ms;

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli online [--seconds N] [--binary BASE] [--ascii BASE] [--file-mark]\n"
           "                        [INSTRUMENT OPTIONS]\n\n"
           "Starts online data collection and prints one line per record announced by the\n"
           "instrument link (time, velocities, amplitudes, battery, heading, pitch, roll,\n"
           "pressure, temperature). Stops on Ctrl+C (or SIGTERM, SIGHUP) or after N seconds\n"
           "and leaves the instrument in command mode. A lost line is reported and ends the\n"
           "run.\n\n"
           "  --binary BASE   record the received stream to BASE.hyq (configuration first)\n"
           "  --ascii BASE    write the text of each record to BASE.hya\n"
           "                  (--binary and --ascii share one base name)\n"
           "  --file-mark     mark the recording with a \"File mark\" annotation\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 the instrument could not be reached, refused, its line\n"
           "was lost, or the recording failed, 2 wrong usage.\n";
}

void PrintRecord(link::CTsComm& link, std::uint64_t identifier, std::ostream& out) {
    std::lock_guard lock(link.RecordLock());
    const CSensorData& s = link.Online().Sensor();
    const CCurrentData& c = link.Online().Current();
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s  id 0x%02llX  v %7.3f %7.3f %7.3f  a %3d %3d %3d  bat %5.1f  hdg %5.1f  "
                  "pit %5.1f  rol %5.1f  p %7.3f  t %6.2f",
                  s.RecordClock.Format("%Y-%m-%d %H:%M:%S").c_str(),
                  static_cast<unsigned long long>(identifier), c.Velocity(0, 0), c.Velocity(1, 0),
                  c.Velocity(2, 0), c.Amplitude(0, 0), c.Amplitude(1, 0), c.Amplitude(2, 0),
                  s.Battery, s.Heading, s.Pitch, s.Roll, s.Pressure, s.Temperature);
    out << line << std::endl;
}

// Asks before an existing recording file is replaced, ASCII as well as binary.
bool MayReplace(InstrumentSession& session, const std::vector<std::filesystem::path>& files,
                Streams& io) {
    std::error_code ec;
    for (const auto& file : files) {
        if (std::filesystem::exists(file, ec) &&
            session.Ui().MessageBox(file.string() + " already exists.\rDo you want to replace it?",
                                    link::MessageButtons::kYesNo) != link::MessageAnswer::kYes) {
            io.err << kTool << "not replaced: " << file.string() << '\n';
            return false;
        }
    }
    return true;
}

// How a run of online collection ended.
struct RunEnd {
    bool recordingFailed = false;  // the recording stopped on its own
    bool lineLost = false;         // the instrument's line went away
};

// Prints each record the link announces until Ctrl+C (or SIGTERM, SIGHUP), the end of the run
// or the loss of the line.
RunEnd ShowRecords(link::CTsComm& link, link::QueuedMessageSink& sink, long seconds,
                   bool recordingWanted, Streams& io) {
    link::CRecording& recording = link.Online().Recording();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    RunEnd result;
    while (!InterruptAsCancel::Requested()) {
        if (seconds > 0 && std::chrono::steady_clock::now() >= end) break;
        if (link.LineLost()) {
            io.err << kTool << "the instrument's line was lost\n";
            result.lineLost = true;
            break;
        }
        const auto message = sink.Take(kMessageWait);
        if (message && message->id == link::kWmDataRecord)
            PrintRecord(link, message->wParam, io.out);
        if (message && message->id == link::kWmLinkError)
            io.err << kTool
                   << (message->lParam == link::kLinkErrorChecksum ? "Checksum error"
                                                                   : "Data buffer overflow")
                   << '\n';
        if (recordingWanted && !recording.RecordingOn() && !result.recordingFailed) {
            result.recordingFailed = true;
            io.err << kTool << "recording stopped: " << recording.StopReason() << '\n';
        }
    }
    InterruptAsCancel::TakeRequest();
    return result;
}

}  // namespace

int OnlineCommand(std::span<const std::string> args, Streams& io) {
    long seconds = 0;
    std::string binaryBase, asciiBase;
    bool fileMark = false;
    link::QueuedMessageSink sink;
    InstrumentCommand command{"online", PrintHelp};
    command.declareArguments = [&](CLI::App& app) {
        app.add_option("--seconds", seconds)
            ->check(ValueCheck([](const std::string& text) -> std::string {
                long value = 0;
                return ParseWhole(text, 1, std::numeric_limits<int>::max(), value)
                           ? ""
                           : "needs a positive number";
            }));
        app.add_option("--binary", binaryBase);
        app.add_option("--ascii", asciiBase);
        app.add_flag("--file-mark", fileMark);
    };
    command.checkArguments = [&]() -> std::string {
        if (!binaryBase.empty() && !asciiBase.empty() && binaryBase != asciiBase)
            return "--binary and --ascii share one base name";
        return {};
    };
    command.beforeConnect = [&sink](InstrumentSession& session) {
        session.Link().SetMessageSink(&sink);
        return true;
    };
    command.work = [&](InstrumentSession& session) {
        link::CTsComm& link = session.Link();
        link::CRecording& recording = link.Online().Recording();
        const std::string base = binaryBase.empty() ? asciiBase : binaryBase;
        recording.SetBinaryFormat(!binaryBase.empty());
        recording.SetAsciiFormat(!asciiBase.empty());
        if (!base.empty() && !MayReplace(session, recording.OutputFiles(base), io))
            return kExitFailure;
        if (!link.Online().StartMeasurement(link::kStartOnline)) return session.Fail(io);
        if (!base.empty() && !recording.StartRecording(base, false, false, fileMark)) {
            io.err << kTool << "Failed to start data recording! " << recording.StopReason() << '\n';
            link.Online().StopMeasurement();
            return kExitFailure;
        }
        const RunEnd end = ShowRecords(link, sink, seconds, !base.empty(), io);
        if (end.lineLost) {
            // Nothing can reach the instrument: it measures on until it is found again.
            link.Disconnect();
            link.Online().Recording().StopRecording();
            return kExitFailure;
        }
        if (!link.Online().StopMeasurement()) return session.Fail(io);
        io.out << "Stopped; the instrument is in command mode.\n";
        return end.recordingFailed ? kExitFailure : kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
