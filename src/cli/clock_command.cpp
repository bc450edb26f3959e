// hydrel-cli clock: shows the instrument clock, or sets it and reads it back.

#include <cstdio>
#include <ctime>
#include <ostream>
#include <string>

#include "cli/instrument_session.h"
#include "data/system_time.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kNow = "now";
// The instrument keeps two-digit years: 90-99 are the 1990s, 00-89 2000-2089.
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2089;
constexpr std::size_t kTimeTextLength = 19;  // "YYYY-MM-DD hh:mm:ss"

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli clock [--set now|\"YYYY-MM-DD hh:mm:ss\"] [INSTRUMENT OPTIONS]\n\n"
           "Without --set: prints the instrument clock and its offset to this computer's\n"
           "clock. With --set: sets the instrument clock to this computer's local time (now)\n"
           "or to the given local time (years 1990 to 2089), then reads it back.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 the instrument could not be reached or refused, 2 wrong\n"
           "usage.\n";
}

// "YYYY-MM-DD hh:mm:ss" as calendar fields; nullopt unless it is a real time in the
// instrument's years.
std::optional<CSystemTime> ParseTime(const std::string& text) {
    if (text.size() != kTimeTextLength) return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                    &second, &tail) != 6)
        return std::nullopt;
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const CSystemTime time(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(hour),
                           static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second));
    // 2024-02-30 and the like are no date: they do not survive the round trip.
    if (!time.ToOleDate().valid) return std::nullopt;
    CSystemTime back;
    back.SetFromDateNoMs(time.GetDate());
    if (back != time) return std::nullopt;
    return time;
}

CSystemTime ComputerLocalNow() {
    const std::int64_t seconds = std::time(nullptr);
    CSystemTime now;
    now.SetFromTimeT(&seconds);
    return now;
}

}  // namespace

int ClockCommand(std::span<const std::string> args, Streams& io) {
    std::optional<std::string> setting;
    std::optional<CSystemTime> wanted;
    InstrumentCommand command{"clock", PrintHelp};
    command.parseArguments = [&](const std::vector<std::string>& rest) -> std::string {
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == "--set" && i + 1 < rest.size() && !setting)
                setting = rest[++i];
            else
                return rest[i] == "--set" ? "--set needs a value (now or \"YYYY-MM-DD hh:mm:ss\")"
                                          : "unexpected argument '" + rest[i] + "'";
        }
        if (setting && *setting != kNow) {
            wanted = ParseTime(*setting);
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
        if (clock == 0.0) return session.Fail(io);
        if (setting) {
            const CSystemTime time = wanted ? *wanted : ComputerLocalNow();
            if (!link.SetClock(time)) return session.Fail(io);
            io.out << "Clock set to       " << time.Format("%Y-%m-%d %H:%M:%S") << '\n';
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
