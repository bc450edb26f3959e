#pragma once
// A recorded binary data file: its configuration head (recovered, or defaults when it is
// missing), the time of its first and last valid record, and the record-by-record reading of
// the conversion with resynchronisation on damaged data, time-span selection and detection of
// time discrepancies. It also makes the two file fixes: a copy with a complete configuration
// in front ("_rep") and a copy cut before a time discrepancy ("_trunc").

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/record_framing.h"
#include "data/system_time.h"
#include "files/ts_file_config_scan.h"
#include "files/ts_file_prompt.h"
#include "files/ts_file_record_size.h"
#include "files/ts_file_source.h"

namespace hydrel {

// One record handed out by the reader. `data` stays valid until the next call of NextRecord.
struct FileRecord {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::uint64_t offset = 0;  // file position of the sync byte
    int beams = 0;             // geometry of the record
    int cells = 0;
};

// Results of CheckRecordTime.
inline constexpr int kRecordSkip = -1;
inline constexpr int kRecordConvert = 0;
inline constexpr int kRecordStop = 1;

class CTsFile {
public:
    // Extra bytes of the head a file gets from a repair.
    static constexpr std::size_t kRepairedHeadBytes = 784;

    explicit CTsFile(bool interactive = false, TsFilePrompt* prompt = nullptr);
    ~CTsFile();
    CTsFile(const CTsFile&) = delete;
    CTsFile& operator=(const CTsFile&) = delete;

    // Opens the file, recognises its type, recovers the configuration and finds the first and
    // last valid record. With `offerRepair` a file with a missing or misplaced configuration
    // gets the question whether to make a repaired copy; yes makes the copy and goes on with
    // it (Path() then names it). False after reporting the failure (LastMessage()).
    bool Open(const std::string& path, bool verifyChecksums, bool offerRepair);
    // The same for data held in memory that `name` names (the name gives the type): the
    // reading, the repair and the conversion run as on the file, without the disk. A repaired
    // copy stays in memory; no truncated copy is made.
    bool OpenMemory(const std::string& name, std::vector<std::uint8_t> bytes, bool verifyChecksums,
                    bool offerRepair);
    void Close();
    bool IsOpen() const { return source_.IsOpen(); }

    // The configuration scan of the first block of the file.
    bool ReadConfiguration(bool verifyChecksums);
    // First and last valid record times.
    bool IndexRecords();
    // Writes the repaired copy and reopens on it; `newPath` receives its path.
    bool Repair(std::string& newPath);
    // After a conversion: with a time discrepancy found and truncation offered, asks whether
    // to write the truncated copy and writes it on yes. Returns the copy's path when made.
    std::string OfferTruncate();
    // Writes the truncated copy without asking; false when no discrepancy was found or the
    // copy failed (LastMessage() says why).
    bool Truncate(std::string& newPath);

    // --- Record-by-record reading ---------------------------------------------------------
    // Starts the reading at DataStart, with the span and options for the run.
    void BeginReading(OleDate spanStart, OleDate spanEnd);
    // The next record that passes the size rules, or false at the end of the data.
    bool NextRecord(FileRecord& record);
    // Moves the reading position to one byte after the start of `record` (its checksum
    // failed: the next search for a record starts inside it).
    void ResyncInside(const FileRecord& record);
    // Time tests of the record's clock: discrepancy, then span. kRecordSkip, kRecordConvert or
    // kRecordStop.
    int CheckRecordTime(const FileRecord& record);
    // Percent of the file read (0-100), by position and, with a span, by the share of the
    // time covered.
    int Progress() const;

    // --- State -------------------------------------------------------------------------------
    const std::string& Path() const { return path_; }
    const std::string& LastMessage() const { return message_; }
    // What Open had to make up or could not match, one line each: missing configuration
    // records replaced by defaults, a configuration found out of place, a configuration of
    // another instrument type than the extension says. Empty for a sound file.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    std::uint64_t Size() const { return source_.Size(); }
    InstrumentType Type() const { return type_; }
    const CTsConf& Conf() const { return conf_; }
    CTsConf& Conf() { return conf_; }
    const CConfig& Plan() const { return plan_; }
    const ConfigScan& ConfigFound() const { return found_; }
    bool ConfigMisplaced() const { return found_.misplaced; }
    std::uint64_t DataStart() const { return data_start_; }
    int Beams() const { return beams_; }
    int Cells() const { return cells_; }
    double VelocityScale() const { return velocity_scale_; }
    OleDate FirstRecordTime() const { return first_record_; }
    OleDate LastRecordTime() const { return last_record_; }
    OleDate FirstConvertedTime() const { return first_converted_; }
    OleDate LastConvertedTime() const { return last_converted_; }
    std::uint64_t TruncateAt() const { return truncate_at_; }
    // Bytes at the end of the data that start a record the file does not complete (a download
    // split into parts cuts the record at its end); 0 when the data ends on a record boundary.
    std::uint64_t IncompleteTailBytes() const { return incomplete_tail_; }
    int BadDataCount() const { return bad_data_; }

    // Options set by the caller before Open or the reading.
    bool CustomGeometry = false;  // Beams and Cells given by the caller, never overridden
    int PresetBeams = 3;          // the caller's beams with CustomGeometry
    int PresetCells = 1;
    bool IgnoreTimeDiscrepancies = false;
    bool OfferTruncation = true;
    bool Interactive = false;

private:
    bool Fail(const std::string& text);
    void NoteWarnings(const std::string& text);
    void Report(const std::string& text);
    void ResetState();
    bool OpenSource(bool verifyChecksums, bool offerRepair);
    bool FinishOpen(bool offerRepair);
    bool WriteRepairedCopy(const std::string& newPath, std::span<const std::uint8_t> head);
    std::string MissingConfigurationText() const;
    void DefaultGeometry();
    void ApplyGeometryToMissingRecords();
    void LoadPlan();
    bool DiscrepancyTestApplies() const;
    bool FindFirstRecord();
    bool FindLastRecord();
    ReaderGeometry Geometry() const;
    void UpdateProgressLimit();

    TsFilePrompt* prompt_;
    std::string path_;
    std::string message_;
    std::vector<std::string> warnings_;
    TsFileSource source_;
    std::unique_ptr<SequentialWindow> window_;
    CTsConf conf_;
    CConfig plan_;
    InstrumentType type_ = InstrumentType::Hydrel;
    bool wpb_file_ = false;
    bool verify_ = true;
    ConfigScan found_;
    std::uint64_t data_start_ = 0;
    int beams_ = 3;
    int cells_ = 1;
    double velocity_scale_ = 0.001;
    OleDate first_record_;
    OleDate last_record_;
    OleDate span_start_;
    OleDate span_end_;
    OleDate previous_record_;
    OleDate first_converted_;
    OleDate last_converted_;
    std::uint64_t truncate_at_ = 0;
    std::uint64_t incomplete_tail_ = 0;
    int bad_data_ = 0;
    bool after_good_ = true;  // the next damaged byte starts a new damaged stretch
    std::uint64_t progress_span_bytes_ = 0;
};

}  // namespace hydrel
