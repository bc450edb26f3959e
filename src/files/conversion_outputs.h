#pragma once
// The output files of one conversion run. Each is opened on the first record that needs it,
// so a run creates only the files its records feed; burst outputs get a new numbered file at
// each burst. Every file is written under a temporary name and only takes its final name when
// the whole run succeeds; a failed run deletes them all.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/output_sink.h"
#include "platform/file_identity.h"

namespace hydrel {

enum class OutputKind {
    Header,           // .hdr
    StateLog,         // .ssl
    Table,            // .dat
    Diagnostics,      // .dia
    TableEnu,         // _ENU.dat
    Sensor,           // .sen
    VelocityHeader,   // .vhd
    VelocimeterBin,   // .adv
    BeamVelocity,     // .v1-.v4
    BeamAmplitude,    // .a1-.a4
    BeamCorrelation,  // .c1-.c4
    ProfileCsv,       // .csv
    HighResolution,   // .hr2
    Nmea,             // .nmea
    WaveHeader,       // .whd
    WaveData,         // .wad
    WaveLevel,        // .lev
    WaveParameters,   // .wap
    WaveBands,        // .wbd
    WaveSpectrum,     // .was
    WaveFourier,      // .wcf
    Stage,            // .stg
    ProbeCheck,       // .pck
    Range,            // .ra1-.ra4
};

// The extension of `kind`; beam files take the beam number (1-4) as `index`.
std::string OutputExtension(OutputKind kind, int index);

// The output path: base, the burst number as three digits when `burst` > 0, the extension.
std::string OutputPath(const std::string& base, OutputKind kind, int index, int burst);

// The output base of a run: the given path without the extension of its file name. A "." in
// a folder name is left alone.
std::string StripOutputExtension(const std::string& path);

// Whether `name` (a file name) is one a run whose base has the file name `baseName` may write:
// the base and an output extension; with `numbered` (burst files) also the base, a three-digit
// burst number and an output extension.
bool IsOutputName(std::string_view name, std::string_view baseName, bool numbered);

// Whether the outputs of runs with the bases `a` and `b` (file names, in one folder) could
// have a name in common, so that one run would replace or remove the other's files.
bool OutputNamesMeet(std::string_view a, std::string_view b, bool numbered);

class OutputSet {
public:
    // `inputs` are the files the run reads: no output may take the place of one of them. The
    // outputs are made by `sink`: real files unless the run is given another.
    OutputSet(std::string base, bool append, std::vector<platform::FileIdentity> inputs = {},
              OutputSink& sink = FileOutputs());

    // The open file of `kind` (and beam `index`); opens it on first use. With `burst` > 0 the
    // file is the one of that burst: a different burst finishes the previous file. nullptr
    // when the file cannot be opened, Message() then holds "<path>\rUnable to open file." and
    // the system's reason; or when the path names an input of the run.
    OutputFile* Get(OutputKind kind, int index = 0, int burst = 0);
    bool IsOpen(OutputKind kind, int index = 0) const;
    // The final paths of every file opened for `kind` (and beam `index`), in opening order:
    // one, or one per burst.
    std::vector<std::string> PathsOf(OutputKind kind, int index = 0) const;

    // Finishes every file and gives each its final name; `produced` receives the final paths
    // in the order the files were opened. False (and every file deleted) on a write error.
    bool CommitAll(std::vector<std::string>& produced);
    // Removes the files an earlier run left under this base that this run did not write (a
    // run owns every output name of its base; burst-numbered ones with `numbered`), never an
    // input. Nothing with append. Call after CommitAll.
    void RemoveEarlierOutputs(const std::vector<std::string>& produced, bool numbered);
    // Deletes every file of the run.
    void DiscardAll();

    const std::string& Message() const { return message_; }
    const std::string& Base() const { return base_; }

private:
    struct Slot {
        std::unique_ptr<OutputFile> writer;
        int burst = 0;
    };
    using Key = std::pair<OutputKind, int>;

    // False with Message() set when `path` names an input of the run.
    bool KeepsInputs(const std::string& path);

    std::string base_;
    bool append_;
    OutputSink& sink_;
    std::vector<platform::FileIdentity> inputs_;
    std::map<Key, Slot> open_;
    // Every file of the run, in opening order, including finished burst files.
    std::vector<std::unique_ptr<OutputFile>> finished_;
    std::vector<OutputFile*> order_;
    std::map<Key, std::vector<std::string>> paths_;
    std::string message_;
};

}  // namespace hydrel
