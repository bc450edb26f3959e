#pragma once
// The link side of online disk recording: while the instrument streams, a binary file that is
// a byte copy of the received stream (preceded by the configuration records and interleaved
// with annotation records), and an ASCII file with the text of each accepted record.
//
// The acquisition thread writes; the thread that runs the commands starts and stops. Every
// write, open and close happens under the link's record lock, so a stop never cuts a received
// block in half. A write error stops the recording and leaves its reason (StopReason), so the
// program can tell the person instead of showing a recording that no longer writes.
//
// A new binary file is written under a temporary name and takes its own when the recording
// stops; a file whose recording failed, or whose program was ended by a signal, keeps the
// temporary name (what was received cannot be had again, so it is never removed). The ASCII
// file is read while it grows: it is written in place, whole records at a time.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/system_time.h"
#include "platform/output_file.h"

namespace hydrel::link {

class CTsComm;
class COnlineStream;

// The binary file is flushed this often while recording.
inline constexpr std::uint32_t kRecordingFlushIntervalMs = 10000;
// Extension of the binary file unless the program sets another.
inline constexpr std::string_view kDefaultBinaryExtension = ".hyq";

class CRecording {
public:
    CRecording(CTsComm& link, COnlineStream& stream);
    ~CRecording();
    CRecording(const CRecording&) = delete;
    CRecording& operator=(const CRecording&) = delete;

    // --- Settings (set before StartRecording) ----------------------------------------------------
    void SetBinaryFormat(bool on) { binaryFormat_ = on; }
    bool BinaryFormat() const { return binaryFormat_; }
    void SetAsciiFormat(bool on) { asciiFormat_ = on; }
    bool AsciiFormat() const { return asciiFormat_; }
    // Close the ASCII file after every record and reopen it for the next.
    void SetCloseAfterWrite(bool on) { closeAfterWrite_ = on; }
    void SetBinaryExtension(std::string extension) { binaryExtension_ = std::move(extension); }
    const std::string& BinaryExtension() const { return binaryExtension_; }
    // Log lines carry UTC instead of local time.
    void SetUtcLogTime(bool on) { utcLogTime_ = on; }
    // Where the local time of names, annotations and log lines comes from (tests fix it), and
    // the flush interval (tests shorten it).
    void SetLocalClock(std::function<CSystemTime()> clock);
    void SetFlushInterval(std::uint32_t ms) { flushIntervalMs_ = ms; }

    // --- Start and stop --------------------------------------------------------------------------
    // Opens the files of the selected formats: base name, the local start time
    // "%Y%m%d%H%M%S" with `autoName`, then the extension. `append` continues existing files.
    // With `fileMark` every recording is marked by a "File mark: n" annotation, counted on over
    // successive recordings. False when a selected file cannot be created.
    bool StartRecording(const std::string& baseName, bool autoName, bool append, bool fileMark);
    bool StopRecording();
    // The files StartRecording(baseName, false, ...) writes, for the question whether to
    // replace those that exist.
    std::vector<std::filesystem::path> OutputFiles(const std::string& baseName) const;
    // ASCII extension of the held instrument type.
    std::string AsciiExtension() const;

    // --- The binary file -------------------------------------------------------------------------
    bool OpenLog(const std::filesystem::path& path, bool append);
    void WriteLog(const std::uint8_t* data, std::size_t size);
    bool WriteAnnotation(std::string_view text);
    void LogLine(std::string_view text);

    // --- Files after the first ------------------------------------------------------------------
    // Names the files that follow a split: the stem of the next file, asked when its first byte
    // arrives, so that a split that nothing follows leaves no empty file behind.
    void SetNextStem(std::function<std::string()> nextStem);
    // Closes a file right behind its `records`-th record (0: no limit); with `newFile` the
    // stream goes on in the next file, else the recording stops there (StoppedAtLimit).
    void SetRecordLimit(std::int64_t records, bool newFile);
    // Closes the current files behind the last record written; the stream goes on in the next
    // file.
    void ContinueInNewFile();
    // Records written to the current file.
    std::int64_t RecordsInFile() const;
    // Files closed by a split since the recording started.
    int Splits() const;
    // The recording stopped at its record limit, as asked.
    bool StoppedAtLimit() const;

    // --- From the acquisition thread -------------------------------------------------------------
    // A block as received goes to the file up to the end of its last record, so that a file
    // ends behind a record wherever it is closed: BeginBlock before its records are cut,
    // RecordAccepted for each accepted record (`blockEnd`: where it ends in the block), EndBlock
    // after. The bytes behind the last record (the start of the next, junk) follow with the
    // next record.
    void BeginBlock(const std::uint8_t* data, std::size_t size);
    void RecordAccepted(std::uint8_t identifier, std::size_t blockEnd);
    void EndBlock();
    // Writes the block up to the end of the last record accepted: a record is in the file
    // before it is announced.
    void WriteThroughLastRecord();
    // Bytes exactly as received, straight into the binary file.
    void WriteBlock(const std::uint8_t* data, std::size_t size);
    // The text of the record just accepted.
    void WriteAsciiRecord(std::uint8_t identifier);

    // --- State -----------------------------------------------------------------------------------
    bool RecordingOn() const { return recordingOn_.load(); }
    std::string CurrentFileName() const;
    // Length of the binary file at the last flush; 0 after a stop.
    std::int64_t BytesWritten() const { return bytesWritten_.load(); }
    int FileMarkCount() const { return fileMarkCount_; }
    void ResetFileMarkCount() { fileMarkCount_ = 0; }
    // Why the recording stopped by itself (a write error); empty after a start or a stop asked
    // for.
    std::string StopReason() const;

private:
    // A new binary file under its temporary name, or with `append` the file itself.
    static bool OpenOutput(platform::OutputFile& file, const std::filesystem::path& path,
                           bool append);
    // The files of `stem`; false (files closed) when a selected one cannot be created.
    bool OpenFiles(const std::string& stem, bool append);
    bool OpenNextFiles();
    void WriteCarried();
    void CloseFiles();
    bool OpenAscii(const std::filesystem::path& path, bool append);
    bool WriteBinary(const std::uint8_t* data, std::size_t size);
    bool WriteHeader(const std::uint8_t* block, std::size_t size);
    bool BinaryFileEmpty() const;
    // Gives the binary file its name.
    void CloseBinary();
    // After a write failure: the file stays under its temporary name; the reason says where.
    void KeepBinary(int error);
    void CloseAscii();
    void FlushIfDue(bool force);
    void StopOnError(const std::string& what);
    CSystemTime LocalNow() const;

    CTsComm& link_;
    COnlineStream& stream_;

    bool binaryFormat_ = true;
    bool asciiFormat_ = false;
    bool closeAfterWrite_ = false;
    std::string binaryExtension_{kDefaultBinaryExtension};
    bool utcLogTime_ = false;
    std::function<CSystemTime()> localClock_;
    std::uint32_t flushIntervalMs_ = kRecordingFlushIntervalMs;

    platform::OutputFile binary_;
    std::string currentFileName_;
    std::atomic<std::int64_t> bytesWritten_{0};
    std::chrono::steady_clock::time_point lastFlush_{};
    bool headerPending_ = true;
    bool fileInfoPending_ = false;
    std::atomic<bool> recordingOn_{false};
    bool markWritten_ = false;
    int fileMarkCount_ = 0;
    platform::OutputFile ascii_;
    std::filesystem::path asciiPath_;
    double sampleInterval_ = 1.0;
    std::string stopReason_;
    std::string asciiText_;  // scratch of WriteAsciiRecord

    std::function<std::string()> nextStem_;
    std::int64_t recordLimit_ = 0;
    bool limitNewFile_ = true;
    bool nextFilePending_ = false;
    std::int64_t recordsInFile_ = 0;
    int splits_ = 0;
    bool stoppedAtLimit_ = false;
    // The block being cut into records, how much of it is written, and the bytes received
    // behind the last record written.
    const std::uint8_t* block_ = nullptr;
    std::size_t blockSize_ = 0;
    std::size_t blockWritten_ = 0;
    std::size_t recordEnd_ = 0;  // where the last record accepted ends in the block
    std::vector<std::uint8_t> carried_;
    std::vector<std::uint8_t> carriedOut_;  // scratch of WriteCarried
};

}  // namespace hydrel::link
