// hydrel-cli imm-impedance: the inductive coupler's impedance as the instrument measures it.

#include <ostream>

#include "cli/instrument_options.h"
#include "link/imm.h"

namespace hydrel::cli {

int ImmImpedanceCommand(std::span<const std::string> args, Streams& io) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        io.out << "Usage: hydrel-cli imm-impedance [INSTRUMENT OPTIONS]\n\n"
                  "Connects and prints the inductive coupler's impedance: below 200 with the\n"
                  "coupler open, 1400 or more with it closed round the cable.\n\n"
               << kInstrumentOptionsHelp;
        return kExitOk;
    }
    InstrumentOptions options;
    std::vector<std::string> rest;
    std::string error;
    if (ParseInstrumentOptions(args, options, rest, error) && !rest.empty())
        error = "unexpected argument '" + rest.front() + "'";
    if (!error.empty()) {
        io.err << "hydrel-cli imm-impedance: " << error << '\n';
        return kExitUsage;
    }
    InstrumentSession session;
    if (!session.Prepare(options, io, error)) {
        io.err << "hydrel-cli imm-impedance: " << error << '\n';
        return kExitUsage;
    }
    if (!session.Connect(io)) return kExitFailure;
    const std::int16_t impedance = link::GetIMMImpedance(session.Link());
    if (impedance < 0) return session.Fail(io);
    io.out << impedance << '\n';
    session.Link().Disconnect();
    return kExitOk;
}

}  // namespace hydrel::cli
