#pragma once
// The NetCDF-CF copy of a run's velocity table: one file per converted data file, with the
// velocity records in the root group and the diagnostics bursts in the group "diagnostics",
// each with its own time. The netCDF library writes the file itself, so it does not go through
// an OutputWriter, but it keeps their rule: written under "NAME.nc.part", renamed by Commit
// when the run succeeds, deleted by Discard (or the destructor) when it fails. Values are
// buffered a block of records at a time and written as one chunk per variable, so memory stays
// flat whatever the length of the deployment.

#include <cstddef>
#include <memory>
#include <string>

#include "data/coord_trans.h"
#include "files/line_columns.h"
#include "files/line_formats_velocity.h"

namespace hydrel {

// What decides the variables of the file; fixed for a run.
struct NetCdfLayout {
    CoordinateSystem coordinates = CoordinateSystem::ENU;
    bool extended = false;  // sound speed used and depth
    bool ctSensor = false;  // conductivity and salinity
    lines::AnalogColumns analog;
};

// The global attributes known when the file is created.
struct NetCdfDescription {
    std::string title;
    std::string source;  // the instrument family
    std::string instrumentSerial;
    std::string headSerial;
    std::string firmware;
    std::string deploymentName;
    std::string comment;
    std::string command;  // program, version and command line, for "history"
};

class NetCdfExport {
public:
    // Records per chunk and per write.
    static constexpr std::size_t kBlockRecords = 16384;
    static constexpr const char* kExtension = ".nc";
    static constexpr const char* kDiagnosticsGroup = "diagnostics";

    NetCdfExport();
    ~NetCdfExport();
    NetCdfExport(const NetCdfExport&) = delete;
    NetCdfExport& operator=(const NetCdfExport&) = delete;

    // Creates `finalPath` under its temporary name with every variable and attribute. False
    // with the reason.
    bool Create(const std::string& finalPath, const NetCdfLayout& layout,
                const NetCdfDescription& description, std::string* reason);
    bool IsOpen() const;
    const std::string& FinalPath() const { return final_path_; }

    // Adds the values of one velocity line, or of a diagnostics line of burst `burst`. False
    // with the reason once a write failed.
    bool Add(const lines::VelocityLine& line, bool diagnostics, int burst, std::string* reason);

    // Writes what is buffered and the attributes known at the end, and closes the file; it
    // keeps its temporary name until Commit.
    bool Finish(int checksumFailures, const std::string& configuration, std::string* reason);
    bool Commit(std::string* reason);
    void Discard();

private:
    struct File;
    // The file's dimensions, variables and attributes; false with the file's reason.
    bool Define(const NetCdfLayout& layout, const NetCdfDescription& description);

    std::unique_ptr<File> file_;
    std::string final_path_;
    lines::AnalogColumns analog_;
};

}  // namespace hydrel
