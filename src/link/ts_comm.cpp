// The command exchange of the instrument link: one command, its reply and its acknowledge;
// breaking into the instrument; reading and changing its mode.

#include "link/ts_comm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "data/byte_order.h"
#include "link/imm.h"
#include "link/link_errors.h"
#include "platform/comm_timeouts.h"

namespace hydrel::link {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kAckWord = 0x0606;
constexpr std::uint16_t kNakWord = 0x1515;
// A refusal counts only as the first two bytes of a reply.
constexpr std::size_t kRefusalWithin = 2;
constexpr std::size_t kAckBytes = 2;
// The most bytes one read of a reply or a banner takes from the port.
constexpr std::size_t kReadChunkBytes = 1024;

constexpr std::string_view kTagGetState = " (GetState)";
constexpr std::string_view kTagSetCommandMode = " (SetCommandMode)\r";
constexpr std::string_view kTagSetDataRetMode = " (SetDataRetMode)\r";

// What the wake-up banner carries when the instrument answers a break.
constexpr std::string_view kBannerConfirm = "Confirm";
constexpr std::string_view kBannerMode = "mode";

std::uint32_t ElapsedMs(Clock::time_point since) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// " (%4.4x)" of a 16-bit word, the way the error texts name commands and replies.
std::string WordTag(int value) {
    char text[24];
    std::snprintf(text, sizeof text, " (%4.4x)", static_cast<unsigned>(value));
    return text;
}

bool Contains(std::span<const std::uint8_t> bytes, std::string_view text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Reads the bytes that have already arrived, up to `most`, in one call. With none there yet it
// waits for one within the port's read time-outs, as a reader of single bytes would, so the
// line's timing stays that of a byte-by-byte read while a burst of reply costs one call.
bool ReadArrived(platform::ByteStream& port, std::uint8_t* buffer, std::size_t most,
                 std::size_t* got) {
    std::size_t queued = 0;
    const std::size_t wanted = port.BytesQueued(&queued) && queued > 1 ? std::min(queued, most) : 1;
    return port.Read(buffer, wanted, got);
}

// "II" and the two-byte 0x00 0x00 leave as two separate bytes.
bool IsSplitCommand(const std::uint8_t* command, std::size_t length) {
    return length == 2 && command[0] == command[1] && (command[0] == 'I' || command[0] == 0);
}

}  // namespace

CTsComm::CTsComm(std::unique_ptr<platform::ByteStream> port) : CModem(std::move(port)) {
    // A deployment start with the inductive modem checks the modem's report against the
    // configuration this link holds.
    online_.SetImmCheck(ImmConfigCheck(*this));
}

CTsComm::~CTsComm() {
    // The thread calls this object's ProcessBlock: it must end before any member goes.
    StopAcquisition();
}

void CTsComm::SetComputerClock(ComputerClock clock) { computerClock_ = std::move(clock); }

std::chrono::system_clock::time_point CTsComm::ComputerNow() const {
    return computerClock_ ? computerClock_() : std::chrono::system_clock::now();
}

// --- Reply buffer -----------------------------------------------------------------------------

void CTsComm::ResetReply() {
    reply_.fill(0);
    replyCount_ = 0;
}

void CTsComm::AppendReply(std::uint8_t byte) {
    // Bytes beyond the buffer are counted, not kept.
    if (replyCount_ < reply_.size()) reply_[replyCount_] = byte;
    ++replyCount_;
}

std::span<const std::uint8_t> CTsComm::ReplyBytes() const {
    return {reply_.data(), std::min(replyCount_, reply_.size())};
}

std::string CTsComm::GetReplyText() const {
    const auto bytes = ReplyBytes();
    return std::string(bytes.begin(), bytes.end());
}

bool CTsComm::ReplyEndsWith(std::string_view text) const {
    const auto bytes = ReplyBytes();
    return bytes.size() >= text.size() &&
           std::equal(text.begin(), text.end(),
                      bytes.end() - static_cast<std::ptrdiff_t>(text.size()));
}

bool CTsComm::ReplyHasWakeup() const {
    // Only where a wake-up banner can be: at the start of an attempt, before any payload. A
    // configuration record may carry the text anywhere in its name or comment fields. Asked
    // after every byte, so a banner is found with the byte that completes it.
    return replyCount_ <= kWakeupSearchBytes && ReplyEndsWith(protocol::kWakeupText);
}

bool CTsComm::CancelConfirmed() {
    UserInterface& ui = Ui();
    if (!ui.ProgressShown() || !ui.CancelPressed()) return false;
    if (!ui.ConfirmCancel(kTextConfirmCancel)) return false;
    cancelled_ = true;
    return true;
}

// --- SendCommand ------------------------------------------------------------------------------

bool CTsComm::SendCommand(bool waitAck, std::uint32_t timeoutMs, std::string_view command,
                          std::uint8_t* reply, std::size_t replyLength, bool purgeAfter) {
    return SendCommand(waitAck, timeoutMs, reinterpret_cast<const std::uint8_t*>(command.data()),
                       command.size(), reply, replyLength, purgeAfter);
}

bool CTsComm::SendCommand(bool waitAck, std::uint32_t timeoutMs, const std::uint8_t* command,
                          std::size_t length, std::uint8_t* reply, std::size_t replyLength,
                          bool purgeAfter) {
    ClearError();
    ResetReply();
    if (reply && replyLength) std::memset(reply, 0, replyLength);

    const std::uint8_t first = length > 0 ? command[0] : 0;
    const std::uint8_t second = length > 1 ? command[1] : 0;
    commandTag_ = WordTag(static_cast<std::int16_t>(first | (second << 8)));
    if (!PortOpen()) {
        SetError(kErrCommandFailed, CommandFailedText(commandTag_, ""));
        return false;
    }
    const std::uint32_t baud = BaudRate();
    if (baud < platform::kMinimumBaudRate) {
        // Without a usable line speed the time-outs would be meaningless.
        SetError(kErrConfigurePort,
                 CommandFailedText(commandTag_, "\r" + ErrorReason(kErrConfigurePort)));
        return false;
    }
    const std::uint64_t transfer =
        static_cast<std::uint64_t>(replyLength + kAckBytes) * kReplyTimeFactor / baud;
    const std::uint32_t limit = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{timeoutMs} + transfer, UINT32_MAX));
    if (length >= 2 && second == 0 && first != 0) length = 1;

    std::optional<AcquisitionPause> pause;
    if (waitAck) {
        pause.emplace(*this);
        if (!pause->LineFree()) {
            SetError(kErrCommandFailed, CommandFailedText(commandTag_, kTextAcquisitionNotPaused));
            return false;
        }
    }

    bool repeated = false;
    bool ok = false;
    for (;;) {
        if (!TransmitCommand(command, length)) {
            SetError(kErrCommandFailed, CommandFailedText(commandTag_, ""));
            break;
        }
        replyCount_ = 0;
        if (!waitAck) {
            ok = true;
            break;
        }
        bool repeat = false;
        ok = ReceiveReply(limit, replyLength, repeated ? nullptr : &repeat);
        if (!repeat) break;
        // The instrument has just woken up and lost the command: once more, afresh.
        repeated = true;
        ResetReply();
    }
    if (purgeAfter) Port()->PurgeRx();
    pause.reset();
    if (ok && reply && replyLength) {
        const std::size_t n = std::min(replyLength, std::min(replyCount_, reply_.size()));
        std::memcpy(reply, reply_.data(), n);
    }
    return ok;
}

bool CTsComm::TransmitCommand(const std::uint8_t* command, std::size_t length) {
    platform::ByteStream& port = *Port();
    port.PurgeRx();
    std::size_t written = 0;
    if (length == 0) return true;
    if (IsSplitCommand(command, length)) {
        // The first byte wakes a sleeping instrument; the second must still reach it.
        if (!port.Write(command, 1, &written) || written != 1) return false;
        port.WaitUntilSent(kSplitCommandPauseMs);
        SleepMs(kSplitCommandPauseMs);
        return port.Write(command + 1, 1, &written) && written == 1;
    }
    return port.Write(command, length, &written) && written == length;
}

std::size_t CTsComm::ReplyReadLimit(std::size_t replyLength) const {
    // Never past a byte where the reply can end (a refusal in its first two bytes, the
    // acknowledge behind the reply): what follows the answer stays in the port.
    if (replyCount_ < kRefusalWithin) return kRefusalWithin - replyCount_;
    const std::size_t shortest = replyLength + kAckBytes;
    return replyCount_ < shortest ? std::min(shortest - replyCount_, kReadChunkBytes) : 1;
}

CTsComm::ReplyStep CTsComm::TakeReplyByte(std::uint8_t byte, std::uint16_t& word,
                                          std::size_t replyLength, bool watchWakeup) {
    AppendReply(byte);
    word = static_cast<std::uint16_t>((word << 8) | byte);
    if (word == kAckWord && replyCount_ >= replyLength + kAckBytes) return ReplyStep::kAcknowledged;
    if (word == kNakWord && replyCount_ <= kRefusalWithin) return ReplyStep::kRefused;
    if (watchWakeup && ReplyHasWakeup()) return ReplyStep::kWokenUp;
    return ReplyStep::kMore;
}

// Waits for the acknowledge; sets `*repeat` (when given) instead of finishing when the
// instrument announces that it has just woken up.
bool CTsComm::ReceiveReply(std::uint32_t timeoutMs, std::size_t replyLength, bool* repeat) {
    platform::ByteStream& port = *Port();
    std::array<std::uint8_t, kReadChunkBytes> chunk{};
    std::uint16_t word = 0;
    ReplyStep step = ReplyStep::kMore;
    const Clock::time_point start = Clock::now();
    while (step == ReplyStep::kMore) {
        if (CancelConfirmed()) break;
        std::size_t got = 0;
        if (!ReadArrived(port, chunk.data(), ReplyReadLimit(replyLength), &got)) break;
        for (std::size_t i = 0; i < got && step == ReplyStep::kMore; ++i) {
            step = TakeReplyByte(chunk[i], word, replyLength, repeat != nullptr);
        }
        if (step == ReplyStep::kMore && ElapsedMs(start) > timeoutMs) break;
    }
    if (step == ReplyStep::kAcknowledged) return true;
    if (step == ReplyStep::kWokenUp) {
        *repeat = true;
        return false;
    }
    // A short reply that happens to end with the acknowledge pair is no answer either: its
    // missing bytes would be taken for data.
    SetError(kErrAckNotReceived,
             CommandFailedText(commandTag_, ErrorReason(kErrAckNotReceived) + WordTag(word)));
    return false;
}

// --- Breaking in ------------------------------------------------------------------------------

bool CTsComm::SoftBreak() {
    platform::ByteStream* port = Port();
    if (!port) return false;
    std::string preamble(protocol::kSoftBreakPreambleLength,
                         static_cast<char>(protocol::kSoftBreakPreambleByte));
    std::size_t written = 0;
    if (longBreak_) {
        // The acoustic modem passes one block: preamble, token and the confirmation twice.
        const std::string block = preamble + std::string(protocol::kSoftBreakToken) +
                                  std::string(protocol::kLongBreakSuffix);
        return port->Write(block.data(), block.size(), &written) && written == block.size();
    }
    if (!port->Write(preamble.data(), preamble.size(), &written) || written != preamble.size())
        return false;
    const std::uint32_t baud = std::max(BaudRate(), platform::kMinimumBaudRate);
    SleepMs(kSoftBreakGapFactor / baud + kSoftBreakGapMs);
    const std::string_view token = protocol::kSoftBreakToken;
    return port->Write(token.data(), token.size(), &written) && written == token.size();
}

bool CTsComm::BreakByMethod() {
    platform::ByteStream& port = *Port();
    // A line that cannot carry a break (a TCP connection) gets the soft break instead.
    const bool hardware = port.SupportsBreak();
    switch (wakeupMethod_) {
        case kWakeupHardBreak:
            return hardware ? port.SendBreak(breakDurationMs_) : SoftBreak();
        case kWakeupSoftThenHardBreak:
            if (!SoftBreak()) return false;
            if (!hardware) return true;
            SleepMs(kBreakSequenceGapMs);
            return port.SendBreak(breakDurationMs_);
        default:
            return SoftBreak();
    }
}

bool CTsComm::Wakeup() {
    ClearError();
    ResetReply();
    const std::uint32_t baud = BaudRate();
    if (!PortOpen() || baud < platform::kMinimumBaudRate) {
        SetError(kErrBreakFailed, ErrorReason(kErrBreakFailed));
        return false;
    }
    const std::uint32_t limit = kWakeupAnswerFactor / baud + kWakeupAnswerMs + commTimeoutMs_;
    AcquisitionPause pause(*this);
    if (!pause.LineFree()) {
        SetError(kErrCommandFailed,
                 ErrorReason(kErrBreakFailed) + std::string(kTextAcquisitionNotPaused));
        return false;
    }
    bool repeated = false;
    bool ok = false;
    for (;;) {
        Port()->PurgeRx();
        if (!BreakByMethod()) {
            SetError(kErrBreakFailed, ErrorReason(kErrBreakFailed));
            Port()->PurgeRx();
            return false;
        }
        bool repeat = false;
        ok = WaitForBanner(limit, repeated ? nullptr : &repeat);
        if (!repeat) break;
        repeated = true;
        ResetReply();
    }
    if (!ok) {
        SetError(kErrAckNotReceived,
                 ErrorReason(kErrBreakFailed) + ErrorReason(kErrAckNotReceived));
    }
    // The banner stays in the reply buffer for GetReplyText.
    Port()->PurgeRx();
    return ok;
}

bool CTsComm::WaitForBanner(std::uint32_t timeoutMs, bool* repeat) {
    platform::ByteStream& port = *Port();
    std::array<std::uint8_t, kReadChunkBytes> chunk{};
    std::uint16_t word = 0;
    const Clock::time_point start = Clock::now();
    while (ElapsedMs(start) <= timeoutMs) {
        std::size_t got = 0;
        if (!ReadArrived(port, chunk.data(), chunk.size(), &got)) break;
        for (std::size_t i = 0; i < got; ++i) {
            const std::uint8_t byte = chunk[i];
            AppendReply(byte);
            word = static_cast<std::uint16_t>((word << 8) | byte);
            if (word == kAckWord) {
                const auto received = ReplyBytes();
                if (Contains(received, kBannerConfirm) || Contains(received, kBannerMode)) {
                    return true;
                }
                ResetReply();  // an acknowledge of something else: keep listening
                continue;
            }
            // Looked for after every byte: a banner shows with the byte that completes it.
            if (repeat && ReplyEndsWith(protocol::kWakeupText)) {
                *repeat = true;
                return false;
            }
        }
    }
    return word == kAckWord;
}

// --- Modes ------------------------------------------------------------------------------------

std::int16_t CTsComm::GetState() {
    std::uint8_t reply[2] = {};
    if (!SendCommand(true, commTimeoutMs_, "II", reply, sizeof reply, true)) {
        // (A command that could not take the line keeps its own reason.)
        if (ErrorCode() == kErrAckNotReceived)
            SetError(kErrAckNotReceived,
                     CommandFailedText(kTagGetState, ErrorReason(kErrAckNotReceived)));
        mode_ = kModeUnknown;
        return kModeUnknown;
    }
    const std::uint16_t state = ReadU16(reply);
    if (state > protocol::kHighestMode) {
        SetError(kErrUnknownState,
                 CommandFailedText(kTagGetState, FormatReason(kErrUnknownState, state)));
        mode_ = kModeUnknown;
        return kModeUnknown;
    }
    mode_ = static_cast<std::int16_t>(state);
    return mode_;
}

std::int16_t CTsComm::WakeAndQueryMode() {
    if (!Wakeup()) {
        if (!baudSearch_) return kModeUnknown;
        // Try the other kind of break once; keep it when it works.
        wakeupMethod_ = wakeupMethod_ == kWakeupSoftBreak ? kWakeupHardBreak : kWakeupSoftBreak;
        if (!Wakeup()) {
            wakeupMethod_ = wakeupMethod_ == kWakeupHardBreak ? kWakeupSoftBreak : kWakeupHardBreak;
            return kModeUnknown;
        }
    }
    SleepMs(kSettleAfterWakeupMs);
    Port()->PurgeRx();
    return GetState();
}

std::int16_t CTsComm::QueryMode() {
    std::int16_t mode = GetState();
    if (!cancelled_ && Ui().ProgressShown()) Ui().StepProgress();
    if (mode == kModeUnknown && !cancelled_) {
        mode = WakeAndQueryMode();
        if (!cancelled_ && Ui().ProgressShown()) Ui().StepProgress();
    }
    mode_ = mode;
    return mode;
}

// Brings the instrument into `target`, confirming from mode 5 with `confirmation`.
bool CTsComm::EnterMode(std::int16_t target, std::string_view confirmation,
                        std::string_view failureTag) {
    WaitCursor cursor(Ui());
    AcquisitionPause pause(*this);
    bool done = false;
    if (pause.LineFree()) {
        std::int16_t mode = QueryMode();
        for (int attempt = 0; attempt < kModeAttempts && !cancelled_; ++attempt) {
            if (mode == target) {
                done = true;
                break;
            }
            if (mode == kModeConfirmation) {
                const bool command = target == kModeCommand;
                const std::uint32_t timeout =
                    commTimeoutMs_ + (command ? kConfirmCommandExtraMs : 0);
                if (SendCommand(true, timeout, confirmation, nullptr, 0, true)) {
                    const std::uint32_t baud = BaudRate();
                    SleepMs((command ? kSettleAfterConfirmMs : 0) +
                            kSettleAfterConfirmFactor / baud);
                    Port()->PurgeRx();
                    if (command) {
                        mode = GetState();
                    } else {
                        // Data retrieval mode takes longer to answer.
                        const std::uint32_t saved = commTimeoutMs_;
                        commTimeoutMs_ += kDataRetrievalStateExtraMs;
                        mode = GetState();
                        commTimeoutMs_ = saved;
                    }
                    done = mode != kModeUnknown;
                    break;
                }
                if (attempt == kModeAttempts - 1) break;
            }
            mode = WakeAndQueryMode();
        }
    } else {
        // The reason without its leading line break: the failure text adds one.
        SetError(kErrCommandFailed, std::string(kTextAcquisitionNotPaused.substr(1)));
    }
    if (!done) {
        const std::string previous = ErrorText();
        SetError(kErrCommandFailed, CommandFailedText(failureTag, previous));
        ShowError();
        return false;
    }
    return true;
}

bool CTsComm::SetCommandMode() { return EnterMode(kModeCommand, "MC", kTagSetCommandMode); }

bool CTsComm::SetDataRetMode() { return EnterMode(kModeDataRetrieval, "RM", kTagSetDataRetMode); }

}  // namespace hydrel::link
