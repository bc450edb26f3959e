// hydrel-cli ports: the serial ports of this computer.

#include <ostream>

#include "cli/command.h"
#include "link/port_settings.h"
#include "platform/port_discovery.h"

namespace hydrel::cli {

int PortsCommand(std::span<const std::string> args, Streams& io) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        io.out << "Usage: hydrel-cli ports\n\n"
                  "Lists the serial ports of this computer in natural order, and whether the\n"
                  "USB serial adapter driver with the high rates (600000 and 1200000 Bd) and\n"
                  "the latency timer is present.\n";
        return kExitOk;
    }
    if (!args.empty()) {
        io.err << "hydrel-cli ports: unexpected argument '" << args[0] << "'\n";
        return kExitUsage;
    }
    for (const std::string& port : link::GetSerialPortList()) io.out << port << '\n';
    io.out << (platform::FtdiDriverPresent() ? "High-rate adapter driver: present\n"
                                             : "High-rate adapter driver: not present\n");
    return kExitOk;
}

}  // namespace hydrel::cli
