// hydrel-cli clock: shows the instrument clock, or sets it and reads it back.

#include <ostream>
#include <string>

#include "app/date_time_text.h"
#include "cli/instrument_session.h"
#include "data/system_time.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kNow = "now";

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli clock [--set now|\"YYYY-MM-DD hh:mm:ss\"] [INSTRUMENT OPTIONS]\n\n"
           "Without --set: prints the instrument clock and its offset to this computer's\n"
           "clock. With --set: sets the instrument clock to this computer's local time (now)\n"
           "or to the given local time (years 1990 to 2089), then reads it back.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 the instrument could not be reached or refused, 2 wrong\n"
           "usage.\n";
}

}  // namespace

int ClockCommand(std::span<const std::string> args, Streams& io) {
    // Absent means the clock is only shown; "now" and a given time both set it.
    std::optional<std::string> setting;
    std::optional<CSystemTime> wanted;
    InstrumentCommand command{"clock", PrintHelp};
    command.declareArguments = [&](CLI::App& app) { app.add_option("--set", setting); };
    // The time is parsed before any connection, so a bad --set is reported as a usage error.
    command.checkArguments = [&]() -> std::string {
        if (setting && *setting != kNow) {
            // "now" leaves `wanted` empty; the computer's time is then taken at work time, just
            // before setting.
            wanted = app::ParseDateTime(*setting);
            if (!wanted)
                return "--set " + *setting + ": not a time \"YYYY-MM-DD hh:mm:ss\" (1990-2089)";
        }
        return {};
    };
    command.work = [&](InstrumentSession& session) {
        link::CTsComm& link = session.Link();
        // The reading also measures where in its second the computer's clock is, so that the
        // clock is set on the right second.
        double clock = link.GetClock();
        // A reading of 0.0 means the instrument could not be read.
        if (clock == 0.0) return session.Fail(io);
        if (setting) {
            const CSystemTime time = wanted ? *wanted : app::ComputerLocalNow();
            if (!link.SetClock(time)) return session.Fail(io);
            io.out << "Clock set to       " << time.Format("%Y-%m-%d %H:%M:%S") << '\n';
            // Read back, so the printed clock and offset show what the instrument now holds.
            clock = link.GetClock();
            if (clock == 0.0) return session.Fail(io);
        }
        io.out << "Instrument clock   " << ClockText(clock) << '\n';
        io.out << "Clock offset       " << OffsetText(link.ClockDifference()) << '\n';
        return kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
