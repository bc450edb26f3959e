#pragma once
// The state of one conversion run: the outputs, the decoders, the line formatters, the checksum
// control and the counters. Used by Convert only.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/coord_trans.h"
#include "data/current_data.h"
#include "data/ins_data.h"
#include "data/sensor_data.h"
#include "data/wave_data.h"
#include "files/conversion_checksum.h"
#include "files/conversion_outputs.h"
#include "files/conversion_request.h"
#include "files/conversion_result.h"
#include "files/header_file.h"
#include "files/line_formats_profile.h"
#include "files/line_formats_velocimeter.h"
#include "files/line_formats_velocity.h"
#include "files/netcdf_export.h"
#include "files/system_state_log.h"
#include "files/ts_file.h"

namespace hydrel {

class ConversionRun {
public:
    ConversionRun(CTsFile& file, const ConversionRequest& request, ConversionCounters& counters);

    bool Run(std::string& message);

private:
    using Record = std::span<const std::uint8_t>;

    bool Selected(std::uint32_t bits) const { return (request_.selection & bits) != 0; }
    bool Setup();
    bool ReadRecords();
    bool NotStopped();
    enum class Step { Next, Stop, Fail };
    Step ProcessRecord(const FileRecord& record);
    bool Dispatch(Record record, bool checksumFailed);
    bool Finish();
    HeaderContent HeaderDescription() const;
    bool WriteHeader();
    // The NetCDF-CF copy of the velocity and diagnostics tables: created with the first line,
    // finished and renamed before the text outputs, removed again when they fail.
    bool CreateNetCdf();
    bool ToNetCdf(const lines::VelocityLine& line, bool diagnostics);
    bool CommitNetCdf();
    void WithdrawNetCdf();
    // The end-of-run summary of the velocimeter's velocity headers, to the .vhd and, as
    // `velocityHeaderText_`, to the header.
    bool WriteVelocityHeaderSummary();
    void ConfigureDecoders();
    bool SetupTransformation();
    // Transforms the velocities of beams 1-3 of every cell of `current_` with the attitude of
    // `sensor_`; false on a matrix error (message set).
    bool Transform(int cells);
    bool Write(OutputKind kind, const std::string& text, int index = 0, int burst = 0);
    // Hands a full block of `out` to the system; false (message set) once writing failed.
    bool Flushed(OutputFile& out);
    OutputFile* Out(OutputKind kind, int index = 0, int burst = 0);
    // Notes an output file for the header's column descriptions; `index` is the beam of the
    // per-beam files (1-4).
    void NoteOutput(OutputKind kind, ColumnTable columns, int index = 0);
    // The header's list of produced files: each noted file under every name it was written
    // to (one per burst with burst files).
    std::vector<HeaderOutputFile> DescribedFiles() const;
    int Burst() const { return request_.burstFiles ? burst_ : 0; }

    // Writers by record family.
    bool VelocityRecord(Record record);
    bool DiagnosticsHeader(Record record);
    bool SensorRecord(Record record);
    bool FileMark(Record record);
    bool ProbeCheck(Record record);
    bool VelocimeterRecord(Record record, bool checksumFailed);
    bool VelocimeterSystem(Record record, bool checksumFailed);
    bool VelocimeterHeader(Record record);
    bool ProfileRecord(Record record);
    bool WriteProfile(Record record, bool interpolated);
    bool MaybeInterpolate(Record record);
    bool WaveRecord(Record record, bool checksumFailed);
    bool OnboardWave(Record record);
    bool StageRecord(Record record);
    bool InertialRecord(Record record);
    bool LabVelocimeter(Record record);

    CTsFile& file_;
    const ConversionRequest& request_;
    ConversionCounters& counters_;
    OutputSet outputs_;
    std::string message_;
    std::string line_;

    CCurrentData current_;
    CSensorData sensor_;
    CWaveData wave_;
    CINSData ins_;
    CCoordTrans trans_;
    bool transform_ = false;
    CoordinateSystem coordinates_ = CoordinateSystem::ENU;
    std::optional<lines::VelocityTableFormatter> velocity_;
    lines::AnalogColumns analog_;
    lines::ProfileSensorColumns profileColumns_;
    CSystemStateLog stateLog_;
    OutputFile* stateLogOut_ = nullptr;  // while the state log is written
    ChecksumControl checksum_;
    NetCdfExport netcdf_;
    bool netcdfCreated_ = false;
    int netcdfRecords_ = 0;  // the records the .nc holds, whichever text tables are written
    lines::VelocityLine velocityLine_;

    int recordsTaken_ = 0;         // records that passed the checks and the time tests
    int burst_ = 0;                // burst number of the burst outputs
    int fileMark_ = 0;             // the file-mark number of the last annotation
    std::uint32_t waveValue_ = 0;  // values of the current .lev burst
    bool firstLevelBurst_ = true;
    std::uint32_t velocimeterSamples_ = 0;
    bool advHeaderWritten_ = false;
    bool csvHeaderWritten_ = false;
    bool spectrumFrequenciesWritten_ = false;
    bool waveParametersWritten_ = false;
    lines::ProfileCounters profileCounters_;
    // The cell geometry of the last profile written, for the header's cell distances.
    lines::ProfileGeometry profileGeometry_;
    int profileCells_ = 0;
    lines::VelocityHeaderSummary velocityHeaders_;
    bool enuTableWritten_ = false;  // the velocimeter's second table, in ENU
    std::string velocityHeaderText_;
    std::vector<std::uint8_t> previousProfile_;
    double previousProfileTime_ = 0.0;
    std::vector<std::uint8_t> interpolated_;
    std::vector<std::uint8_t> unverified_;
    // The column table of each output file, noted under its name without a burst number.
    struct NotedOutput {
        OutputKind kind;
        int index;
        HeaderOutputFile file;
    };
    std::vector<NotedOutput> described_;
    // Per output kind and beam file: the column table described so far.
    static constexpr std::size_t kNotedIndexes = 5;
    static constexpr std::size_t kOutputKinds = static_cast<std::size_t>(OutputKind::Range) + 1;
    std::array<std::optional<ColumnTable>, kOutputKinds * kNotedIndexes> noted_{};
};

}  // namespace hydrel
