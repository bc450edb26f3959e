/*
 * Converts one opened CTsFile into its selected outputs. Convert builds a ConversionRun whose Run
 * calls Setup, ReadRecords, NotStopped and Finish in that order, and any failure discards every
 * text output and the NetCDF file. ReadRecords passes each record through the checksum test, the
 * time check and the state log, then to Dispatch. NoteOutput collects the columns each output
 * holds so the header written in Finish can describe them. Outputs get their final names only in
 * Finish, through CommitNetCdf and CommitAll.
 */
#include "files/conversion.h"

#include <algorithm>
#include <iterator>

#include "config/config_records.h"
#include "data/record_checksum.h"
#include "data/record_ids.h"
#include "files/conversion_run.h"

namespace hydrel {
namespace {

namespace id = record_id;
namespace sel = output_selection;

constexpr const char* kWavoNeedsConfiguration =
    "\rThe configuration is required for Wavo processing.";
// Starts with "\r" because it is appended after the file path.
constexpr const char* kNoRecordInSpan = "\rNo data record in the time span: nothing converted.";
// The probe check carries a valid checksum from this firmware version on.
constexpr double kProbeChecksumFirmware = 1.06;
// A Hydrel whose user configuration holds this value at offset 12 samples at 4 Hz with
// whole-second clocks; its lines get synthetic milliseconds.
constexpr std::size_t kSampleRateOffset = 12;
// Example: a Hydrel user configuration holding 128 at offset 12 turns on synthetic milliseconds.
constexpr std::uint16_t kFourHertzSampling = 128;
// A Cirrova configured for a Z-cell head has this bit of the test-mode word set (the word is
// negative).
constexpr std::uint16_t kZCellSystemBit = 0x8000;

// Firmware older than 1.06, such as 1.05, has its probe checksum skipped.
bool SkipsProbeChecksum(const CTsFile& file) {
    return file.Conf().FirmwareVersion() < kProbeChecksumFirmware;
}

// The files no output of the run may replace: the request's and the converted file itself.
std::vector<platform::FileIdentity> RunInputs(const CTsFile& file,
                                              const ConversionRequest& request) {
    // A copy, so the request's own list is left unchanged.
    std::vector<platform::FileIdentity> inputs = request.inputs;
    if (const auto own = platform::IdentityOf(file.Path())) inputs.push_back(*own);
    return inputs;
}

}  // namespace

// Outputs go to the request's sink when one is given, and to files otherwise; the base has its
// output extension removed.
ConversionRun::ConversionRun(CTsFile& file, const ConversionRequest& request,
                             ConversionCounters& counters)
    : file_(file),
      request_(request),
      counters_(counters),
      outputs_(StripOutputExtension(request.outputBase), request.append, RunInputs(file, request),
               request.sink != nullptr ? *request.sink : FileOutputs()),
      stateLog_(file.Type()),
      checksum_(request.verifyChecksums, SkipsProbeChecksum(file)) {}

bool Convert(CTsFile& file, const ConversionRequest& request, ConversionCounters& counters,
             std::string& message) {
    // Counters are reset before the open check, so a failed call leaves none from an earlier run.
    counters = ConversionCounters{};
    if (!file.IsOpen()) {
        message = file.Path() + "\rFile not found.";
        return false;
    }
    ConversionRun run(file, request, counters);
    return run.Run(message);
}

bool ConversionRun::Run(std::string& message) {
    counters_.dataFilePath = file_.Path();
    // The steps short-circuit, so a failed step ends the run before the later ones start.
    const bool ok = Setup() && ReadRecords() && NotStopped() && Finish();
    if (!ok) {
        // All outputs are discarded and the output list is cleared, so a failed run reports no
        // files.
        outputs_.DiscardAll();
        netcdf_.Discard();
        counters_.outputs.clear();
        // The run's own message comes first; without one, the outputs' message is used.
        message = !message_.empty() ? message_ : outputs_.Message();
        return false;
    }
    return true;
}

bool ConversionRun::NotStopped() {
    // A stop that comes after the last record still leaves nothing: the outputs are not yet
    // under their final names.
    if (!request_.stop.stop_requested()) return true;
    message_ = file_.Path() + kConversionCancelled;
    return false;
}

void ConversionRun::ConfigureDecoders() {
    const CTsConf& conf = file_.Conf();
    const CConfig& plan = file_.Plan();
    const AnalogInputs inputs = conf.DecodeAnalogInputs();
    current_.InstrumentType = static_cast<int>(file_.Type());
    current_.Beams = file_.Beams();
    current_.Cells = file_.Cells();
    current_.VelocityScale = file_.VelocityScale();
    current_.AnalogIn1Mode = inputs.in1;
    current_.AnalogIn2Mode = inputs.in2;
    sensor_.InstrumentType = static_cast<int>(file_.Type());
    sensor_.AnalogIn1Mode = inputs.in1;
    sensor_.AnalogIn2Mode = inputs.in2;
    // Any nonzero fixed-sound-speed word selects mode 1.
    sensor_.SoundSpeedMode = plan.Get(plan::kFixedSoundSpeed) != 0 ? 1 : 0;
    sensor_.FixedSoundSpeed = plan.Get(plan::kSoundSpeed);
    sensor_.Salinity = plan.Get(plan::kSalinity);

    analog_.scaled = request_.analogScaling;
    analog_.input1 = request_.analogInput1;
    analog_.input2 = request_.analogInput2;
    analog_.salinity = plan.Get(plan::kSalinity);
    profileColumns_.analog = analog_;
    constexpr std::uint16_t kPressureDiagnosticsHeadBit = 0x400;
    // Pressure diagnostics need both a production run and bit 0x400 of the head configuration
    // word.
    profileColumns_.pressureDiagnostics =
        request_.production && (conf.HeadConfigWord() & kPressureDiagnosticsHeadBit) != 0;

    lines::VelocityTableSettings settings = lines::MakeVelocityTableSettings(conf, plan);
    // coordinates_ comes from SetupTransformation, which Setup runs before this method.
    settings.coordinates = coordinates_;
    settings.analog = analog_;
    settings.syntheticMilliseconds = file_.Type() == InstrumentType::Hydrel &&
                                     conf.UserWordAt(kSampleRateOffset) == kFourHertzSampling;
    velocity_.emplace(settings);
}

bool ConversionRun::SetupTransformation() {
    const int recorded = file_.Conf().CoordinateSystem();
    // Values out of range are clamped: 5 becomes 2 and -1 becomes 0.
    coordinates_ = static_cast<CoordinateSystem>(std::clamp(recorded, 0, 2));
    const int wanted = request_.coordinateSystem;
    // A wanted system outside 0 to 2, or equal to the unclamped recorded one, needs no
    // transformation.
    if (wanted < 0 || wanted > 2 || wanted == recorded) return true;
    // A transformation needs the head's matrix, so it fails without a head configuration.
    if (!file_.ConfigFound().head) {
        message_ = file_.Path() + "\rThe head configuration is required for a transformation.";
        return false;
    }
    const auto to = static_cast<CoordinateSystem>(wanted);
    if (!trans_.SetupFromHead(coordinates_, to, file_.Conf().TransformationMatrix(), false)) {
        message_ = trans_.LastError();
        return false;
    }
    coordinates_ = to;
    transform_ = true;
    return true;
}

bool ConversionRun::Setup() {
    if (!SetupTransformation()) return false;
    ConfigureDecoders();
    // The state log is opened before any record is read, and only for types that support it.
    if (Selected(sel::kSystemState) && CSystemStateLog::Supported(file_.Type())) {
        OutputFile* log = Out(OutputKind::StateLog);
        if (log == nullptr) return false;
        stateLog_.Open(log->Text());
        stateLogOut_ = log;
    }
    // A NetCDF output cannot be appended to, so an appending run that selects it fails here.
    if (Selected(sel::kNetCdf) && request_.append) {
        message_ = file_.Path() + "\rA NetCDF file cannot be appended to.";
        return false;
    }
    // Wavo wave outputs fail here when the file holds no user configuration.
    if (file_.Type() == InstrumentType::Wavo && !file_.ConfigFound().user &&
        Selected(sel::kWaveOption | sel::kWaveSpectrum)) {
        message_ = file_.Path() + kWavoNeedsConfiguration;
        return false;
    }
    return true;
}

bool ConversionRun::ReadRecords() {
    // A selection of the header alone, ignoring the kServiceX bits, reads no records.
    if ((request_.selection & ~sel::kServiceX) == sel::kHeader) {
        // The header alone: its times are the file's first and last record.
        counters_.headerOnly = true;
        counters_.firstConverted = file_.FirstRecordTime();
        counters_.lastConverted = file_.LastRecordTime();
        return true;
    }
    const ConfigScan& found = file_.ConfigFound();
    const bool configuration = found.hardware || found.head || found.user;
    // The run fails only when the file has neither a first record time nor any configuration.
    if (!file_.FirstRecordTime().valid && !configuration) {
        // Nothing in the file looks like a record or a configuration: no output would mean
        // anything.
        message_ = file_.Path() + kNoRecordsMessage;
        return false;
    }
    file_.IgnoreTimeDiscrepancies = request_.ignoreTimeDiscrepancies;
    file_.BeginReading(request_.spanStart, request_.spanEnd);
    // Starting at -1 means progress 0 is reported, and then only increases are reported.
    int reported = -1;
    FileRecord record;
    while (file_.NextRecord(record)) {
        if (request_.stop.stop_requested()) {
            message_ = file_.Path() + kConversionCancelled;
            return false;
        }
        const Step step = ProcessRecord(record);
        if (step == Step::Fail) return false;
        // A record past the span end stops the loop, but the run still finishes normally.
        if (step == Step::Stop) break;  // past the end of the span
        if (request_.progress) {
            const int percent = file_.Progress();
            if (percent > reported) request_.progress(reported = percent);
        }
    }
    counters_.checksumErrors = checksum_.ChecksumErrors();
    counters_.velocityChecksumErrors = checksum_.VelocimeterErrors();
    counters_.systemDataErrors = checksum_.SystemDataErrors();
    counters_.badDataCount = file_.BadDataCount();
    counters_.firstConverted = file_.FirstConvertedTime();
    counters_.lastConverted = file_.LastConvertedTime();
    counters_.incompleteTailBytes = file_.IncompleteTailBytes();
    // A configuration without records still gets its header and state log; the run says so.
    counters_.noRecordFound = !file_.FirstRecordTime().valid && recordsTaken_ == 0;
    // With a span set, records present but none converted fail the run.
    if ((request_.spanStart.valid || request_.spanEnd.valid) && !counters_.noRecordFound &&
        !counters_.firstConverted.valid) {
        // Outputs of no record would only stand beside (or replace) a real conversion's.
        message_ = file_.Path() + kNoRecordInSpan;
        return false;
    }
    return true;
}

ConversionRun::Step ConversionRun::ProcessRecord(const FileRecord& record) {
    const ChecksumAction action = checksum_.Test(record.data, record.length);
    Record bytes(record.data, record.length);
    // A failed checksum makes the reader resync inside the record, whatever the action.
    if (checksum_.LastFailed()) file_.ResyncInside(record);
    if (action == ChecksumAction::Skip) return Step::Next;
    if (action == ChecksumAction::Replace) bytes = checksum_.Replacement();
    // Without verification, a record with a bad checksum gets a fresh checksum in the unverified_
    // copy, and bytes points into that buffer until Dispatch.
    if (!request_.verifyChecksums && !HasValidChecksum(bytes.data(), bytes.size())) {
        // Unverified: the record is taken as it stands, so the decoders must not refuse it.
        unverified_.assign(bytes.begin(), bytes.end());
        StoreChecksum(unverified_.data(), unverified_.size());
        bytes = unverified_;
    }
    FileRecord checked = record;
    checked.data = bytes.data();
    checked.length = bytes.size();
    // The time check sees the replaced or re-checksummed bytes, not the raw ones.
    const int verdict = file_.CheckRecordTime(checked);
    if (verdict == kRecordSkip) return Step::Next;
    if (verdict == kRecordStop) return Step::Stop;
    // Counts only records that passed the time check.
    ++recordsTaken_;
    if (stateLogOut_ != nullptr) {
        stateLog_.LogRecord(bytes.data(), bytes.size(), request_.spanEnd, stateLogOut_->Text());
        // A state-log write failure fails the run at once.
        if (!Flushed(*stateLogOut_)) return Step::Fail;
    }
    return Dispatch(bytes, checksum_.LastFailed()) ? Step::Next : Step::Fail;
}

OutputFile* ConversionRun::Out(OutputKind kind, int index, int burst) {
    OutputFile* writer = outputs_.Get(kind, index, burst);
    // A missing writer copies the outputs' message into message_, so Run reports it.
    if (writer == nullptr) message_ = outputs_.Message();
    return writer;
}

bool ConversionRun::Write(OutputKind kind, const std::string& text, int index, int burst) {
    OutputFile* writer = Out(kind, index, burst);
    if (writer == nullptr) return false;
    writer->Append(text);
    // Checking after every append makes a write failure stop the run at that line.
    return Flushed(*writer);
}

bool ConversionRun::Flushed(OutputFile& out) {
    if (out.Flushed()) return true;
    message_ = out.FinalPath() + "\rUnable to write file.\r" + out.Reason();
    return false;
}

void ConversionRun::NoteOutput(OutputKind kind, ColumnTable columns, int index) {
    // The header and the state log are never listed among the described outputs.
    if (kind == OutputKind::Header || kind == OutputKind::StateLog) return;
    // This runs for every line: a file whose description the columns do not change is done
    // with one comparison.
    const auto key =
        static_cast<std::size_t>(kind) * kNotedIndexes + static_cast<std::size_t>(index);
    std::optional<ColumnTable>* stored = key < noted_.size() ? &noted_[key] : nullptr;
    // If combining adds no column, nothing changes.
    if (stored != nullptr && *stored && CombinedColumnTable(**stored, columns) == **stored) return;
    // Burst 0's path stands for every burst of the output until DescribedFiles expands it.
    const std::string path = OutputPath(outputs_.Base(), kind, index, 0);
    auto found = std::find_if(described_.begin(), described_.end(),
                              [&](const NotedOutput& noted) { return noted.file.path == path; });
    if (found == described_.end()) {
        // A new entry starts with no columns, and the combine below adds the first ones.
        described_.push_back({kind, index, {path, ColumnTable::None}});
        found = std::prev(described_.end());
    }
    found->file.columns = CombinedColumnTable(found->file.columns, columns);
    if (stored != nullptr) *stored = found->file.columns;
}

std::vector<HeaderOutputFile> ConversionRun::DescribedFiles() const {
    std::vector<HeaderOutputFile> files;
    for (const NotedOutput& noted : described_) {
        const std::vector<std::string> paths = outputs_.PathsOf(noted.kind, noted.index);
        // An output with no paths yet is listed under its noted path; otherwise each of its paths
        // is listed with the same columns.
        if (paths.empty()) files.push_back(noted.file);
        for (const std::string& path : paths) files.push_back({path, noted.file.columns});
    }
    if (netcdfCreated_) files.push_back({netcdf_.FinalPath(), ColumnTable::NetCdf});
    return files;
}

HeaderContent ConversionRun::HeaderDescription() const {
    HeaderContent content;
    content.dataFilePath = file_.Path();
    content.conf = &file_.Conf();
    content.plan = &file_.Plan();
    content.userConfigFound = file_.ConfigFound().user;
    content.hardwareConfigFound = file_.ConfigFound().hardware;
    content.headConfigFound = file_.ConfigFound().head;
    content.headerOnly = counters_.headerOnly;
    // The measurement count is the sum of velocity, profile and diagnostics records.
    content.measurements =
        counters_.velocityRecords + counters_.profileRecords + counters_.diagnosticsRecords;
    content.checksumErrors = counters_.checksumErrors;
    content.velocityChecksumErrors = counters_.velocityChecksumErrors;
    content.sensorChecksumErrors = counters_.systemDataErrors;
    content.dataGaps = counters_.dataGaps;
    content.firstTime = counters_.firstConverted;
    content.lastTime = counters_.lastConverted;
    content.outputs = DescribedFiles();
    content.waveParametersWritten = waveParametersWritten_;
    // The velocimeter's own table stays as recorded when its ENU twin was written.
    content.printedCoordinateSystem =
        transform_ && !enuTableWritten_ ? static_cast<int>(coordinates_) : -1;
    content.warnings = file_.Warnings();
    content.zCellConfigured = file_.Type() == InstrumentType::Cirrova &&
                              (file_.Conf().ModeTestWord() & kZCellSystemBit) != 0;
    content.velocityHeaderFound = velocityHeaders_.Headers() > 0;
    content.velocityHeader = velocityHeaderText_;
    if (counters_.profileRecords > 0) {
        for (int cell = 0; cell < profileCells_; ++cell) {
            // Example: first cell 0.1 and cell size 0.05 give distances 0.1, 0.15 and 0.2 for
            // three cells.
            content.cellDistances.push_back(profileGeometry_.firstCell +
                                            cell * profileGeometry_.cellSize);
        }
    }
    return content;
}

bool ConversionRun::WriteHeader() {
    OutputFile* header = Out(OutputKind::Header);
    if (header == nullptr) return false;
    AppendHeader(HeaderDescription(), header->Text());
    return true;
}

bool ConversionRun::WriteVelocityHeaderSummary() {
    // Only a Swivo file with at least one velocity header writes the summary.
    if (file_.Type() != InstrumentType::Swivo || velocityHeaders_.Headers() == 0) return true;
    const std::array<double, 10> values = velocityHeaders_.Values();
    line_.clear();
    lines::AppendVelocityHeaderSummary(line_, values);
    // The header takes the same line with the header's own line end.
    velocityHeaderText_ = line_.substr(0, line_.size() - lines::kLineEnd.size()) + "\n";
    return !Selected(sel::kVelocity) || Write(OutputKind::VelocityHeader, line_);
}

bool ConversionRun::Finish() {
    if (!WriteVelocityHeaderSummary()) return false;
    // The state log is closed before anything is committed.
    if (stateLogOut_ != nullptr) counters_.stateLogEvents = stateLog_.Close(stateLogOut_->Text());
    // The header is written after all records, so its counts and column lists are final.
    if (Selected(sel::kHeader) && !WriteHeader()) return false;
    // The .nc takes its name first: a clash with its final name then fails the run while the
    // text outputs can still be discarded.
    if (!CommitNetCdf()) return false;
    // CommitAll fills counters_.outputs with the final paths.
    if (!outputs_.CommitAll(counters_.outputs)) {
        message_ = outputs_.Message();
        // The NetCDF file already took its final name, so it is withdrawn when the text outputs
        // fail.
        WithdrawNetCdf();
        return false;
    }
    if (netcdfCreated_) counters_.outputs.push_back(netcdf_.FinalPath());
    // Files left under this base by an earlier run are this run's to replace; outputs into
    // another sink (memory) have none on disk.
    if (request_.sink == nullptr)
        outputs_.RemoveEarlierOutputs(counters_.outputs, request_.burstFiles);
    return true;
}

}  // namespace hydrel
