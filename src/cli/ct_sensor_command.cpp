// hydrel-cli ct-sensor: sets up a serial CT sensor of the SBE 37 family, connected to this
// computer on its own line, for triggered sampling by the current meter, and shows its values
// once a second until Ctrl+C or the end of the run, so that the person sees it works.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_user_interface.h"
#include "cli/command.h"
#include "cli/command_line.h"
#include "cli/instrument_session.h"
#include "link/ct_sensor_setup.h"
#include "link/message_sink.h"
#include "platform/tcp_address.h"
#include "platform/transport_factory.h"

namespace hydrel::cli {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kName = "ct-sensor";
constexpr std::string_view kTool = "hydrel-cli ct-sensor: ";
// How often the loop looks for Ctrl+C, the end of the run and the line between samples.
constexpr auto kMessageWait = 200ms;
// The sensor is sampled once a second: this long without a sample is worth saying.
constexpr auto kSampleGapWarning = 5s;
// The sensor's answer is shown in a message at most this long.
constexpr std::size_t kShownReplyLength = 120;

struct CtSensorArguments {
    std::string port;
    std::optional<link::CtSensorModel> model;
    std::optional<int> average;
    std::uint32_t baud = 9600;
    long seconds = 0;  // 0: until Ctrl+C
};

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli ct-sensor --port DEVICE --model si|sm --average N [--seconds N]\n"
           "                           [--baud N]\n\n"
           "Sets up a serial CT sensor (SBE 37-SI or SBE 37-SM) connected to this computer for\n"
           "triggered sampling by the current meter: wakes it, sends the model's set-up\n"
           "commands (the newer firmware's commands when it refuses the older ones) and\n"
           "starts it. Then samples it once a second and prints the time, conductivity (S/m),\n"
           "temperature (degrees Celsius) and salinity (PSS-78 at zero pressure) until Ctrl+C\n"
           "or N seconds have passed. The sensor stays set up for the current meter.\n\n"
           "  --port DEVICE   the sensor's own port: a device path (/dev/ttyUSB1) or\n"
           "                  tcp:ADDRESS:PORT of a serial device server (numeric address)\n"
           "  --model si|sm   the sensor: SBE 37-SI or SBE 37-SM\n"
           "  --average N     samples the sensor averages: 1 to 50 (SI), 1 to 10 (SM)\n"
           "  --seconds N     stop after N seconds of sampling (default: at Ctrl+C)\n"
           "  --baud N        the sensor's line speed: 300 600 1200 2400 4800 9600 19200\n"
           "                  38400 57600 115200 (default 9600)\n\n"
           "Waking and setting up take a few seconds; a sensor that does not answer is given\n"
           "up after about 20 seconds.\n\n"
           "Exit status: 0 done, 1 the sensor could not be reached or refused its set-up, or\n"
           "its line was lost, 2 wrong usage.\n";
}

// Reads one option with its value; "" or the usage error.
std::string ParseOption(const std::string& option, const std::string& value,
                        CtSensorArguments& out) {
    long number = 0;
    if (option == "--port") {
        out.port = value;
    } else if (option == "--model") {
        if (value != "si" && value != "sm") return "--model " + value + ": give si or sm";
        out.model = value == "sm" ? link::CtSensorModel::kSm : link::CtSensorModel::kSi;
    } else if (option == "--average") {
        if (!ParseWhole(value, link::kMinimumAveraging, link::kMaximumAveragingSi, number))
            return "--average " + value + ": give a whole number from 1 to 50";
        out.average = static_cast<int>(number);
    } else if (option == "--seconds") {
        if (!ParseWhole(value, 1, std::numeric_limits<int>::max(), number))
            return "--seconds needs a positive number";
        out.seconds = number;
    } else if (option == "--baud") {
        const auto& rates = link::kCtSensorBaudRates;
        if (!ParseWhole(value, 1, std::numeric_limits<int>::max(), number) ||
            std::find(rates.begin(), rates.end(), static_cast<std::uint32_t>(number)) ==
                rates.end())
            return "--baud " + value + ": not a line speed of the sensor";
        out.baud = static_cast<std::uint32_t>(number);
    } else {
        return "unexpected argument '" + option + "'";
    }
    return {};
}

// What the options say together; "" or the usage error.
std::string CheckArguments(const CtSensorArguments& out) {
    if (out.port.empty()) return "no port given (--port DEVICE or tcp:ADDRESS:PORT)";
    if (!out.model) return "no sensor given (--model si or --model sm)";
    if (!out.average) return "no averaging given (--average N)";
    const int most = link::MaximumAveraging(*out.model);
    if (*out.average > most) {
        return "--average " + std::to_string(*out.average) + ": the " +
               std::string(link::CtSensorName(*out.model)) + " averages 1 to " +
               std::to_string(most) + " samples";
    }
    return {};
}

// Reads the options, each value checked by ParseOption. Returns the exit code when the command
// ends here (help, usage error), else none.
std::optional<int> ParseArguments(std::span<const std::string> args, CtSensorArguments& out,
                                  Streams& io) {
    CommandLine line(kName, PrintHelp);
    std::vector<std::pair<std::string, std::string>> given;
    for (const char* option : {"--port", "--model", "--average", "--seconds", "--baud"}) {
        line.App()
            .add_option_function<std::string>(
                option,
                [&given, option](const std::string& value) { given.emplace_back(option, value); })
            ->take_last();
    }
    if (const auto ended = line.Parse(args, io)) return ended;
    std::string error;
    for (const auto& [option, value] : given) {
        if (error.empty()) error = ParseOption(option, value, out);
    }
    if (error.empty()) error = CheckArguments(out);
    if (error.empty() && !platform::ParseTransport(out.port))
        error =
            "--port " + out.port + ": not a device path or tcp:ADDRESS:PORT with a numeric address";
    if (!error.empty()) return line.UsageError(error, io);
    return std::nullopt;
}

// The sensor's answer as one line of printable text.
std::string Printable(std::string_view reply) {
    std::string shown;
    for (const char c : reply) {
        if (shown.size() >= kShownReplyLength) break;
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r' || byte == '\n') {
            if (!shown.empty() && shown.back() != ' ') shown += ' ';
        } else {
            shown += byte >= 0x20 && byte < 0x7F ? c : '.';
        }
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

// A message's "\r" line breaks as separate lines.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\r')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

void PrintSample(const link::CtRecord& record, std::ostream& out) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(record.time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char time[16];
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    const link::CtDisplay shown = link::FormatCtDisplay(record);
    out << time << "  conductivity " << shown.conductivity << " S/m  temperature "
        << shown.temperature << " C  salinity " << shown.salinity << std::endl;
}

// Prints the samples until Ctrl+C, the end of the run or the loss of the line; false for the
// loss.
bool ShowSamples(link::CMicroCatComm& sensor, link::QueuedMessageSink& sink, long seconds,
                 Streams& io) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    auto lastSample = start;
    bool gapTold = false;
    while (!InterruptAsCancel::Requested()) {
        const auto now = std::chrono::steady_clock::now();
        if (seconds > 0 && now >= end) return true;
        if (!LineThere(sensor.Port())) {
            io.err << kTool << "the sensor's line was lost\n";
            return false;
        }
        if (!gapTold && now - lastSample >= kSampleGapWarning) {
            io.err << kTool << "no sample from the sensor for "
                   << std::chrono::duration_cast<std::chrono::seconds>(now - lastSample).count()
                   << " s\n";
            gapTold = true;
        }
        const auto message = sink.Take(kMessageWait);
        if (!message || message->id != link::kWmAuxData) continue;
        const link::CtRecord record = sensor.Record();
        if (!record.valid) continue;
        PrintSample(record, io.out);
        lastSample = std::chrono::steady_clock::now();
        gapTold = false;
    }
    InterruptAsCancel::TakeRequest();
    return true;
}

}  // namespace

int CtSensorCommand(std::span<const std::string> args, Streams& io) {
    CtSensorArguments arguments;
    if (const auto ended = ParseArguments(args, arguments, io)) return *ended;
    const auto transport = platform::ParseTransport(arguments.port);
    if (transport->kind == platform::TransportKind::kTcpClient &&
        !platform::ParseTcpAddress(transport->openName)->loopback) {
        // Whoever answers at that address is taken for the sensor.
        io.err << kTool << "warning: " << transport->openName
               << " is not on this computer; the line is neither encrypted nor authenticated\n";
    }
    link::CMicroCatComm sensor(platform::MakeTransport(*transport));
    sensor.SetPortName(transport->openName);
    link::QueuedMessageSink sink;
    sensor.SetMessageSink(&sink);
    const link::CtSensorSetup setup{transport->openName, arguments.baud, *arguments.model,
                                    *arguments.average};
    io.err << kTool << "waking the " << link::CtSensorName(setup.model) << " on " << arguments.port
           << " and setting it up\n";
    const std::string failure = link::StartCtSensor(sensor, setup);
    if (!failure.empty()) {
        for (const std::string& line : Lines(failure)) io.err << kTool << line << '\n';
        if (failure != link::kTextCtOpenFailed && failure != link::kTextCtConfigureFailed) {
            io.err << kTool
                   << (sensor.Reply().empty()
                           ? "no answer on the line"
                           : "the last answer on the line: " + Printable(sensor.Reply()))
                   << '\n';
        }
        return kExitFailure;
    }
    // Ctrl+C during the set-up ends the program as usual; from here on it (or SIGTERM, SIGHUP)
    // ends the sampling.
    const InterruptAsCancel interrupt;
    io.err << kTool << "set up; sampling once a second (Ctrl+C ends)\n";
    const bool lineKept = ShowSamples(sensor, sink, arguments.seconds, io);
    link::StopCtSensor(sensor);
    InterruptAsCancel::EndIfAsked();
    return lineKept ? kExitOk : kExitFailure;
}

}  // namespace hydrel::cli
