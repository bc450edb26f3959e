#include "cli/plot_command.h"

#include <filesystem>
#include <ostream>

#include "cli/convert_command.h"
#include "plot/deployment_series.h"
#include "plot/quick_look_page.h"

namespace hydrel::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli plot FILE [-o FILE.png]\n\n"
           "Draws a quick-look page of a deployment into a PNG file (no display needed): speed\n"
           "and direction over time, a progressive vector diagram, a current rose (direction\n"
           "by speed class), pressure, temperature, heading, pitch and roll, and battery.\n"
           "FILE is a recorded data file (.hyq) or the NetCDF file of its conversion (.nc).\n"
           "Gaps are shaded, steps back of the clock marked, and both are named at the top of\n"
           "the page with the records that failed their checksum.\n\n"
           "Options:\n"
           "  -o, --output FILE.png  the page (default: FILE with the extension .png)\n\n"
           "Exit status: 0 drawn, 1 the file could not be read or the page not written,\n"
           "2 wrong usage.\n";
}

int Usage(Streams& io, const std::string& text) {
    io.err << "hydrel-cli plot: " << text << "\nRun 'hydrel-cli plot --help' for help.\n";
    return kExitUsage;
}

}  // namespace

int PlotCommand(std::span<const std::string> args, Streams& io) {
    std::string input;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp(io.out);
            return kExitOk;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size()) return Usage(io, arg + " needs a file name");
            output = args[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return Usage(io, "unknown option '" + arg + "'");
        } else if (!input.empty()) {
            return Usage(io, "one data file at a time");
        } else {
            input = arg;
        }
    }
    if (input.empty()) return Usage(io, "no data file given");
    if (output.empty()) output = std::filesystem::path(input).replace_extension(".png").string();

    plot::DeploymentSeries series;
    std::string reason;
    if (!plot::ReadDeploymentFile(input, series, &reason)) {
        io.err << FileTextLines(reason) << '\n';
        return kExitFailure;
    }
    if (!plot::WriteQuickLookPng(series, std::filesystem::path(input).filename().string(), output,
                                 &reason)) {
        io.err << FileTextLines(reason) << '\n';
        return kExitFailure;
    }
    io.out << output << "  " << plot::ProblemsText(series) << '\n';
    return kExitOk;
}

}  // namespace hydrel::cli
