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
    // Every option lands in these locals; the three lambdas below capture them by reference, so
    // work reads the values CLI11 parsed.
    long amountKb = kDefaultAmountKb;
    bool includeFat = false;
    bool all = false;
    bool crc = true;
    InstrumentCommand command{"dump", PrintHelp};
    command.declareArguments = [&](CLI::App& app) {
        // The largest int, kept as a long, is the upper bound for both kilobyte options.
        constexpr long kMost = std::numeric_limits<int>::max();
        // Builds a check that accepts whole numbers from lowest up to kMost and returns an empty
        // string when the text is accepted; offset may be 0, but amount needs at least 1.
        const auto kilobytes = [](long lowest) {
            return ValueCheck([lowest](const std::string& text) -> std::string {
                long value = 0;
                return ParseWhole(text, lowest, kMost, value) ? "" : "needs kilobytes";
            });
        };
        app.add_option("-o", output);
        app.add_option("--offset", offsetKb)->check(kilobytes(0));
        app.add_option("--amount", amountKb)->check(kilobytes(1));
        app.add_flag("--include-fat", includeFat);
        app.add_flag("--all", all);
        // The '!' makes this a negated flag: giving --no-crc stores false in crc, which otherwise
        // stays true.
        app.add_flag("!--no-crc", crc);
    };
    command.checkArguments = [&]() -> std::string {
        // An empty string means the arguments are fine; -o is the only required one.
        return output.empty() ? "-o PATH is needed" : "";
    };
    command.work = [&](InstrumentSession& session) {
        link::CTsComm& link = session.Link();
        const std::uint64_t capacity = link.Conf().RecorderBytes();
        // --all overrides offset, amount and include-fat. The amount is the capacity in whole
        // kilobytes: 4194304 bytes gives 4096 KB, and any remainder below 1024 bytes is dropped by
        // the division.
        if (all) {
            includeFat = true;
            offsetKb = 0;
            amountKb = static_cast<long>(capacity / 1024);
        }
        // Both counts are non-negative by the checks or by --all, so the casts keep their values;
        // an empty result means no range could be fitted, and it is reported with the same text as
        // a failed read.
        const auto range =
            app::ComputeDumpRange(static_cast<std::uint64_t>(offsetKb),
                                  static_cast<std::uint64_t>(amountKb), includeFat, capacity);
        if (!range) {
            io.err << kTool << link::DisplayText(kFailed) << '\n';
            return kExitFailure;
        }
        // The link's own error display is off for the read; when the read fails, its ErrorText is
        // printed below instead.
        link.SetShowErrors(false);
        // Filled with the path of the partial data when a read stops partway, and printed only
        // when it is not empty.
        std::filesystem::path kept;
        if (!link.Recorder().DumpToFile(range->start, range->end, output, crc, &kept)) {
            io.err << kTool << link::DisplayText(kFailed) << '\n';
            if (!link.ErrorText().empty())
                io.err << kTool << link::DisplayText(link.ErrorText()) << '\n';
            if (!kept.empty())
                io.err << kTool << "the data received so far are in " << kept.string() << '\n';
            return kExitFailure;
        }
        // 96 bytes hold the text and two 64-bit addresses of at most 16 hex digits each.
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
