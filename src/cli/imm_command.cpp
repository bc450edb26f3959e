// hydrel-cli imm-impedance: the inductive coupler's impedance as the instrument measures it.

#include <ostream>

#include "cli/instrument_session.h"
#include "link/imm.h"

namespace hydrel::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli imm-impedance [INSTRUMENT OPTIONS]\n\n"
           "Connects and prints the inductive coupler's impedance: below 200 with the\n"
           "coupler open, 1400 or more with it closed round the cable.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 measured, 1 the instrument could not be reached or refused, 2 wrong\n"
           "usage.\n";
}

}  // namespace

int ImmImpedanceCommand(std::span<const std::string> args, Streams& io) {
    InstrumentCommand command{"imm-impedance", PrintHelp};
    command.work = [&io](InstrumentSession& session) {
        // A negative value means the measurement failed; zero and above is the impedance.
        const std::int16_t impedance = link::GetIMMImpedance(session.Link());
        if (impedance < 0) {
            // Read from the configuration so that a reason can follow Fail's report; the exit code
            // is still the one Fail returns.
            const bool fitted = session.Link().Conf().HasImmHardware();
            const int code = session.Fail(io);
            // The instrument's refusal does not say why; its hardware configuration does.
            if (!fitted)
                io.err << "hydrel-cli imm-impedance: the instrument has no inductive modem "
                          "(its hardware configuration names none)\n";
            return code;
        }
        // Printed as a bare number on its own line.
        io.out << impedance << '\n';
        return kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
