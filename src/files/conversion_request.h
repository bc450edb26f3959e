#pragma once
// Everything a conversion run is asked to do: where the outputs go, which of them, for which
// time span, and the options of the conversion dialogs.

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "config/analog_input.h"
#include "data/system_time.h"
#include "files/output_sink.h"
#include "platform/file_identity.h"

namespace hydrel {

// Bits of the output selection word; each names the files it switches on.
namespace output_selection {
inline constexpr std::uint32_t kHeader = 0x0001;             // .hdr
inline constexpr std::uint32_t kVelocity = 0x0002;           // .dat, .v1-.v4, .vhd, .pck, .hr2
inline constexpr std::uint32_t kAmplitude = 0x0004;          // .a1-.a4
inline constexpr std::uint32_t kSensors = 0x0008;            // .sen, .stg
inline constexpr std::uint32_t kDiagnostics = 0x0010;        // .dia
inline constexpr std::uint32_t kRange = 0x0020;              // .ra1-.ra4
inline constexpr std::uint32_t kWave = 0x0040;               // .wad, .whd, .wap, .wbd, .was, .wcf
inline constexpr std::uint32_t kWaveOption = 0x0080;         // no file of its own
inline constexpr std::uint32_t kWavePressure = 0x0100;       // .lev
inline constexpr std::uint32_t kVelocimeterBinary = 0x0200;  // .adv
inline constexpr std::uint32_t kWaveSpectrum = 0x0400;       // no file of its own
inline constexpr std::uint32_t kCorrelation = 0x0800;        // .c1-.c4
inline constexpr std::uint32_t kProfile = 0x1000;            // .dat of profile records
inline constexpr std::uint32_t kProfileCsv = 0x2000;         // .csv
inline constexpr std::uint32_t kSystemState = 0x4000;        // .ssl
inline constexpr std::uint32_t kServiceX = 0x8000;           // set by the service switch x only
inline constexpr std::uint32_t kNmea = 0x10000;              // .nmea
inline constexpr std::uint32_t kNetCdf = 0x20000;            // .nc

// What the conversion dialog selects when the user does not customise it.
inline constexpr std::uint32_t kDefault = 0x437F;
}  // namespace output_selection

// Receives the progress of a run in percent (0-100), each time it grows.
using ProgressCallback = std::function<void(int percent)>;

// Told when a run was told to stop (after the file name).
inline constexpr const char* kConversionCancelled = "\rConversion cancelled.";

struct ConversionRequest {
    // Path of the outputs without extension; the text after the last "." of the file name
    // (never of a folder) is dropped.
    std::string outputBase;
    // Where the outputs are written; nullptr: real files.
    OutputSink* sink = nullptr;
    OleDate spanStart;  // invalid: from the first record
    OleDate spanEnd;    // invalid: all data
    std::uint32_t selection = output_selection::kDefault;
    bool burstFiles = false;
    bool verifyChecksums = true;
    bool append = false;
    bool includeVelocityTime = false;
    bool profileInterpolation = false;
    bool ignoreTimeDiscrepancies = false;
    bool analogScaling = false;
    // The two analog input definitions used with analogScaling; nullptr: raw counts.
    const CAnalogInput* analogInput1 = nullptr;
    const CAnalogInput* analogInput2 = nullptr;
    bool production = false;       // service switch prod: pressure-sensor columns
    bool shortWaveLines = false;   // service switch qw208: short wave-parameter lines
    bool includeFileMark = false;  // laboratory velocimeter: print the file-mark column
    std::string delimiter = ";";   // column delimiter of the .csv only
    // Coordinate system of the printed velocities (0 ENU, 1 XYZ, 2 BEAM); -1 keeps the one
    // the instrument recorded in. A transformation needs the head configuration.
    int coordinateSystem = -1;
    ProgressCallback progress;
    // Asked before each record: a run told to stop ends as failed (kConversionCancelled), and
    // like every failed run leaves no output behind, not even under a temporary name.
    std::stop_token stop;
    // The program, its version and the command that asked for the run, for the history of
    // the self-describing outputs (.nc).
    std::string command;
    // Files that no output may take the place of (the other inputs of a batch); the converted
    // file itself is always one.
    std::vector<platform::FileIdentity> inputs;
};

}  // namespace hydrel
