/*
 * Writes the live data stream to a binary file, an ASCII file or both. BeginBlock hands over a
 * received block, RecordAccepted marks where each complete record ends (writing its ASCII line and
 * counting it toward the record limit), and EndBlock writes the block through its last record and
 * carries the rest into the next block. WriteBlock puts each file in order: the configuration
 * head, a "File info" note, a file mark, then the data. A split or record limit only closes the
 * files; the next file opens on the first byte written after it. All shared state is guarded by
 * the link's record lock, which nested calls take again.
 */
#include "link/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "data/record_checksum.h"
#include "data/record_ids.h"
#include "link/online_stream.h"
#include "link/recording_annotation.h"
#include "link/recording_ascii.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

// Start-time stamp of automatically named files.
constexpr const char* kAutoNameFormat = "%Y%m%d%H%M%S";
// Annotation written once per Microla binary file, ahead of its first lab velocimeter data record.
constexpr std::string_view kFileInfoText = "File info:";
// Text of the file-mark annotation; the count goes on across recordings that were started with
// file marks.
constexpr const char* kFileMarkFormat = "File mark: %d";
// The Microla probe's own records that head its files when the block does not bring them.
constexpr std::size_t kProbeHeaderBytes = 42;
// A sensor record of exactly this size, opening with the sync byte, may be written in the head in
// place of the probe header.
constexpr std::size_t kProbeSensorBytes = 32;
// Received bytes held back until the record they begin is complete: more than the longest
// record is junk, written at once.
constexpr std::size_t kMostCarriedBytes = 64 * 1024;

// Stop reasons have the form "what: system error text".
std::string ErrnoText(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// The record with its checksum recomputed, as the configuration set would store it.
std::vector<std::uint8_t> WithChecksum(std::span<const std::uint8_t> record) {
    // The checksum is stored in a copy, so the configuration itself is left unchanged. A record
    // shorter than kMinRecordBytes is copied as it is.
    std::vector<std::uint8_t> copy(record.begin(), record.end());
    if (copy.size() >= kMinRecordBytes) StoreChecksum(copy.data(), copy.size());
    return copy;
}

// Default local clock: whole seconds come from to_time_t, and milliseconds are the epoch count mod
// 1000 (1234567 ms gives 567).
CSystemTime SystemLocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::int64_t seconds = std::chrono::system_clock::to_time_t(now);
    CSystemTime t;
    t.SetFromTimeT(&seconds);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    t.wMilliseconds = static_cast<std::uint16_t>(ms.count() % 1000);
    return t;
}

}  // namespace

// A recording starts with the system's local time as its clock.
CRecording::CRecording(CTsComm& link, COnlineStream& stream)
    : link_(link), stream_(stream), localClock_(SystemLocalNow) {}

// Open files are committed on destruction, so they take their final names.
CRecording::~CRecording() {
    CloseBinary();
    CloseAscii();
}

void CRecording::SetLocalClock(std::function<CSystemTime()> clock) {
    // An empty function puts back the system clock.
    localClock_ = clock ? std::move(clock) : SystemLocalNow;
}

CSystemTime CRecording::LocalNow() const { return localClock_(); }

// The ASCII extension depends on the instrument type; any type not listed gets ".hya".
std::string CRecording::AsciiExtension() const {
    switch (link_.Conf().Type()) {
        case InstrumentType::Swivo:
            return ".swa";
        case InstrumentType::Cirrova:
            return ".ova";
        case InstrumentType::Wavo:
            return ".tqa";
        case InstrumentType::Flowa:
            return ".fqa";
        case InstrumentType::Longra:
            return ".lga";
        case InstrumentType::Microla:
            return ".mqa";
        default:
            return ".hya";
    }
}

// Lists the files a recording named baseName would write, binary first. The list is empty when
// neither format is on.
std::vector<std::filesystem::path> CRecording::OutputFiles(const std::string& baseName) const {
    std::vector<std::filesystem::path> files;
    if (binaryFormat_) files.emplace_back(baseName + binaryExtension_);
    if (asciiFormat_) files.emplace_back(baseName + AsciiExtension());
    return files;
}

std::string CRecording::CurrentFileName() const {
    // Read under the record lock, because the writing paths change it.
    std::lock_guard lock(link_.RecordLock());
    return currentFileName_;
}

std::string CRecording::StopReason() const {
    std::lock_guard lock(link_.RecordLock());
    return stopReason_;
}

// --- Start and stop ------------------------------------------------------------------------------

bool CRecording::StartRecording(const std::string& baseName, bool autoName, bool append,
                                bool fileMark) {
    std::lock_guard lock(link_.RecordLock());
    recordingOn_ = true;
    bytesWritten_ = 0;
    stopReason_.clear();
    sampleInterval_ = SampleIntervalSeconds(link_.Conf());
    // With file marks, markWritten_ false makes the next WriteBlock write "File mark: N+1".
    // Without them, the count goes back to 0, which makes every new file get the configuration
    // head.
    if (fileMark) {
        markWritten_ = false;  // the count goes on over successive recordings
    } else {
        fileMarkCount_ = 0;
        markWritten_ = true;
    }
    nextFilePending_ = false;
    recordsInFile_ = 0;
    splits_ = 0;
    stoppedAtLimit_ = false;
    carried_.clear();
    std::string stem = baseName;
    // With autoName, the start time from year to second, as 14 digits, follows the base name.
    if (autoName) stem += LocalNow().Format(kAutoNameFormat);
    // On failure, stopReason_ says which file could not be opened.
    if (!OpenFiles(stem, append)) {
        recordingOn_ = false;
        return false;
    }
    return true;
}

// The ASCII file opens first. If the binary then fails, that ASCII file is discarded, so a failed
// start leaves no half-made pair.
bool CRecording::OpenFiles(const std::string& stem, bool append) {
    if (asciiFormat_) {
        const std::filesystem::path path = stem + AsciiExtension();
        // When closeAfterWrite_ is set, the file is opened for appending even for a new recording,
        // since it is reopened for each record. It is opened here only to create it and check it,
        // then closed with its path remembered.
        if (!OpenAscii(path, append || closeAfterWrite_)) {
            ascii_.Discard();
            return false;
        }
        if (closeAfterWrite_) {
            asciiPath_ = path;
            CloseAscii();
        }
    }
    if (binaryFormat_) {
        // A binary file that cannot be created fails the start: a recording reported as
        // running must write.
        if (!OpenLog(stem + binaryExtension_, append)) {
            ascii_.Discard();
            asciiPath_.clear();
            return false;
        }
        // Each new Microla binary file needs its own "File info" annotation.
        if (link_.Conf().Type() == InstrumentType::Microla) fileInfoPending_ = true;
    }
    return true;
}

// Called lazily by the first write after a split. The stem comes from the nextStem_ callback, and
// an empty stem stops the recording.
bool CRecording::OpenNextFiles() {
    nextFilePending_ = false;
    const std::string stem = nextStem_ ? nextStem_() : std::string();
    if (stem.empty() || !OpenFiles(stem, false)) {
        // An error from OpenFiles is kept as the reason; otherwise the reason is the missing name.
        StopOnError(stopReason_.empty() ? "no name for the next file" : stopReason_);
        return false;
    }
    return true;
}

// headerPending_ makes the next file start with the configuration head. Clearing asciiPath_ makes
// per-record reopening fail until files are opened again.
void CRecording::CloseFiles() {
    CloseBinary();
    headerPending_ = true;
    CloseAscii();
    asciiPath_.clear();
    if (link_.Conf().Type() == InstrumentType::Microla) fileInfoPending_ = true;
}

bool CRecording::StopRecording() {
    std::lock_guard lock(link_.RecordLock());
    // The file ends behind the last record received, with a record begun before the block
    // being cut; a fragment alone opens no next file.
    if (recordingOn_.load()) {
        // The carried fragment is written only when no split is pending, since writing it would
        // open a next file just for that fragment.
        WriteThroughLastRecord();
        if (!nextFilePending_) WriteCarried();
    }
    carried_.clear();
    CloseFiles();
    nextFilePending_ = false;
    recordingOn_ = false;
    markWritten_ = false;
    bytesWritten_ = 0;
    return true;
}

void CRecording::SetNextStem(std::function<std::string()> nextStem) {
    std::lock_guard lock(link_.RecordLock());
    nextStem_ = std::move(nextStem);
}

void CRecording::SetRecordLimit(std::int64_t records, bool newFile) {
    std::lock_guard lock(link_.RecordLock());
    // A negative limit becomes 0, and 0 means no limit.
    recordLimit_ = records < 0 ? 0 : records;
    limitNewFile_ = newFile;
}

// The next file is not opened here: nextFilePending_ delays that until bytes arrive, so a split at
// the stop leaves no empty file.
void CRecording::ContinueInNewFile() {
    std::lock_guard lock(link_.RecordLock());
    if (!recordingOn_.load()) return;
    // The file ends behind the last record received; the bytes after it begin the next.
    WriteThroughLastRecord();
    CloseFiles();
    nextFilePending_ = true;
    recordsInFile_ = 0;
    ++splits_;
}

std::int64_t CRecording::RecordsInFile() const {
    std::lock_guard lock(link_.RecordLock());
    return recordsInFile_;
}

int CRecording::Splits() const {
    std::lock_guard lock(link_.RecordLock());
    return splits_;
}

bool CRecording::StoppedAtLimit() const {
    std::lock_guard lock(link_.RecordLock());
    return stoppedAtLimit_;
}

// --- Cutting the stream behind records -----------------------------------------------------------

void CRecording::BeginBlock(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(link_.RecordLock());
    // Only the pointer is kept, not a copy, so the block must stay valid until EndBlock.
    block_ = data;
    blockSize_ = size;
    blockWritten_ = 0;
    recordEnd_ = 0;
}

void CRecording::WriteCarried() {
    if (carried_.empty()) return;
    // Taken out first: a write that fails stops the recording, and the stop looks at what is
    // carried.
    carriedOut_.swap(carried_);
    carried_.clear();
    WriteBlock(carriedOut_.data(), carriedOut_.size());
    carriedOut_.clear();
}

void CRecording::WriteThroughLastRecord() {
    std::lock_guard lock(link_.RecordLock());
    // Nothing to do without a block, or when everything through the last record end is already
    // written.
    if (block_ == nullptr || recordEnd_ <= blockWritten_) return;
    // The bytes carried from earlier blocks come first: the record just ended began there.
    WriteCarried();
    const std::size_t from = blockWritten_;
    // Advanced before writing: a failed write stops the recording, the stop calls this again, and
    // by then it finds nothing left to write.
    blockWritten_ = recordEnd_;
    WriteBlock(block_ + from, recordEnd_ - from);
}

// blockEnd is the offset just past the record in the current block, clamped to the block size.
// With a limit of 100, the 100th record makes 100 not less than 100, so the file is split or
// stopped right behind that record.
void CRecording::RecordAccepted(std::uint8_t identifier, std::size_t blockEnd) {
    std::lock_guard lock(link_.RecordLock());
    recordEnd_ = std::min(blockEnd, blockSize_);
    WriteAsciiRecord(identifier);
    if (!recordingOn_.load()) return;
    ++recordsInFile_;
    if (recordLimit_ == 0 || recordsInFile_ < recordLimit_) return;
    if (limitNewFile_) {
        ContinueInNewFile();
    } else {
        StopRecording();
        // Set after the stop; StoppedAtLimit reports it until the next start clears it.
        stoppedAtLimit_ = true;
    }
}

// What follows the last complete record is copied into carried_, because the block pointer is
// invalid once this returns.
void CRecording::EndBlock() {
    std::lock_guard lock(link_.RecordLock());
    WriteThroughLastRecord();
    if (block_ != nullptr && blockWritten_ < blockSize_ && recordingOn_.load()) {
        carried_.insert(carried_.end(), block_ + blockWritten_, block_ + blockSize_);
        // Junk without records ahead is not held back without end.
        if (carried_.size() > kMostCarriedBytes) WriteCarried();
    }
    block_ = nullptr;
    blockSize_ = blockWritten_ = recordEnd_ = 0;
}

// The reason is set after the stop, so it replaces any text that closing the files wrote.
void CRecording::StopOnError(const std::string& what) {
    StopRecording();
    stopReason_ = what;
}

// --- Binary file ---------------------------------------------------------------------------------

bool CRecording::OpenLog(const std::filesystem::path& path, bool append) {
    std::lock_guard lock(link_.RecordLock());
    // An earlier binary file is committed before the new one opens.
    CloseBinary();
    if (!OpenOutput(binary_, path, append)) {
        stopReason_ = ErrnoText(path.string(), binary_.ErrorNumber());
        return false;
    }
    headerPending_ = true;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    // The absolute path is reported when it can be resolved; otherwise the path as given.
    currentFileName_ = error ? path.string() : full.string();
    // An interval of 0 takes the default flush interval.
    flushIntervalMs_ = flushIntervalMs_ == 0 ? kRecordingFlushIntervalMs : flushIntervalMs_;
    lastFlush_ = std::chrono::steady_clock::now();
    return true;
}

bool CRecording::OpenOutput(platform::OutputFile& file, const std::filesystem::path& path,
                            bool append) {
    // A new file takes its name when the recording stops. What a recording received cannot
    // be had again, so a program ended by a signal leaves it under its temporary name.
    return append ? file.OpenInPlace(path, true)
                  : file.Create(path, platform::OutputFile::kTemporarySuffix,
                                platform::OutputFile::OnSignal::kKeep);
}

// Commit gives a created file its final name; if that fails, the reason is recorded.
void CRecording::CloseBinary() {
    if (!binary_.IsOpen()) return;
    if (!binary_.Commit()) stopReason_ = ErrnoText(currentFileName_, binary_.ErrorNumber());
}

// The file is left under the path it was written to. The stop reason names that path when it
// differs from the target, and the next file again gets the head.
void CRecording::KeepBinary(int error) {
    binary_.Keep();
    stopReason_ = ErrnoText(currentFileName_, error);
    if (binary_.WritePath() != binary_.Target())
        stopReason_ += "; what was recorded is in " + binary_.WritePath().string();
    headerPending_ = true;
}

bool CRecording::WriteBinary(const std::uint8_t* data, std::size_t size) {
    if (!binary_.IsOpen()) return false;
    // The size before the write is what a failed write is cut back to. If fstat fails, no cut is
    // made.
    struct stat before {};
    const bool known = ::fstat(binary_.Descriptor(), &before) == 0;
    if (!binary_.Write(data, size)) {
        // Never leave part of a block in the file: cut it back to the last whole block.
        if (known) (void)::ftruncate(binary_.Descriptor(), before.st_size);
        KeepBinary(binary_.ErrorNumber());
        return false;
    }
    FlushIfDue(false);
    // Reports whether the file is still open after the flush.
    return binary_.IsOpen();
}

void CRecording::WriteLog(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(link_.RecordLock());
    WriteBinary(data, size);
}

// Flushes at most once per flushIntervalMs_ unless forced. fdatasync, then fstat, sets
// bytesWritten_ to the size on disk, so it trails writes by up to one interval.
void CRecording::FlushIfDue(bool force) {
    if (!binary_.IsOpen()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastFlush_ <= std::chrono::milliseconds(flushIntervalMs_)) return;
    lastFlush_ = now;
    struct stat st {};
    if (::fdatasync(binary_.Descriptor()) != 0 || ::fstat(binary_.Descriptor(), &st) != 0) {
        KeepBinary(errno);
        return;
    }
    bytesWritten_ = st.st_size;
}

// True only when the file is open, fstat succeeds and the size is 0.
bool CRecording::BinaryFileEmpty() const {
    struct stat st {};
    return binary_.IsOpen() && ::fstat(binary_.Descriptor(), &st) == 0 && st.st_size == 0;
}

// Writes the hardware, head and user records with recomputed checksums. For Microla it also writes
// at most one probe record: the probe header, or else the sensor record, skipped when block[1]
// (the identifier after the sync byte) shows the block already opens with it.
bool CRecording::WriteHeader(const std::uint8_t* block, std::size_t size) {
    const CTsConf& conf = link_.Conf();
    for (const auto& record :
         {WithChecksum(conf.Hardware()), WithChecksum(conf.Head()), WithChecksum(conf.User())}) {
        if (!WriteBinary(record.data(), record.size())) return false;
    }
    if (conf.Type() == InstrumentType::Microla && size >= 2) {
        const auto& probeHeader = stream_.ProbeRecord(record_id::kLabVelocimeterHeader);
        const auto& probeSensor = stream_.ProbeRecord(record_id::kSensor);
        if (probeHeader.size() == kProbeHeaderBytes && probeHeader[0] == kRecordSync &&
            block[1] != record_id::kLabVelocimeterHeader) {
            if (!WriteBinary(probeHeader.data(), probeHeader.size())) return false;
        } else if (probeSensor.size() == kProbeSensorBytes && probeSensor[0] == kRecordSync &&
                   block[1] != record_id::kSensor) {
            if (!WriteBinary(probeSensor.data(), probeSensor.size())) return false;
        }
    }
    // A forced flush puts the head on disk at once.
    FlushIfDue(true);
    headerPending_ = false;
    return binary_.IsOpen();
}

void CRecording::WriteBlock(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(link_.RecordLock());
    if (!recordingOn_.load() || size == 0) return;
    // The next file of a split begins with its first byte.
    if (nextFilePending_ && !OpenNextFiles()) return;
    if (!binary_.IsOpen() || !binaryFormat_) return;
    // The configuration heads the file; with file marks only the first recording of a file
    // brings it, unless the file is new (empty) after all.
    if (headerPending_ && (fileMarkCount_ == 0 || BinaryFileEmpty())) {
        if (!WriteHeader(data, size)) return StopOnError(stopReason_);
    }
    headerPending_ = false;
    // data[1] is the identifier of the record that opens the block.
    if (fileInfoPending_ && size >= 2 && data[1] == record_id::kLabVelocimeterData) {
        if (!WriteAnnotation(kFileInfoText)) return StopOnError(stopReason_);
        fileInfoPending_ = false;
    }
    if (!markWritten_) {
        ++fileMarkCount_;
        char text[32];
        std::snprintf(text, sizeof text, kFileMarkFormat, fileMarkCount_);
        // Marked as written before the write, so a failure does not write the mark twice.
        markWritten_ = true;
        if (!WriteAnnotation(text)) return StopOnError(stopReason_);
    }
    if (!WriteBinary(data, size)) StopOnError(stopReason_);
}

// Returns false when no binary file is open. When not recording, it returns true without writing.
bool CRecording::WriteAnnotation(std::string_view text) {
    std::lock_guard lock(link_.RecordLock());
    if (!binary_.IsOpen()) return false;
    const std::vector<std::uint8_t> record = BuildAnnotation(text, EncodeClock(LocalNow()));
    if (!recordingOn_.load()) return true;
    return WriteBinary(record.data(), record.size());
}

// Writes "<date hh:mm:ss.cc> text" plus CR LF into the binary file; hundredths are milliseconds /
// 10 (457 ms gives 45). With utcLogTime_, the time comes from SetToNow instead of the local clock.
void CRecording::LogLine(std::string_view text) {
    std::lock_guard lock(link_.RecordLock());
    if (!binary_.IsOpen()) return;
    CSystemTime t;
    if (utcLogTime_) {
        t.SetToNow();
    } else {
        t = LocalNow();
    }
    char clock[32];
    std::snprintf(clock, sizeof clock, "%2.2d:%2.2d:%2.2d.%2.2d", t.wHour, t.wMinute, t.wSecond,
                  t.wMilliseconds / 10);
    std::string line = "<" + t.Format("%x") + " " + clock + "> ";
    line.append(text);
    line += "\r\n";
    WriteBinary(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
}

// --- ASCII file ----------------------------------------------------------------------------------

bool CRecording::OpenAscii(const std::filesystem::path& path, bool append) {
    // A previous ASCII file is committed first.
    CloseAscii();
    // The text is read while it grows, record by record: written in place, one whole record
    // per write.
    if (ascii_.OpenInPlace(path, append)) return true;
    stopReason_ = ErrnoText(path.string(), ascii_.ErrorNumber());
    return false;
}

void CRecording::CloseAscii() {
    if (ascii_.IsOpen() && !ascii_.Commit())
        stopReason_ = ErrnoText(ascii_.Target().string(), ascii_.ErrorNumber());
}

// The line is built from the stream's current record and sensor state. Identifiers that give no
// text write nothing.
void CRecording::WriteAsciiRecord(std::uint8_t identifier) {
    std::lock_guard lock(link_.RecordLock());
    if (!asciiFormat_ || !recordingOn_.load()) return;
    if (nextFilePending_ && !OpenNextFiles()) return;
    asciiText_.clear();
    const AsciiRecordContext context{stream_.Current(), stream_.Sensor(), link_.Conf(),
                                     link_.Beams(),     link_.Cells(),    sampleInterval_,
                                     fileMarkCount_};
    AppendAsciiRecord(identifier, context, asciiText_);
    if (asciiText_.empty()) return;
    // With closeAfterWrite_, the file is open only while a record is written, and closed between
    // records.
    const bool reopen = closeAfterWrite_;
    if (reopen) {
        if (asciiPath_.empty() || !OpenAscii(asciiPath_, true)) {
            return StopOnError(stopReason_);
        }
    }
    if (!ascii_.IsOpen()) return;
    // One write per record: what is in the file is always whole records.
    if (!ascii_.Write(asciiText_.data(), asciiText_.size())) {
        // The reason is taken before Keep, while the error number still belongs to the failed
        // write.
        const std::string reason = ErrnoText(ascii_.Target().string(), ascii_.ErrorNumber());
        ascii_.Keep();
        return StopOnError(reason);
    }
    if (reopen) CloseAscii();
}

}  // namespace hydrel::link
