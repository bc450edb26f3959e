// hydrel-cli ports: the serial ports of this computer.

#include <ostream>

#include "cli/command_line.h"
#include "link/port_settings.h"
#include "platform/port_discovery.h"

namespace hydrel::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli ports\n\n"
           "Lists the serial ports of this computer in natural order, and whether the\n"
           "USB serial adapter driver with the high rates (600000 and 1200000 Bd) and\n"
           "the latency timer is present.\n"
           "\nExit status: 0 listed, 2 wrong usage.\n";
}

}  // namespace

int PortsCommand(std::span<const std::string> args, Streams& io) {
    CommandLine line("ports", PrintHelp);
    if (const auto ended = line.Parse(args, io)) return *ended;
    // Prints one port per line in the order GetSerialPortList gives them; with no ports only the
    // driver line follows.
    for (const std::string& port : link::GetSerialPortList()) io.out << port << '\n';
    // The driver line is printed whether or not any port was found, and the exit code is kExitOk
    // either way.
    io.out << (platform::FtdiDriverPresent() ? "High-rate adapter driver: present\n"
                                             : "High-rate adapter driver: not present\n");
    return kExitOk;
}

}  // namespace hydrel::cli
