// hydrel-cli dump: a raw range of recorder memory to a file, with the retrieval dialog's
// address rules (past the file table unless it is included, whole kilobytes, held to the
// recorder).

#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

#include "app/retrieval_rules.h"
#include "cli/instrument_session.h"
#include "link/recorder.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kTool = "hydrel-cli dump: ";
constexpr std::string_view kFailed = "Unable to read data or\rcancelled by user.";
constexpr long kDefaultAmountKb = 100;

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli dump -o PATH [--offset KB] [--amount KB] [--include-fat] [--all]\n"
           "                      [--no-crc] [INSTRUMENT OPTIONS]\n\n"
           "Reads raw recorder memory into PATH, for service work. The range starts past the\n"
           "recorder's file table (at 0x2A00), or at 0 with --include-fat, plus the offset; it\n"
           "is held to the recorder and ends on a whole kilobyte.\n\n"
           "  --offset KB     kilobytes past the start (default 0)\n"
           "  --amount KB     kilobytes to read (default 100)\n"
           "  --include-fat   start at address 0, the file table included\n"
           "  --all           the whole recorder (--include-fat, offset 0)\n"
           "  --no-crc        do not check the blocks' CRC\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 failed or cancelled, 2 wrong usage.\n";
}

}  // namespace

int DumpCommand(std::span<const std::string> args, Streams& io) {
    std::string output;
    long offsetKb = 0;
    long amountKb = kDefaultAmountKb;
    bool includeFat = false;
    bool all = false;
    bool crc = true;
    InstrumentCommand command{"dump", PrintHelp};
    command.parseArguments = [&](const std::vector<std::string>& rest) -> std::string {
        constexpr long kMost = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const std::string& a = rest[i];
            const bool hasValue = i + 1 < rest.size();
            if (a == "-o" && hasValue) {
                output = rest[++i];
            } else if (a == "--offset" && hasValue) {
                if (!ParseWhole(rest[++i], 0, kMost, offsetKb)) return "--offset needs kilobytes";
            } else if (a == "--amount" && hasValue) {
                if (!ParseWhole(rest[++i], 1, kMost, amountKb)) return "--amount needs kilobytes";
            } else if (a == "--include-fat") {
                includeFat = true;
            } else if (a == "--all") {
                all = true;
            } else if (a == "--no-crc") {
                crc = false;
            } else {
                return "unexpected or incomplete argument '" + a + "'";
            }
        }
        if (output.empty()) return "-o PATH is needed";
        return {};
    };
    command.work = [&](InstrumentSession& session) {
        link::CTsComm& link = session.Link();
        const std::uint64_t capacity = link.Conf().RecorderBytes();
        if (all) {
            includeFat = true;
            offsetKb = 0;
            amountKb = static_cast<long>(capacity / 1024);
        }
        const auto range =
            app::ComputeDumpRange(static_cast<std::uint64_t>(offsetKb),
                                  static_cast<std::uint64_t>(amountKb), includeFat, capacity);
        if (!range) {
            io.err << kTool << link::DisplayText(kFailed) << '\n';
            return kExitFailure;
        }
        link.SetShowErrors(false);
        std::filesystem::path kept;
        if (!link.Recorder().DumpToFile(range->start, range->end, output, crc, &kept)) {
            io.err << kTool << link::DisplayText(kFailed) << '\n';
            if (!link.ErrorText().empty())
                io.err << kTool << link::DisplayText(link.ErrorText()) << '\n';
            if (!kept.empty())
                io.err << kTool << "the data received so far are in " << kept.string() << '\n';
            return kExitFailure;
        }
        char rangeText[96];
        std::snprintf(rangeText, sizeof rangeText, " (0x%llX to 0x%llX)",
                      static_cast<unsigned long long>(range->start),
                      static_cast<unsigned long long>(range->end));
        io.out << link::DisplayText("Data saved in file:\r" + output) << rangeText << '\n';
        return kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
