// hydrel-cli status: what the connected instrument is and how it stands.

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>

#include "cli/instrument_session.h"
#include "config/instrument_type.h"
#include "data/system_time.h"

namespace hydrel::cli {
namespace {

// Shorter labels are padded to this width, so "Identification" (14 characters) gets 4 spaces plus
// the separator and its value starts at column 20; a longer label pushes its value right.
constexpr std::size_t kLabelWidth = 18;
// The battery is reported in millivolts, so 3600 becomes 3.60 V.
constexpr double kMillivoltsPerVolt = 1000.0;

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli status [INSTRUMENT OPTIONS]\n\n"
           "Connects to the instrument and prints its identification, firmware, hardware and\n"
           "head serial numbers, instrument type, battery voltage, clock and the clock's\n"
           "offset to this computer, recorder size and free space; then disconnects. An\n"
           "instrument found measuring is asked about before its measurement is stopped.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 the instrument could not be reached or refused, 2 wrong\n"
           "usage.\n";
}

void Row(std::ostream& out, std::string_view label, const std::string& value) {
    std::string padded(label);
    padded.resize(std::max(padded.size(), kLabelWidth), ' ');
    out << padded << ' ' << value << '\n';
}

// The family name, with the raw value when the instrument reports a family this program does
// not know.
std::string TypeText(InstrumentType type) {
    const std::string_view name = InstrumentTypeName(type);
    // Only the exact name "unknown" switches to the raw-number form; for example, a value of 7
    // prints "unknown (7)".
    if (name != "unknown") return std::string(name);
    return "unknown (" + std::to_string(static_cast<int>(type)) + ")";
}

}  // namespace

std::string ClockText(double oleDate) {
    // A zero date is treated as the instrument giving no valid clock and is not formatted.
    if (oleDate == 0.0) return "invalid";
    CSystemTime time;
    // Milliseconds are dropped, so whole seconds are the finest unit shown.
    time.SetFromDateNoMs(oleDate);
    return time.Format("%Y-%m-%d %H:%M:%S");
}

std::string OffsetText(double seconds) {
    char text[64];
    // The sign is always printed: 2.34 gives "+2.3 s …" and -0.5 gives "-0.5 s …".
    std::snprintf(text, sizeof text, "%+.1f s (computer minus instrument)", seconds);
    return text;
}

int StatusCommand(std::span<const std::string> args, Streams& io) {
    InstrumentCommand command{"status", PrintHelp};
    // Every query comes before any output, so a failure leaves no half-printed table behind.
    command.work = [&io](InstrumentSession& session) {
        link::CTsComm& link = session.Link();
        const CTsConf& conf = link.Conf();
        // The values returned carry no failure of their own, so ErrorCode is read after the
        // queries.
        const std::uint16_t millivolts = link.GetBattery();
        if (link.ErrorCode() != 0) return session.Fail(io);
        const double clock = link.GetClock();
        // A zero clock counts as a failure only together with a nonzero error code; without one it
        // is printed as "invalid" by ClockText.
        if (clock == 0.0 && link.ErrorCode() != 0) return session.Fail(io);
        const double offset = link.ClockDifference();
        const std::uint64_t free = link.Recorder().RecorderFreeSpace();
        if (link.ErrorCode() != 0) return session.Fail(io);

        char battery[32];
        std::snprintf(battery, sizeof battery, "%.2f V", millivolts / kMillivoltsPerVolt);
        Row(io.out, "Identification", link.Identification());
        Row(io.out, "Firmware", conf.FirmwareText());
        Row(io.out, "Hardware serial", conf.SerialNumber());
        Row(io.out, "Head serial", conf.HeadSerialNumber());
        Row(io.out, "Instrument type", TypeText(conf.Type()));
        Row(io.out, "Battery voltage", battery);
        Row(io.out, "Instrument clock", ClockText(clock));
        Row(io.out, "Clock offset", OffsetText(offset));
        Row(io.out, "Recorder size", std::to_string(conf.RecorderBytes()) + " bytes");
        Row(io.out, "Recorder free", std::to_string(free) + " bytes");
        return kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
