#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/temporary_registry.h"

int main(int argc, char** argv) {
    // Numbers in every output use "." whatever the user's locale; dates may follow it.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    // Ctrl+C or SIGTERM never leaves a half-written output behind.
    hydrel::platform::RemoveTemporariesOnTerminationSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    hydrel::cli::Streams io{std::cout, std::cerr};
    return hydrel::cli::Run(args, io);
}
