#pragma once
// The command line of hydrel-sim: serve a simulated instrument (or a simulated serial CT
// sensor) on a pseudo-terminal or a TCP port, or write a generated data file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/ct_sensor.h"
#include "sim/data_file_writer.h"
#include "sim/fault_plan.h"
#include "sim/instrument_options.h"

namespace hydrel::sim {

struct SimCommandLine {
    enum class Action { Serve, MakeFile, Help };
    Action action = Action::Serve;

    // --- Serve ---------------------------------------------------------------------------------
    bool pty = false;
    std::string linkPath;
    std::optional<std::uint16_t> tcpPort;
    std::vector<std::string> recorderFiles;
    std::optional<std::size_t> records;
    bool systemLog = false;  // a system log text file after the preloaded files
    bool pace = false;
    std::string logPath;
    InstrumentOptions instrument;
    FaultPlan faults;
    // A serial CT sensor on the line instead of the instrument.
    std::optional<CtSensorOptions> ctSensor;

    // --- make-file -----------------------------------------------------------------------------
    std::string outPath;
    DataFileOptions file;
};

// Parses the arguments after the program name. False with a message naming the offending
// argument.
bool ParseSimCommandLine(const std::vector<std::string>& args, SimCommandLine& out,
                         std::string& error);

// The --help text.
std::string SimUsage();

}  // namespace hydrel::sim
