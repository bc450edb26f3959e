#pragma once
// Recorder access of the instrument link: the file allocation table, the configuration stored
// with each file, block transfers of recorder memory with a CRC per block, the download of a
// file to disk (whole or in parts), erasing, and the free space.
//
// Nothing is lost in a download: every block is checked before it is written, a failed block
// is read again (only the failures a retry can cure), and a file is written under a ".partial"
// name and takes its final name only once every byte is in it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "config/config_records.h"
#include "data/system_time.h"
#include "link/download_plan.h"
#include "link/fat.h"

namespace hydrel::link {

class CTsComm;

// Where transferred recorder bytes go.
class TransferSink {
public:
    virtual ~TransferSink() = default;
    // False when the bytes could not be stored (the transfer then fails).
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
    // Why the last Write failed.
    virtual std::string Error() const { return {}; }
};

class MemorySink final : public TransferSink {
public:
    bool Write(const std::uint8_t* data, std::size_t size) override {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

// What GetRecorderFileInfo reports of one file.
struct RecorderFileInfo {
    std::string name;            // display name
    std::uint64_t size = 0;      // bytes
    std::string readOnly;        // "R-O" or empty
    std::string comment;         // the first 60 characters of the file's comments
    double firstRecordTime = 0;  // OLE date of the first data record; 0 when not found
};

// Error codes of recorder access.
inline constexpr std::uint32_t kErrRetrievalCancelled = 2187;
inline constexpr std::uint32_t kErrInvalidFatIndex = 2193;
inline constexpr std::uint32_t kErrWriteBuffer = 2194;
inline constexpr std::uint32_t kErrReadBuffer = 2195;
inline constexpr std::uint32_t kErrDataReadFailed = 2196;
inline constexpr std::uint32_t kErrCrcDiffers = 2197;
inline constexpr std::uint32_t kErrRecorderReadFailed = 2198;
inline constexpr std::uint32_t kErrFileExists = 2302;

// Attempts of one block before the transfer fails.
inline constexpr int kBlockAttempts = 3;

class CRecorder {
public:
    // Per FAT index: the display name, the file's configuration (hardware, head and user record)
    // and the clock of its first data record.
    struct FileSlot {
        std::string name;
        config::ConfigSetBytes config{};
        ClockBytes firstClock{};
        bool configLoaded = false;
        bool firstClockFound = false;
    };

    explicit CRecorder(CTsComm& link);

    // --- File allocation table -------------------------------------------------------------------
    // Reads and checks the table; the number of files, -1 on failure (file count 0).
    std::int16_t ReadFAT(int* highestSlot = nullptr);
    std::int16_t FileCount() const { return fileCount_; }
    // The entries as last read (left zero where no file survives).
    const std::array<FatEntry, protocol::kFatFileSlots>& Fat() const { return fat_; }

    // Reads the configuration stored with the file of FAT index `index` into its slot.
    bool ReadFileConfig(int index);
    // The 784 configuration bytes of a slot (hardware, head, user); empty for a bad index.
    std::span<const std::uint8_t> FileConfigBytes(int index) const;
    const FileSlot& Slot(int index) const;

    // ReadFAT, then every file's configuration, display name and first record time.
    std::int16_t LoadFileList();

    // --- Transfers -------------------------------------------------------------------------------
    // Whether the instrument reads recorder blocks with a CRC ("DC"); asked once per
    // connection.
    bool SupportsCrcRead();
    void ForgetCrcReadSupport() { crcRead_ = CrcRead::kUnknown; }

    // Transfers [start, end) in blocks of half the buffer size with "DC" (with `crcCheck` each
    // block's CRC is tested). An end below the start is a wrapped file: start to the recorder's
    // end, then on from the data area's start. A range that does not wrap may lie anywhere in
    // the recorder, so a raw dump can read from 0 (with the FAT) or from 0x2A00 (past it); no
    // range reaches past the recorder's end.
    bool ReadData(std::uint64_t start, std::uint64_t end, TransferSink& destination, bool crcCheck,
                  bool closeProgress, std::uint64_t* transferred = nullptr);
    // The same with "RD", for instruments without CRC reads: one command per range.
    bool ReadDataPlain(std::uint64_t start, std::uint64_t end, TransferSink& destination,
                       std::uint64_t* transferred = nullptr);
    // Reads [start, end) as ReadData does into the file `path`, written under its ".partial"
    // name and renamed only when every byte is in it (an existing file is replaced then). After
    // a failure or a cancel what arrived stays under the ".partial" name (a failing recorder
    // may not give it again), named in `kept`; a file that received nothing is removed.
    bool DumpToFile(std::uint64_t start, std::uint64_t end, const std::filesystem::path& path,
                    bool crcCheck, std::filesystem::path* kept = nullptr);
    // Status text the progress window shows during a transfer.
    void SetTransferText(std::string text) { transferText_ = std::move(text); }
    // Failed block attempts and CRC failures of the last transfer.
    int FailedReads() const { return failedReads_; }
    int ChecksumFailures() const { return checksumFailures_; }

    // --- Files -----------------------------------------------------------------------------------
    bool GetRecorderFileInfo(int index, RecorderFileInfo* info);
    // Size of a FAT entry in bytes (see FatFileSize).
    std::uint64_t FileSize(int index) const;
    // Writes the file of FAT index `index` to `path`: split in parts of at most
    // `maximumPartBytes` when `split` (named path_1.ext, path_2.ext, ...), each part with the
    // configuration head when `headerEachPart` (else only the first). Returns the number of
    // files written, 0 when there was nothing to write (or the person chose not to replace),
    // -1 on failure. Parts are written under ".partial" names and take their own when all are
    // complete; after a failure what was received stays under those names. With `split`,
    // parts of an earlier download under the same name that this one does not replace are
    // removed.
    int DownloadFile(int index, bool split, bool headerEachPart, std::uint64_t maximumPartBytes,
                     const std::filesystem::path& path, bool crcCheck);

    // --- Recorder --------------------------------------------------------------------------------
    bool Format(bool reportReadOnly);
    // Bytes free after the newest file; 0 when the table is full or the recorder has wrapped.
    std::uint64_t RecorderFreeSpace(int* highestSlot = nullptr);

private:
    enum class CrcRead { kUnknown, kYes, kNo };
    struct BlockResult;

    bool ModeAllowed(std::string_view tag);
    bool Fail(std::uint32_t code, std::string_view tag);
    std::uint64_t RecorderEnd() const;
    bool ProbeCrcRead();
    bool Transfer(std::uint64_t start, std::uint64_t end, TransferSink& destination, bool crcCheck,
                  bool closeProgress, bool plain, std::uint64_t* transferred);
    BlockResult ReadCrcBlock(std::uint64_t from, std::uint64_t to, bool crcCheck);
    BlockResult ReadPlainRange(std::uint64_t from, std::uint64_t to, TransferSink& destination,
                               std::uint64_t* done);
    // Sends a block command ("DC" or "RD" with the two addresses) and takes its acknowledge.
    BlockResult SendBlockCommand(std::string_view code, std::uint64_t from, std::uint64_t to);
    // The two acknowledge bytes that open and close a block's answer.
    BlockResult ReadDoubleAck();
    bool ReadExact(std::uint8_t* buffer, std::size_t count, std::size_t* got);
    void ShowProgress(std::uint64_t done);
    bool CancelConfirmed();
    void ScanFirstRecord(int index);
    void BuildDisplayNames();
    std::vector<std::uint8_t> HeaderFor(int index, bool crcCheck) const;
    bool DownloadRanges(const std::vector<AddressRange>& ranges, TransferSink& sink, bool crcCheck);

    CTsComm& link_;
    std::array<FatEntry, protocol::kFatFileSlots> fat_{};
    std::array<FileSlot, protocol::kFatFileSlots> slots_{};
    std::int16_t fileCount_ = 0;
    CrcRead crcRead_ = CrcRead::kUnknown;
    int failedReads_ = 0;
    int checksumFailures_ = 0;
    std::string transferText_ = "Reading data...";
    std::vector<std::uint8_t> block_;
    // Progress of a download that spans several transfers.
    std::uint64_t progressBase_ = 0;
    std::uint64_t progressTotal_ = 0;
};

}  // namespace hydrel::link
