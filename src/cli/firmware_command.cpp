// hydrel-cli firmware: upgrade the instrument's firmware from a firmware file.

#include <charconv>
#include <ostream>
#include <string>

#include "cli/instrument_session.h"
#include "link/firmware_upgrade.h"

namespace hydrel::cli {
namespace {

// The highest rate an upgrade runs at.
constexpr std::uint32_t kHighestUpgradeRate = 115200;
// Asked in beforeConnect, after the file has passed its check; only OK lets the upgrade go on.
constexpr std::string_view kEraseWarning =
    "Please be aware that all data on the recorder\rwill be erased when upgrading "
    "firmware.\r\rPress Cancel to abort.";

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli firmware FILE.bin [--rate N] [INSTRUMENT OPTIONS]\n\n"
           "Upgrades the instrument's firmware from FILE.bin. The file is checked whole first\n"
           "(its name against the instrument, its layout and its CRC words); a file that fails\n"
           "is refused before anything is sent. The image is then sent at --rate (at most\n"
           "115200 Bd; default the connection's rate), verified by the instrument's CRC or by\n"
           "reading it back, and booted. ALL DATA ON THE RECORDER ARE ERASED: the command asks\n"
           "first unless --yes is given. An upgrade that fails midway leaves the instrument in\n"
           "its boot loader; running the command again completes it. Ctrl+C during the\n"
           "transfer asks first, as the instrument then stays in its boot loader.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 upgraded, 1 refused or failed, 2 wrong usage.\n";
}

}  // namespace

int FirmwareCommand(std::span<const std::string> args, Streams& io) {
    // file and rate are filled by CLI11 and read by the later lambdas; rate stays empty when
    // --rate is not given.
    std::string file;
    std::optional<std::uint32_t> rate;
    InstrumentCommand command{"firmware", PrintHelp};
    command.declareArguments = [&](CLI::App& app) {
        app.add_option("FILE", file);
        // Checked before anything is sent: a rate the instrument has no code for would only
        // be refused once the boot loader runs.
        app.add_option("--rate", rate)->check(ValueCheck([](const std::string& text) {
            std::uint32_t value = 0;
            // from_chars must take the whole text, so "9600x", "-1" and " 9600" are refused; the
            // number must also be one of the instrument's rates from instrument_options.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            const bool known = ec == std::errc() && end == text.data() + text.size() &&
                               IsInstrumentBaudRate(value);
            return known ? "" : "not a line speed of the instrument";
        }));
    };
    command.checkArguments = [&] { return file.empty() ? "no firmware file given" : ""; };
    command.reach = InstrumentCommand::Reach::kUpgrade;
    command.beforeConnect = [&](InstrumentSession& session) {
        // A file that cannot be sent is refused before anyone is asked to give up the recorder.
        if (const std::string problem = link::FirmwareFileProblem(file); !problem.empty()) {
            PrintLinkError(io.err, problem);
            return false;
        }
        // Only an OK answer returns true.
        return session.Ui().MessageBox(kEraseWarning, link::MessageButtons::kOkCancel) ==
               link::MessageAnswer::kOk;
    };
    command.work = [&](InstrumentSession& session) {
        link::CTsComm& link = session.Link();
        // The rate is the --rate value or else the link's current rate, capped at 115200:
        // connected at 1200000 without --rate, or with --rate 600000, the upgrade runs at 115200.
        const std::uint32_t upgradeRate =
            std::min(rate.value_or(link.BaudRate()), kHighestUpgradeRate);
        link::CFirmwareUpgrade upgrade(link);
        if (!upgrade.UpgradeFirmware(file, upgradeRate))
            return link.ErrorText().empty() ? kExitFailure : session.Fail(io);
        io.out << "Firmware upgraded from " << file << '\n';
        return kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
