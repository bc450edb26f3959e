// Fuzz target of the recorder replies the link parses: the file allocation table ("RF"), the
// configuration stored with each file ("FC") and the first data bytes of each file ("DC" or
// "RD"), as the retrieval's file list reads them. An instrument in memory answers every
// command at once from the input:
//   byte 0     options (below)
//   byte 1     the instrument type of the link's configuration
//   bytes 2-3  the recorder size word (units of 64 KiB)
//   512 bytes  the table
//   784 bytes  the configuration of every file
//   the rest   the recorder's data area, repeated
// Missing bytes are zero. When the answers run out the line fails at once, so no input waits
// for a time-out.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/crc16.h"
#include "data/instrument_protocol.h"
#include "data/record_checksum.h"
#include "link/recorder.h"
#include "link/ts_comm.h"
#include "platform/timed_stream.h"

namespace {

using namespace hydrel;
using Bytes = std::vector<std::uint8_t>;

// Options of byte 0: each makes the matching reply pass its check, so that the parsing
// behind the check is reached.
constexpr std::uint8_t kGoodFatChecksum = 0x01;
constexpr std::uint8_t kGoodConfigRecords = 0x02;
constexpr std::uint8_t kGoodBlockCrc = 0x04;
constexpr std::uint8_t kRefuseCrcReads = 0x08;  // "DC" refused: plain "RD" reads
constexpr std::uint8_t kShowErrors = 0x10;

constexpr std::size_t kSetupBytes = 4;
constexpr std::size_t kFatChecksumWords = 255;
constexpr std::size_t kBlockCommandBytes = 10;
constexpr std::size_t kFileConfigCommandBytes = 4;
constexpr std::uint8_t kNakByte = 0x15;

struct Script {
    std::uint8_t options = 0;
    Bytes fat = Bytes(protocol::kFatBytes);
    Bytes config = Bytes(config::kConfigSetBytes);
    Bytes data;
};

void MakeFatChecksumGood(Bytes& fat) {
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < kFatChecksumWords; ++i)
        sum = static_cast<std::uint16_t>(sum + ReadU16(&fat[2 * i]));
    WriteU16(&fat[2 * kFatChecksumWords],
             static_cast<std::uint16_t>(sum ^ protocol::kFatChecksumMask));
}

void MakeRecordsGood(Bytes& set) {
    struct Part {
        std::size_t offset;
        std::uint8_t id;
        std::size_t bytes;
    };
    const Part parts[] = {
        {0, config::kHardwareId, config::kHardwareBytes},
        {config::kHardwareBytes, config::kHeadId, config::kHeadBytes},
        {config::kHardwareBytes + config::kHeadBytes, config::kUserId, config::kUserBytes}};
    for (const Part& part : parts) {
        config::WriteRecordHeader(set.data() + part.offset, part.id, part.bytes);
        StoreChecksum(set.data() + part.offset, part.bytes);
    }
}

// The instrument's side of the line: each complete command written is answered at once.
class ScriptedInstrument final : public platform::TimedStream {
public:
    explicit ScriptedInstrument(const Script& script) : script_(script) {}
    ~ScriptedInstrument() override { Close(); }
    ScriptedInstrument(const ScriptedInstrument&) = delete;
    ScriptedInstrument& operator=(const ScriptedInstrument&) = delete;

protected:
    std::uint32_t OpenDevice(const std::string&) override {
        open_ = true;
        return 0;
    }
    bool CloseDevice() override {
        open_ = false;
        return true;
    }
    bool DeviceOpen() const override { return open_; }
    bool ApplyLineSettings(const platform::LineSettings&) override { return true; }
    long ReadSome(void* buffer, std::size_t count) override {
        if (Queued() == 0) {
            // Nothing more will come: a line that has failed, not one that is slow.
            errno = EIO;
            return -1;
        }
        const std::size_t n = std::min(count, Queued());
        std::copy_n(reply_.begin() + static_cast<std::ptrdiff_t>(taken_), n,
                    static_cast<std::uint8_t*>(buffer));
        taken_ += n;
        return static_cast<long>(n);
    }
    long WriteSome(const void* buffer, std::size_t count) override {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        command_.insert(command_.end(), bytes, bytes + count);
        Answer();
        return static_cast<long>(count);
    }
    WaitResult WaitReadable(const platform::Deadline&, const WakeTicket&) override {
        return Queued() == 0 ? WaitResult::kFailed : WaitResult::kReady;
    }
    WaitResult WaitWritable(const platform::Deadline&, const WakeTicket&) override {
        return WaitResult::kReady;
    }
    bool QueuedInput(std::size_t* count) override {
        *count = Queued();
        return true;
    }
    bool PendingOutput(std::size_t* count) override {
        *count = 0;
        return true;
    }
    bool DiscardInput() override {
        reply_.clear();
        taken_ = 0;
        return true;
    }
    bool DiscardOutput() override { return true; }
    bool DeviceSupportsBreak() const override { return false; }
    bool SetBreakState(bool) override { return true; }
    bool SetModemLine(ModemLine, bool) override { return true; }
    void SignalWake() override {}

private:
    std::size_t Queued() const { return reply_.size() - taken_; }
    void Send(const Bytes& bytes) { reply_.insert(reply_.end(), bytes.begin(), bytes.end()); }
    void Acknowledge() { Send({protocol::kAckByte, protocol::kAckByte}); }

    // The recorder's bytes from `from` up to `end`: zeros before the data area, then the
    // script's data repeated, copied a stretch at a time.
    Bytes Recorded(std::uint32_t from, std::uint32_t end) const {
        Bytes block(end - from);
        const std::size_t period = script_.data.size();
        if (period == 0) return block;
        std::uint64_t address = std::max<std::uint64_t>(from, protocol::kRecorderDataStart);
        while (address < end) {
            const std::size_t offset = (address - protocol::kRecorderDataStart) % period;
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(period - offset, end - address));
            std::copy_n(script_.data.begin() + static_cast<std::ptrdiff_t>(offset), n,
                        block.begin() + static_cast<std::ptrdiff_t>(address - from));
            address += n;
        }
        return block;
    }

    void AnswerBlock(bool crc, std::uint32_t from, std::uint32_t to) {
        if (crc && (script_.options & kRefuseCrcReads) != 0) {
            Send({kNakByte, kNakByte});
            return;
        }
        Acknowledge();
        // A request far beyond any reply the link asks for is answered only in part.
        const std::uint32_t end = to < from ? from : std::min<std::uint32_t>(to, from + 65536);
        const Bytes block = Recorded(from, end);
        Send(block);
        if (crc) {
            std::uint16_t sum = Crc16Xmodem(block.data(), block.size());
            if ((script_.options & kGoodBlockCrc) == 0) sum = static_cast<std::uint16_t>(~sum);
            Bytes word(2);
            WriteU16(word.data(), sum);
            Send(word);
        }
        Acknowledge();
    }

    void Answer() {
        while (command_.size() >= 2) {
            const char a = static_cast<char>(command_[0]);
            const char b = static_cast<char>(command_[1]);
            std::size_t used = 1;
            if (a == 'R' && b == 'F') {
                used = 2;
                Send(script_.fat);
                Acknowledge();
            } else if (a == 'F' && b == 'C') {
                if (command_.size() < kFileConfigCommandBytes) return;
                used = kFileConfigCommandBytes;
                Send(script_.config);
                Acknowledge();
            } else if ((a == 'D' && b == 'C') || (a == 'R' && b == 'D')) {
                if (command_.size() < kBlockCommandBytes) return;
                used = kBlockCommandBytes;
                AnswerBlock(a == 'D', ReadU32(&command_[2]), ReadU32(&command_[6]));
            }
            command_.erase(command_.begin(), command_.begin() + static_cast<std::ptrdiff_t>(used));
        }
    }

    const Script& script_;
    bool open_ = false;
    Bytes command_;
    Bytes reply_;
    std::size_t taken_ = 0;  // bytes of reply_ already read
};

Script ScriptFrom(const std::uint8_t* data, std::size_t size) {
    Script script;
    script.options = data[0];
    std::size_t at = kSetupBytes;
    const auto take = [&](Bytes& into) {
        const std::size_t n = std::min(into.size(), size - std::min(size, at));
        std::copy_n(data + at, n, into.begin());
        at += into.size();
    };
    take(script.fat);
    take(script.config);
    if (at < size) script.data.assign(data + at, data + size);
    if ((script.options & kGoodFatChecksum) != 0) MakeFatChecksumGood(script.fat);
    if ((script.options & kGoodConfigRecords) != 0) MakeRecordsGood(script.config);
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSetupBytes) return 0;
    const Script script = ScriptFrom(data, size);

    link::CTsComm comm(std::make_unique<ScriptedInstrument>(script));
    comm.SetSleeper([](std::uint32_t) {});
    comm.SetShowErrors((script.options & kShowErrors) != 0);
    if (!comm.Port()->Open("fuzz")) __builtin_trap();
    // The link's own configuration, as read at connect: the files' hardware record with the
    // input's recorder size, for the input's instrument type.
    CTsConf& conf = comm.Conf();
    std::copy_n(script.config.begin(), config::kHardwareBytes, conf.Hardware().begin());
    WriteU16(conf.Hardware().data() + config::hw::kRecorderSize, ReadU16(data + 2));
    conf.SetType(static_cast<InstrumentType>(data[1] % 7));
    comm.SetMode(link::kModeCommand);

    link::CRecorder recorder(comm);
    const std::int16_t count = recorder.LoadFileList();
    if (count > static_cast<std::int16_t>(protocol::kFatFileSlots)) __builtin_trap();
    const std::uint64_t recorderBytes = conf.RecorderBytes();
    for (int index = 0; index <= static_cast<int>(protocol::kFatFileSlots); ++index) {
        link::RecorderFileInfo info;
        recorder.GetRecorderFileInfo(index, &info);
        // A file never claims more than the recorder's data area.
        if (recorder.FileSize(index) > recorderBytes) __builtin_trap();
    }
    (void)recorder.RecorderFreeSpace();
    return 0;
}
