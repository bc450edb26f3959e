/*
 * Runs the plot command: reads one recorded data file or its NetCDF conversion into a
 * DeploymentSeries, draws the quick-look page as a PNG, and prints the output path with the
 * series' problem summary. Drawing is tried only after reading succeeds; either failure prints its
 * reason and returns kExitFailure.
 */
#include "cli/plot_command.h"

#include <filesystem>
#include <ostream>
#include <vector>

#include "cli/command_line.h"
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

}  // namespace

int PlotCommand(std::span<const std::string> args, Streams& io) {
    std::vector<std::string> inputs;
    std::string output;
    CommandLine line("plot", PrintHelp);
    line.App().add_option("FILE", inputs);
    line.App().add_option("-o,--output", output);
    if (const auto ended = line.Parse(args, io)) return *ended;
    // FILE collects every positional word, so none or several are caught here as usage errors.
    if (inputs.empty()) return line.UsageError("no data file given", io);
    if (inputs.size() > 1) return line.UsageError("one data file at a time", io);
    const std::string& input = inputs.front();
    // Without -o the page goes beside the input: data/dep.hyq becomes data/dep.png.
    if (output.empty()) output = std::filesystem::path(input).replace_extension(".png").string();

    plot::DeploymentSeries series;
    std::string reason;
    if (!plot::ReadDeploymentFile(input, series, &reason)) {
        io.err << FileTextLines(reason) << '\n';
        return kExitFailure;
    }
    // The page is titled with the input's file name alone, without its folder.
    if (!plot::WriteQuickLookPng(series, std::filesystem::path(input).filename().string(), output,
                                 &reason)) {
        io.err << FileTextLines(reason) << '\n';
        return kExitFailure;
    }
    io.out << output << "  " << plot::ProblemsText(series) << '\n';
    return kExitOk;
}

}  // namespace hydrel::cli
