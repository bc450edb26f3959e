/*
 * Reads an instrument's recorder over the link. It reads the file allocation table ("RF"), each
 * file's stored configuration ("FC"), address ranges in CRC-checked blocks ("DC") or as one plain
 * stream ("RD"), and it erases the recorder ("FO"). LoadFileList fills fat_ and slots_ in a fixed
 * order (table, configurations, display names, first record times), and later calls index both by
 * FAT slot. Transfer is the shared engine: it splits a wrapped range at the recorder's end, drives
 * the progress bar, retries failed blocks and writes to a TransferSink. Output files are written
 * under a partial name and renamed only once complete, and the "DC" probe result is cached in
 * crcRead_.
 */
#include "link/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/byte_order.h"
#include "data/crc16.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"
#include "link/link_errors.h"
#include "link/online_sd_card.h"
#include "link/ts_comm.h"
#include "platform/output_file.h"

namespace hydrel::link {
namespace {

using protocol::kRecorderDataStart;

// Appended to the "command failed" text so the message names the operation that failed.
constexpr std::string_view kTagReadFat = " (ReadFAT)";
constexpr std::string_view kTagReadFileConfig = " (ReadFileConfig)";
constexpr std::string_view kTagReadData = " (ReadData)";
constexpr std::string_view kTagFormat = " (Format)";

// "RF" and "FC" get T + this.
constexpr std::uint32_t kTableReadExtraMs = 1000;
// Erasing takes the instrument up to this long.
constexpr std::uint32_t kFormatTimeoutMs = 120000;
// A failed block is read again after this pause; a finished transfer shows its full bar this
// long.
constexpr std::uint32_t kRetryPauseMs = 1000;
constexpr std::uint32_t kTransferDoneMs = 1000;
// Erasing sets the instrument clock when it is further than this from the computer's.
constexpr double kClockSetLimitSeconds = 120.0;
// "DC"/"RD", from address and to address.
constexpr std::size_t kBlockCommandBytes = 10;
// Each block command is answered by two acknowledge bytes, and a "DC" block carries a 2-byte CRC
// after its data.
constexpr std::size_t kAckBytes = 2;
constexpr std::size_t kCrcBytes = 2;
// The instrument's CRC probe asks for these two bytes of the data area.
constexpr std::uint32_t kProbeEnd = kRecorderDataStart + 2;
// The first data record of a file is looked for in its first bytes.
constexpr std::size_t kFirstRecordScanBytes = 8192;
// Sync bytes are looked for at offsets 0 to 4091 of the scanned bytes; a candidate also needs its
// 6 clock bytes, at offset 4, inside what was read.
constexpr std::size_t kFirstRecordPositions = 4092;
constexpr std::size_t kRecordClockOffset = 4;
constexpr std::size_t kClockBytes = 6;
// Identifiers a file may begin its data with, in the order they are tried.
constexpr std::uint8_t kFirstRecordIds[] = {0x01, 0x80, 0x06, 0x11, 0x12, 0x20, 0x21,
                                            0x22, 0x23, 0x2A, 0x24, 0x25, 0x26, 0x31,
                                            0x40, 0x41, 0x28, 0x50, 0x70, 0x29, 0x81};
// The retrieval list shows this much of a file's comments.
constexpr std::size_t kCommentChars = 60;
// Offsets of the records in a file's configuration.
constexpr std::size_t kHeadOffset = config::kHardwareBytes;
// The configuration holds the hardware, head and user records back to back, so the user record
// starts after the first two.
constexpr std::size_t kUserOffset = config::kHardwareBytes + config::kHeadBytes;
// Bits of the user record's CRC word that mark a downloaded file, and one read with CRC.
constexpr std::uint16_t kDownloadedBit = 1u << 1;
constexpr std::uint16_t kCrcCheckedBit = 1u << 0;
// The instrument's system log is saved as plain text.
constexpr std::string_view kSystemLogName = "SYSLOG";
constexpr std::string_view kTextExtension = ".TXT";

// Formats passed to Printf, each taking one int.
constexpr std::string_view kTextRetrying = "Reading data... (%d)";
constexpr std::string_view kTextReadOnlyLeft = "%d read-only file(s) could not be erased!";
constexpr std::string_view kTextClockNotSet = "Unable to set clock!";

// A reason from the string table, on a line of its own after the tag.
std::string Reason(std::uint32_t code) {
    // The reason gets a leading '\r' unless it already has one; an empty reason stays empty.
    std::string reason = ErrorReason(code);
    if (!reason.empty() && reason.front() != '\r') reason.insert(reason.begin(), '\r');
    return reason;
}

// The format must consume exactly one int; results longer than 127 characters are cut.
std::string Printf(std::string_view format, int value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, std::string(format).c_str(), value);
    return buffer;
}

// Used so names differing only in case count as the same name when numbering duplicates.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Cuts at the first NUL, because fixed-width fields are padded after the text, and then strips
// surrounding whitespace. "DATA  \0xx" becomes "DATA".
std::string Trimmed(std::string text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    return text.substr(first);
}

// Whole seconds come from to_time_t through SetFromTimeT; milliseconds are the remainder of the
// epoch count divided by 1000.
CSystemTime ComputerLocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::int64_t seconds = std::chrono::system_clock::to_time_t(now);
    CSystemTime t;
    t.SetFromTimeT(&seconds);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    t.wMilliseconds = static_cast<std::uint16_t>(ms.count() % 1000);
    return t;
}

// A part file being received: written under its ".partial" name beside the final one.
class PartSink final : public TransferSink {
public:
    // Holds a reference, so the OutputFile must outlive the sink.
    explicit PartSink(platform::OutputFile& file) : file_(file) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
        return file_.Write(data, size);
    }
    std::string Error() const override { return Describe(file_); }
    // "<file>: <the system's reason>".
    static std::string Describe(const platform::OutputFile& file) {
        return file.WritePath().string() + ": " + file.Reason();
    }

private:
    platform::OutputFile& file_;
};

}  // namespace

// Transfer retries a failed block up to kBlockAttempts times only while `retryable` is set.
struct CRecorder::BlockResult {
    std::uint32_t code = 0;  // 0: the block is good
    bool retryable = false;  // a time-out or a damaged answer, which a new attempt may cure
    bool Ok() const { return code == 0; }
};

CRecorder::CRecorder(CTsComm& link) : link_(link) {}

// An out-of-range index returns a shared default slot rather than failing.
const CRecorder::FileSlot& CRecorder::Slot(int index) const {
    static const FileSlot kNone;
    if (index < 0 || index >= static_cast<int>(slots_.size())) return kNone;
    return slots_[static_cast<std::size_t>(index)];
}

// The span points into slots_ and is empty for an invalid index.
std::span<const std::uint8_t> CRecorder::FileConfigBytes(int index) const {
    if (index < 0 || index >= static_cast<int>(slots_.size())) return {};
    return slots_[static_cast<std::size_t>(index)].config;
}

std::uint64_t CRecorder::RecorderEnd() const { return link_.Conf().RecorderBytes(); }

std::uint64_t CRecorder::FileSize(int index) const {
    if (index < 0 || index >= static_cast<int>(fat_.size())) return 0;
    return FatFileSize(fat_[static_cast<std::size_t>(index)], RecorderEnd());
}

// Only command mode and data-retrieval mode may read; any other mode records kErrNotCommandMode
// under `tag`.
bool CRecorder::ModeAllowed(std::string_view tag) {
    const std::int16_t mode = link_.Mode();
    if (mode == kModeCommand || mode == kModeDataRetrieval) return true;
    return Fail(kErrNotCommandMode, tag);
}

// Always returns false, so callers can end with `return Fail(...)`.
bool CRecorder::Fail(std::uint32_t code, std::string_view tag) {
    link_.SetError(code, CommandFailedText(tag, Reason(code)));
    return false;
}

// --- File allocation table -----------------------------------------------------------------------

std::int16_t CRecorder::ReadFAT(int* highestSlot) {
    // Returns the number of files or -1; `highestSlot` is zeroed first, so it reads 0 after any
    // failure.
    if (highestSlot) *highestSlot = 0;
    link_.ClearError();
    if (!ModeAllowed(kTagReadFat)) return -1;
    std::array<std::uint8_t, protocol::kFatBytes> table{};
    if (!link_.SendCommand(true, link_.CommTimeout() + kTableReadExtraMs, "RF", table.data(),
                           table.size(), true)) {
        // Other send failures keep the link's own error; only a missing acknowledge is restated
        // with this tag.
        if (link_.ErrorCode() == kErrAckNotReceived) Fail(kErrAckNotReceived, kTagReadFat);
        return -1;
    }
    // A bad table zeroes fileCount_ but leaves fat_ as it was.
    if (!FatChecksumValid(table.data())) {
        fileCount_ = 0;
        Fail(kErrChecksum, kTagReadFat);
        return -1;
    }
    const FatScan scan = ScanFat(table.data(), RecorderEnd());
    fat_ = scan.entries;
    fileCount_ = static_cast<std::int16_t>(scan.count);
    if (highestSlot) *highestSlot = scan.highestSlot;
    return fileCount_;
}

// The index is checked against slots_, which LoadFileList clears before reading. The slot is
// written only after the header and all three record checksums pass.
bool CRecorder::ReadFileConfig(int index) {
    link_.ClearError();
    if (index < 0 || index >= static_cast<int>(slots_.size()))
        return Fail(kErrInvalidFatIndex, kTagReadFileConfig);
    if (!ModeAllowed(kTagReadFileConfig)) return false;
    std::uint8_t command[4] = {'F', 'C', 0, 0};
    // "FC" is followed by the 16-bit FAT index, written by WriteU16.
    WriteU16(command + 2, static_cast<std::uint16_t>(index));
    config::ConfigSetBytes reply{};
    if (!link_.SendCommand(true, link_.CommTimeout() + kTableReadExtraMs, command, sizeof command,
                           reply.data(), reply.size(), true)) {
        if (link_.ErrorCode() == kErrAckNotReceived) Fail(kErrAckNotReceived, kTagReadFileConfig);
        return false;
    }
    const std::span<const std::uint8_t> bytes(reply);
    if (!config::HasRecordHeader(bytes, config::kHardwareId, config::kHardwareBytes))
        return Fail(kErrInvalidHeader, kTagReadFileConfig);
    const bool checksums = HasValidChecksum(reply.data(), config::kHardwareBytes) &&
                           HasValidChecksum(reply.data() + kHeadOffset, config::kHeadBytes) &&
                           HasValidChecksum(reply.data() + kUserOffset, config::kUserBytes);
    if (!checksums) return Fail(kErrChecksum, kTagReadFileConfig);
    FileSlot& slot = slots_[static_cast<std::size_t>(index)];
    slot.config = reply;
    slot.configLoaded = true;
    return true;
}

// The order matters: display names need fat_, and the first-record scan needs each file's
// configuration for its beam and cell counts. Text files have no configuration and are skipped.
// When errors are shown, a failed configuration read is displayed and ends the reading of further
// configurations. Without shown errors the loop goes on. Returns the FAT count, or a negative
// value when the table could not be read.
std::int16_t CRecorder::LoadFileList() {
    slots_ = {};
    const std::int16_t count = ReadFAT();
    if (count < 0) return count;
    for (std::size_t i = 0; i < fat_.size(); ++i) {
        if (!fat_[i].Used() || fat_[i].Type() == kFatTypeText) continue;
        if (!ReadFileConfig(static_cast<int>(i)) && link_.ShowErrors()) {
            link_.ShowError();
            break;
        }
    }
    BuildDisplayNames();
    for (std::size_t i = 0; i < fat_.size(); ++i) {
        if (fat_[i].Used() && fat_[i].Type() != kFatTypeText && slots_[i].configLoaded)
            ScanFirstRecord(static_cast<int>(i));
    }
    return count;
}

// A nonzero sequence gives name, two-digit sequence and extension. A name shared by several used
// entries gives name and running number without extension: three used "RUN" entries with sequence
// 0 become RUN01, RUN02 and RUN03. A unique name gets just its extension. Results are cut to 31
// characters.
void CRecorder::BuildDisplayNames() {
    std::array<int, protocol::kFatFileSlots> running{};
    for (std::size_t i = 0; i < fat_.size(); ++i) {
        const FatEntry& entry = fat_[i];
        if (!entry.Used()) continue;
        const std::string name = entry.Name();
        int shared = 0;
        int number = 0;
        for (std::size_t j = 0; j < fat_.size(); ++j) {
            if (!fat_[j].Used() || !EqualsIgnoringCase(fat_[j].Name(), name)) continue;
            ++shared;
            // The running number counts same-named entries at or before this slot, so it follows
            // FAT order.
            if (j <= i) ++number;
        }
        running[i] = number;
        char text[32];
        const char* extension = FatTypeExtension(entry.Type());
        if (entry.Sequence() != 0) {
            std::snprintf(text, sizeof text, "%s%2.2d%s", name.c_str(), entry.Sequence(),
                          extension);
        } else if (shared > 1) {
            std::snprintf(text, sizeof text, "%s%2.2d", name.c_str(), running[i]);
        } else {
            std::snprintf(text, sizeof text, "%s%s", name.c_str(), extension);
        }
        slots_[i].name = text;
    }
}

void CRecorder::ScanFirstRecord(int index) {
    const FatEntry& entry = fat_[static_cast<std::size_t>(index)];
    FileSlot& slot = slots_[static_cast<std::size_t>(index)];
    // At most 8192 bytes, or the whole file if it is smaller.
    std::uint64_t length = std::min<std::uint64_t>(kFirstRecordScanBytes, FileSize(index));
    // A file that wraps is only read up to the end of the recorder.
    if (entry.start >= entry.end)
        length = std::min<std::uint64_t>(length, RecorderEnd() - entry.start);
    if (length == 0) return;
    MemorySink data;
    const bool read = SupportsCrcRead()
                          ? ReadData(entry.start, entry.start + length, data, true, true)
                          : ReadDataPlain(entry.start, entry.start + length, data);
    // A failed read or no matching record leaves firstClockFound false, which GetRecorderFileInfo
    // reports as time 0.
    if (!read) return;
    const std::span<const std::uint8_t> user(slot.config.data() + kUserOffset, config::kUserBytes);
    // Beams are clamped to 1..kMaxBeams and cells raised to at least 1 before they size the
    // expected records.
    const int beams = std::clamp<int>(ReadU16(user.data() + config::user::kBeams), 1, kMaxBeams);
    const int cells = std::max<int>(ReadU16(user.data() + config::user::kCells), 1);
    const std::vector<std::uint8_t>& bytes = data.bytes;
    for (std::size_t at = 0; at < kFirstRecordPositions; ++at) {
        if (at + kRecordClockOffset + kClockBytes > bytes.size()) return;
        if (bytes[at] != kRecordSync) continue;
        for (const std::uint8_t id : kFirstRecordIds) {
            const std::size_t size = ExpectedRecordSize(id, beams, cells);
            // The size field counts 16-bit words: an expected 40-byte record must carry 20.
            // Identifiers are tried in table order, and the first hit at the lowest offset wins.
            if (size == 0 || bytes[at + 1] != id || ReadU16(&bytes[at + 2]) != size / 2) continue;
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + kRecordClockOffset),
                        kClockBytes, slot.firstClock.begin());
            slot.firstClockFound = true;
            return;
        }
    }
}

// --- Transfers -----------------------------------------------------------------------------------

bool CRecorder::SupportsCrcRead() {
    // The answer is cached for this object. Instruments with an SD card count as supporting "DC"
    // without a probe; any other instrument is probed once.
    if (crcRead_ == CrcRead::kUnknown) {
        if (IsSdCardInstrument(link_.Conf())) {
            crcRead_ = CrcRead::kYes;
        } else {
            crcRead_ = ProbeCrcRead() ? CrcRead::kYes : CrcRead::kNo;
        }
    }
    return crcRead_ == CrcRead::kYes;
}

// Sends "DC" for the two bytes at the data start and expects eight bytes back: acknowledge pair,
// two data bytes, two CRC bytes, acknowledge pair. Only the four acknowledge positions are
// compared; the CRC value is not. Receive buffers are purged before and after, so probe leftovers
// do not reach the next command.
bool CRecorder::ProbeCrcRead() {
    AcquisitionPause pause(link_);
    platform::ByteStream* port = link_.Port();
    if (!pause.LineFree() || port == nullptr) return false;
    port->PurgeRx();
    std::uint8_t command[kBlockCommandBytes] = {'D', 'C'};
    WriteU32(command + 2, kRecorderDataStart);
    WriteU32(command + 6, kProbeEnd);
    std::size_t written = 0;
    if (!port->Write(command, sizeof command, &written) || written != sizeof command) return false;
    // Acknowledge, two data bytes and their CRC, acknowledge.
    std::uint8_t answer[kAckBytes + 2 + kCrcBytes + kAckBytes] = {};
    std::size_t got = 0;
    const bool ok = ReadExact(answer, sizeof answer, &got);
    port->PurgeRx();
    return ok && got == sizeof answer && answer[0] == protocol::kAckByte &&
           answer[1] == protocol::kAckByte && answer[6] == protocol::kAckByte &&
           answer[7] == protocol::kAckByte;
}

// Returns false only for a missing port or a read error. A zero-byte read ends the loop with true,
// so callers compare *got with count to detect a time-out.
bool CRecorder::ReadExact(std::uint8_t* buffer, std::size_t count, std::size_t* got) {
    *got = 0;
    platform::ByteStream* port = link_.Port();
    if (port == nullptr) return false;
    while (*got < count) {
        std::size_t n = 0;
        if (!port->Read(buffer + *got, count - *got, &n)) return false;
        if (n == 0) break;  // the read time-outs ran out
        *got += n;
    }
    return true;
}

bool CRecorder::ReadData(std::uint64_t start, std::uint64_t end, TransferSink& destination,
                         bool crcCheck, bool closeProgress, std::uint64_t* transferred) {
    return Transfer(start, end, destination, crcCheck, closeProgress, false, transferred);
}

// Plain reads never check CRCs and always close the progress bar at the end.
bool CRecorder::ReadDataPlain(std::uint64_t start, std::uint64_t end, TransferSink& destination,
                              std::uint64_t* transferred) {
    return Transfer(start, end, destination, false, true, true, transferred);
}

// The data go to a partial-named file that Commit renames to `path` only after Transfer and Sync
// both succeed. On failure, a file with no bytes is discarded; otherwise it is kept under its
// partial name, which is reported through `kept`.
bool CRecorder::DumpToFile(std::uint64_t start, std::uint64_t end,
                           const std::filesystem::path& path, bool crcCheck,
                           std::filesystem::path* kept) {
    link_.ClearError();
    if (kept) kept->clear();
    platform::OutputFile file;
    if (!file.Create(path, kPartialSuffix, platform::OutputFile::OnSignal::kKeep)) {
        link_.SetError(kErrRecorderReadFailed, path.string() + ": " + file.Reason());
        return false;
    }
    PartSink sink(file);
    std::uint64_t transferred = 0;
    if (ReadData(start, end, sink, crcCheck, true, &transferred) && file.Sync() && file.Commit())
        return true;
    // The file's own reason is used only when the transfer left no error text.
    if (link_.ErrorText().empty()) link_.SetError(kErrRecorderReadFailed, PartSink::Describe(file));
    if (transferred == 0) {
        file.Discard();
    } else {
        if (kept) *kept = file.WritePath();
        file.Keep();
    }
    return false;
}

// The block is read into block_ with its CRC, and Transfer writes it to the sink only after this
// returns good. A short read or wrong CRC is retryable, a read error is not. The closing
// acknowledge is read before the CRC check, and with crcCheck off the CRC bytes are still read but
// not compared.
CRecorder::BlockResult CRecorder::ReadCrcBlock(std::uint64_t from, std::uint64_t to,
                                               bool crcCheck) {
    if (const BlockResult sent = SendBlockCommand("DC", from, to); !sent.Ok()) return sent;
    const std::size_t size = static_cast<std::size_t>(to - from);
    block_.resize(size + kCrcBytes);
    std::size_t n = 0;
    if (!ReadExact(block_.data(), block_.size(), &n)) return {kErrReadBuffer, false};
    if (n != block_.size()) return {kErrDataReadFailed, true};
    if (const BlockResult closed = ReadDoubleAck(); !closed.Ok()) return closed;
    if (crcCheck && Crc16Xmodem(block_.data(), size) != ReadU16(block_.data() + size))
        return {kErrCrcDiffers, true};
    return {};
}

// Delivered pieces raise *done even when a later piece fails, which lets Transfer restart from the
// first missing byte.
CRecorder::BlockResult CRecorder::ReadPlainRange(std::uint64_t from, std::uint64_t to,
                                                 TransferSink& destination, std::uint64_t* done) {
    if (const BlockResult sent = SendBlockCommand("RD", from, to); !sent.Ok()) return sent;
    std::size_t n = 0;
    // Each piece goes to the destination as it comes, so a retry asks only for the rest.
    for (std::uint64_t at = from; at < to;) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(protocol::kPlainReadPiece, to - at));
        block_.resize(piece);
        if (!ReadExact(block_.data(), piece, &n)) return {kErrReadBuffer, false};
        if (n != piece) return {kErrDataReadFailed, true};
        if (!destination.Write(block_.data(), piece)) return {kErrRecorderReadFailed, false};
        at += piece;
        *done += piece;
        ShowProgress(*done);
    }
    return ReadDoubleAck();
}

// The 10-byte command is the two code characters followed by `from` and `to` as 32-bit values.
// Stale input is purged first, so the acknowledge read belongs to this command.
CRecorder::BlockResult CRecorder::SendBlockCommand(std::string_view code, std::uint64_t from,
                                                   std::uint64_t to) {
    platform::ByteStream* port = link_.Port();
    if (port == nullptr) return {kErrWriteBuffer, false};
    port->PurgeRx();
    std::uint8_t command[kBlockCommandBytes] = {static_cast<std::uint8_t>(code[0]),
                                                static_cast<std::uint8_t>(code[1])};
    WriteU32(command + 2, static_cast<std::uint32_t>(from));
    WriteU32(command + 6, static_cast<std::uint32_t>(to));
    std::size_t n = 0;
    if (!port->Write(command, sizeof command, &n) || n != sizeof command)
        return {kErrWriteBuffer, false};
    return ReadDoubleAck();
}

// A short or wrong pair is retryable; only a read error is not.
CRecorder::BlockResult CRecorder::ReadDoubleAck() {
    std::uint8_t ack[kAckBytes];
    std::size_t n = 0;
    if (!ReadExact(ack, sizeof ack, &n)) return {kErrReadBuffer, false};
    if (n != sizeof ack || ack[0] != protocol::kAckByte || ack[1] != protocol::kAckByte)
        return {kErrAckNotReceived, true};
    return {};
}

// progressBase_ adds the bytes of earlier ranges in a multi-range download: base 3 MiB plus 512
// KiB done sets position 3584.
void CRecorder::ShowProgress(std::uint64_t done) {
    // The bar counts kilobytes, so that recorders beyond 2 GB fit its range.
    link_.Ui().SetProgressPosition(static_cast<int>((progressBase_ + done) / 1024));
}

// The cancel button counts only while a progress bar is shown, and the user must still confirm.
bool CRecorder::CancelConfirmed() {
    UserInterface& ui = link_.Ui();
    if (!ui.ProgressShown() || !ui.CancelPressed()) return false;
    return ui.ConfirmCancel(kTextConfirmCancel);
}

// Reads [start, end) into `destination`, retrying each failed block. On failure it sets and shows
// the link's error, and on cancel it sends a wake-up. `transferred` always reports the bytes
// delivered, even after a failure.
bool CRecorder::Transfer(std::uint64_t start, std::uint64_t end, TransferSink& destination,
                         bool crcCheck, bool closeProgress, bool plain,
                         std::uint64_t* transferred) {
    if (transferred) *transferred = 0;
    link_.ClearError();
    UserInterface& ui = link_.Ui();
    if (!ModeAllowed(kTagReadData)) {
        link_.ShowError();
        return false;
    }
    failedReads_ = 0;
    checksumFailures_ = 0;
    link_.SetCancelled(false);
    AcquisitionPause pause(link_);
    if (!pause.LineFree()) {
        link_.SetError(kErrCommandFailed,
                       CommandFailedText(kTagReadData, kTextAcquisitionNotPaused));
        link_.ShowError();
        return false;
    }
    // An end below the start is a file that wraps around the end of the recorder.
    const std::uint64_t recorderEnd = RecorderEnd();
    std::vector<AddressRange> ranges;
    if (end < start) {
        // With a recorder end of 1000, start 900 and end 200, the reads are 900..1000 and then the
        // data start up to 200.
        ranges = {{start, recorderEnd}, {kRecorderDataStart, end}};
    } else {
        ranges = {{start, end}};
    }
    std::uint64_t total = 0;
    // A range that does not wrap may start anywhere, the instrument's tables included (a raw
    // dump of the memory); a wrapped file lies in the data area. Nothing goes past the end.
    const std::uint64_t lowest = end < start ? kRecorderDataStart : 0;
    for (const AddressRange& r : ranges) {
        const bool valid = r.from <= r.to && r.from >= lowest && r.to <= recorderEnd;
        if (!valid) {
            Fail(kErrDataReadFailed, kTagReadData);
            link_.ShowError();
            return false;
        }
        total += r.Size();
    }
    if (!ui.ProgressShown()) ui.ShowProgress(transferText_);
    ui.SetProgressText(transferText_);
    // DownloadFile sets progressTotal_ to the whole file so one bar spans all its ranges;
    // otherwise the bar spans this call. Its range is in kilobytes and at least 1.
    const std::uint64_t barTotal = progressTotal_ != 0 ? progressTotal_ : total;
    ui.SetProgressRange(0, static_cast<int>(std::max<std::uint64_t>(barTotal / 1024, 1)));
    ShowProgress(0);

    // "DC" blocks are half the link's buffer size, and at least one byte.
    const std::size_t blockSize = std::max<std::size_t>(link_.BufferSize() / 2, 1);
    std::uint64_t done = 0;
    bool failed = false;
    bool cancelled = false;
    for (const AddressRange& r : ranges) {
        std::uint64_t from = r.from;
        while (!failed && from < r.to) {
            // Plain mode asks for the whole remaining range in one command.
            const std::uint64_t to = plain ? r.to : std::min<std::uint64_t>(from + blockSize, r.to);
            BlockResult result;
            for (int attempt = 1; attempt <= kBlockAttempts; ++attempt) {
                if (plain) {
                    // What came before a failure is kept: the next attempt asks for the rest.
                    const std::uint64_t before = done;
                    result = ReadPlainRange(from, to, destination, &done);
                    // Bytes already delivered by a failed plain attempt advance `from`, so the
                    // next attempt asks only for the rest.
                    from += done - before;
                } else {
                    result = ReadCrcBlock(from, to, crcCheck);
                }
                if (result.code == 0) break;
                ++failedReads_;
                if (result.code == kErrCrcDiffers) ++checksumFailures_;
                if (!result.retryable || attempt == kBlockAttempts) break;
                ui.SetProgressText(Printf(kTextRetrying, attempt));
                link_.SleepMs(kRetryPauseMs);
            }
            if (result.code != 0) {
                // A sink write failure adds the destination's own error text to the reason.
                if (result.code == kErrRecorderReadFailed) {
                    link_.SetError(result.code,
                                   CommandFailedText(kTagReadData, Reason(result.code) + "\r" +
                                                                       destination.Error()));
                } else {
                    Fail(result.code, kTagReadData);
                }
                failed = true;
                break;
            }
            // A CRC block reaches the sink only after it was fully received and checked, so the
            // sink never gets a damaged block.
            if (!plain) {
                const std::size_t size = static_cast<std::size_t>(to - from);
                if (!destination.Write(block_.data(), size)) {
                    link_.SetError(kErrRecorderReadFailed,
                                   CommandFailedText(kTagReadData, Reason(kErrRecorderReadFailed) +
                                                                       "\r" + destination.Error()));
                    failed = true;
                    break;
                }
                done += size;
                ShowProgress(done);
            }
            from = to;
            // Cancel is checked between blocks; in plain mode that is only after the whole range.
            if (CancelConfirmed()) {
                link_.SetCancelled(true);
                Fail(kErrRetrievalCancelled, kTagReadData);
                cancelled = true;
                failed = true;
            }
        }
        if (failed) break;
    }
    if (transferred) *transferred = done;
    if (!failed) {
        ShowProgress(done);
        ui.Repaint();
        // The full bar stays up for kTransferDoneMs before it may close.
        link_.SleepMs(kTransferDoneMs);
        if (closeProgress) ui.CloseProgress();
        return true;
    }
    ui.CloseProgress();
    link_.ShowError();
    if (cancelled) {
        // The instrument is still sending: a break ends the transfer. Keep the cancel's text.
        const std::uint32_t code = link_.ErrorCode();
        const std::string text = link_.ErrorText();
        link_.Wakeup();
        link_.SetError(code, text);
    }
    return false;
}

// --- Files ---------------------------------------------------------------------------------------

bool CRecorder::GetRecorderFileInfo(int index, RecorderFileInfo* info) {
    // Shows the invalid-index error and returns false; a null `info` with a valid index still
    // returns true.
    if (index < 0 || index >= static_cast<int>(slots_.size())) {
        link_.SetError(kErrInvalidFatIndex, ErrorReason(kErrInvalidFatIndex));
        link_.ShowError();
        return false;
    }
    const FileSlot& slot = slots_[static_cast<std::size_t>(index)];
    RecorderFileInfo result;
    result.name = Trimmed(slot.name);
    result.size = FileSize(index);
    result.readOnly = fat_[static_cast<std::size_t>(index)].ReadOnly() ? "R-O" : "";
    const char* comments =
        reinterpret_cast<const char*>(slot.config.data() + kUserOffset + config::user::kComments);
    // The comment is the first 60 bytes of the user record's comment field, cut at a NUL and
    // trimmed.
    result.comment = Trimmed(std::string(comments, kCommentChars));
    result.firstRecordTime = slot.firstClockFound ? DecodeClockToDate(slot.firstClock.data()) : 0.0;
    if (info) *info = result;
    return true;
}

// Works on a copy of the slot's configuration. It sets the downloaded bit, and the CRC bit when
// crcCheck is set, then stores the user record's checksum again so the modified header still
// validates.
std::vector<std::uint8_t> CRecorder::HeaderFor(int index, bool crcCheck) const {
    config::ConfigSetBytes header = slots_[static_cast<std::size_t>(index)].config;
    std::uint8_t* user = header.data() + kUserOffset;
    std::uint16_t word = ReadU16(user + config::user::kCrcWord);
    word |= kDownloadedBit;
    if (crcCheck) word |= kCrcCheckedBit;
    WriteU16(user + config::user::kCrcWord, word);
    StoreChecksum(user, config::kUserBytes);
    return {header.begin(), header.end()};
}

// ReadData is told not to close the progress bar, so one bar spans every range. progressBase_
// advances by each range's size so the bar keeps counting.
bool CRecorder::DownloadRanges(const std::vector<AddressRange>& ranges, TransferSink& sink,
                               bool crcCheck) {
    const bool crcRead = SupportsCrcRead();
    for (const AddressRange& r : ranges) {
        const bool ok = crcRead ? ReadData(r.from, r.to, sink, crcCheck, false)
                                : ReadDataPlain(r.from, r.to, sink);
        if (!ok) return false;
        progressBase_ += r.Size();
    }
    return true;
}

// Returns the number of parts written, 0 when nothing was written, or -1 on error. Nothing is
// written for an implausible entry, a wrapped file on an SD-card instrument, or a declined
// overwrite.
int CRecorder::DownloadFile(int index, bool split, bool headerEachPart,
                            std::uint64_t maximumPartBytes, const std::filesystem::path& path,
                            bool crcCheck) {
    if (index < 0 || index >= static_cast<int>(fat_.size())) return -1;
    WaitCursor cursor(link_.Ui());
    const FatEntry& entry = fat_[static_cast<std::size_t>(index)];
    const std::uint64_t recorderEnd = RecorderEnd();
    // Addresses from the instrument that describe no file in the data area write nothing.
    if (!FatEntryPlausible(entry, recorderEnd)) return 0;
    if (entry.end <= entry.start && IsSdCardInstrument(link_.Conf())) return 0;
    const std::uint64_t size = FatFileSize(entry, recorderEnd);
    // A text file (the system log) has no configuration stored with it: it is saved as the
    // plain text it is, and never gets a configuration head.
    const bool textFile = entry.Type() == kFatTypeText;
    if (!textFile && !slots_[static_cast<std::size_t>(index)].configLoaded &&
        !ReadFileConfig(index))
        return -1;

    // Without splitting the whole file is one part.
    const std::uint64_t partSize = split ? DownloadPartSize(maximumPartBytes) : size;
    const std::uint64_t parts = split ? DownloadPartCount(size, partSize) : 1;
    const bool multiple = parts > 1;
    const std::string name = slots_[static_cast<std::size_t>(index)].name;
    // A name holding both "SYSLOG" and ".TXT" is treated as the system log.
    const bool systemLog = name.find(kSystemLogName) != std::string::npos &&
                           name.find(kTextExtension) != std::string::npos;
    // Non-text files get the header on the first part, except a single-part system log. With
    // headerEachPart, every part of a multi-part download gets it: three parts with headerEachPart
    // off have a header only in part 1.
    const bool headerFirst = !textFile && (multiple || !systemLog);
    const bool headerEach = !textFile && multiple && headerEachPart;
    // Parts of an earlier download under this name are replaced or removed: a folder never
    // holds parts of two downloads under one name.
    const std::vector<ExistingPart> earlierParts =
        split ? ExistingDownloadParts(path) : std::vector<ExistingPart>{};
    // The question is asked only for a multi-part download with errors shown; any answer but Yes
    // returns 0 before anything is written.
    if (multiple && link_.ShowErrors() && !earlierParts.empty() &&
        link_.Ui().MessageBox(earlierParts.front().path.string() + ErrorReason(kErrFileExists),
                              MessageButtons::kYesNo) != MessageAnswer::kYes) {
        return 0;
    }
    const std::vector<std::uint8_t> header = HeaderFor(index, crcCheck);

    progressBase_ = 0;
    progressTotal_ = size;
    // Complete parts wait under their temporary names until every part is there.
    std::vector<platform::OutputFile> written;
    const auto fail = [&](const std::string& text) {
        link_.SetError(kErrRecorderReadFailed, text);
        link_.Ui().CloseProgress();
        progressTotal_ = 0;
        return -1;
    };
    std::uint64_t offset = 0;
    for (std::uint64_t part = 1; part <= parts; ++part) {
        // The last part takes the remainder: 25 bytes in 10-byte parts give 10, 10 and 5.
        const std::uint64_t partBytes = std::min(partSize, size - offset);
        const std::filesystem::path target = multiple ? DownloadPartPath(path, part) : path;
        platform::OutputFile file;
        PartSink sink(file);
        if (!file.Create(target, kPartialSuffix, platform::OutputFile::OnSignal::kKeep))
            return fail(ErrorReason(kErrRecorderReadFailed) + "\r" + target.string() + ": " +
                        file.Reason());
        if ((part == 1 && headerFirst) || headerEach) {
            if (!sink.Write(header.data(), header.size()))
                return fail(ErrorReason(kErrRecorderReadFailed) + "\r" + sink.Error());
        }
        // The part's bytes continue at the data area's start where they pass the recorder's end.
        std::uint64_t address = entry.start + offset;
        // With a recorder end of 1000, address 1050 continues 50 bytes past the data start.
        if (address >= recorderEnd) address = address - recorderEnd + kRecorderDataStart;
        // The part is split into ranges that end at the recorder's end and continue at the data
        // start.
        const auto ranges = RecorderRanges(address, partBytes, kRecorderDataStart, recorderEnd);
        if (!DownloadRanges(ranges, sink, crcCheck) || !file.Sync() || !file.Close()) {
            const std::string reason = link_.ErrorText().empty() ? sink.Error() : link_.ErrorText();
            // What was received cannot always be had again (a failing instrument): it stays,
            // under a name that says it is incomplete.
            for (platform::OutputFile& complete : written) complete.Keep();
            file.Keep();
            return fail(ErrorReason(kErrRecorderReadFailed) + "\r" + reason +
                        "\rThe data received so far are in " + file.WritePath().string());
        }
        written.push_back(std::move(file));
        offset += partBytes;
    }
    // Every part is complete: only now do the files take their names.
    for (platform::OutputFile& file : written) {
        if (!file.Commit())
            return fail(ErrorReason(kErrRecorderReadFailed) + "\r" + file.Target().string() + ": " +
                        file.Reason());
    }
    for (const ExistingPart& earlier : earlierParts) {
        std::error_code error;
        // A single-part download removes every earlier part. A multi-part one removes only those
        // numbered beyond its own count, so 5 earlier parts and 3 new ones remove parts 4 and 5.
        if (!multiple || earlier.number > parts) std::filesystem::remove(earlier.path, error);
    }
    link_.Ui().CloseProgress();
    progressTotal_ = 0;
    return static_cast<int>(parts);
}

// --- Recorder ------------------------------------------------------------------------------------

bool CRecorder::Format(bool reportReadOnly) {
    // Returns the production-configuration reread's result, so a successful erase can still return
    // false.
    link_.ClearError();
    if (!ModeAllowed(kTagFormat)) {
        link_.ShowError();
        return false;
    }
    const CTsConf& conf = link_.Conf();
    const bool sdCard = IsSdCardInstrument(conf);
    if (sdCard && !CheckSdCard(conf, link_.Ui(), kSdQuestionErase)) return false;
    // Erasing starts a new recorder: its clock should be right.
    if (link_.GetClock() != 0.0 && std::fabs(link_.ClockDifference()) > kClockSetLimitSeconds) {
        if (!link_.SetClock(ComputerLocalNow()))
            link_.Ui().MessageBox(kTextClockNotSet, MessageButtons::kOk);
    }
    // "FO" followed by the guard bytes.
    std::uint8_t command[protocol::kCommandLength + protocol::kGuardLength] = {'F', 'O'};
    std::copy(protocol::kGuardFormat.begin(), protocol::kGuardFormat.end(), command + 2);
    if (!link_.SendCommand(true, kFormatTimeoutMs, command, sizeof command, nullptr, 0, true)) {
        const std::string confError = link_.ConfErrorText();
        link_.SetError(
            kErrCommandFailed,
            CommandFailedText(kTagFormat, confError + ErrorReason(kErrConfigurationInvalid)));
        link_.ShowError();
        return false;
    }
    const bool ok = link_.ReadProdConfig();
    // On SD-card instruments, files marked read-only that are still listed after the erase are
    // counted and reported when asked.
    if (sdCard && ReadFAT() >= 0) {
        const int readOnly = static_cast<int>(std::count_if(
            fat_.begin(), fat_.end(), [](const FatEntry& e) { return e.Used() && e.ReadOnly(); }));
        if (readOnly > 0 && reportReadOnly)
            link_.Ui().MessageBox(Printf(kTextReadOnlyLeft, readOnly), MessageButtons::kOk);
    }
    return ok;
}

// Free bytes after the highest file end. Returns 0 when the table cannot be read, the recorder has
// no data area, every slot is used or the highest slot's file wraps. An empty recorder gives the
// whole data area. A recorder end of 1000 with a highest end of 700 gives 300.
std::uint64_t CRecorder::RecorderFreeSpace(int* highestSlot) {
    int highest = 0;
    const std::int16_t count = ReadFAT(&highest);
    if (highestSlot) *highestSlot = highest;
    const std::uint64_t end = RecorderEnd();
    if (count < 0 || end <= kRecorderDataStart) return 0;
    if (highest >= static_cast<int>(protocol::kFatFileSlots)) return 0;
    if (highest > 0 && fat_[static_cast<std::size_t>(highest - 1)].Wrapped()) return 0;
    std::uint64_t last = 0;
    for (const FatEntry& entry : fat_)
        if (entry.Used()) last = std::max<std::uint64_t>(last, entry.end);
    if (count == 0 || last == 0) return end - kRecorderDataStart;
    return last > end ? 0 : end - last;
}

}  // namespace hydrel::link
