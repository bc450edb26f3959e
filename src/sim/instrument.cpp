/*
 * Runs the simulated instrument's side of the serial line as a state machine. Receive and
 * LineBreak feed bytes and breaks in, Poll advances the timers, and TakeOutput drains the queued
 * answers. Each received byte is routed by state (asleep, waking, a bulk transfer in progress,
 * measuring, or command parsing) before it reaches the command table. Handlers answer through
 * Reply or Refuse, which append chunks with a due time to out_. Receive and TakeOutput call Poll
 * first, so expired timers take effect before new bytes are judged or output is drained. Recorder
 * reads are queued as streams that pull data from the recorder only as the line takes it.
 */
#include "sim/instrument.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "data/byte_order.h"
#include "data/crc16.h"
#include "sim/instrument_config.h"

namespace hydrel::sim {
namespace {

// A sleeping instrument needs this long to wake after the first byte, and wakes only once the
// line has been quiet this long; everything it receives meanwhile is lost.
constexpr std::int64_t kWakeMinMs = 100;
constexpr std::int64_t kWakeQuietMs = 20;
// A command whose bytes stop arriving for this long is dropped unfinished.
constexpr std::int64_t kCommandGapMs = 200;
// The boot loader takes the image as complete when the line stays quiet this long (longer
// than the pause the program makes before the image's last piece).
constexpr std::int64_t kImageIdleMs = 500;
// Records waiting for a slow line beyond this are dropped, as a UART buffer overruns.
constexpr std::size_t kMaxQueuedRecordBytes = 256 * 1024;

// Bit of a mode in a CommandSpec's modes mask, taken from the mode's enum value; e.g. the mode
// with value 2 gives 0x04, the same bit as kM2 in the command table.
constexpr std::uint8_t ModeBit(Mode m) {
    return static_cast<std::uint8_t>(1u << static_cast<int>(m));
}

// One byte per character, with no terminator.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The command as the log shows it: its letters, then its arguments as text when they are
// printable, else as hexadecimal.
bool Printable(std::uint8_t b) { return b >= 0x20 && b < 0x7F; }

// Two uppercase hexadecimal digits per byte; the four-byte buffer holds the two digits and the
// terminator snprintf writes. Empty input gives an empty string.
std::string Hex(const std::uint8_t* bytes, std::size_t n) {
    std::string text;
    char hex[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

std::string DescribeCommand(const std::string& code, const std::vector<std::uint8_t>& args) {
    // Letters as they are; anything else (garbage at a wrong line speed) in hexadecimal.
    const auto* letters = reinterpret_cast<const std::uint8_t*>(code.data());
    std::string text = std::all_of(code.begin(), code.end(),
                                   [](char c) { return Printable(static_cast<std::uint8_t>(c)); })
                           ? code
                           : "0x" + Hex(letters, code.size());
    // Without arguments the log shows only the code.
    if (args.empty()) return text;
    // At most eight argument bytes are shown; e.g. ten argument bytes show as sixteen hex digits
    // followed by "... (10 bytes)".
    constexpr std::size_t kShown = 8;
    text += ' ';
    // Only short, all-printable arguments are shown as text; a ninth byte forces hexadecimal even
    // when every byte is printable.
    if (args.size() <= kShown && std::all_of(args.begin(), args.end(), Printable))
        return text + std::string(args.begin(), args.end());
    text += Hex(args.data(), std::min(args.size(), kShown));
    if (args.size() > kShown) text += "... (" + std::to_string(args.size()) + " bytes)";
    return text;
}

}  // namespace

// The recorder built in the initialiser list is replaced once conf_ is known, because its size
// comes from the configuration.
Instrument::Instrument(const SimClock& clock, InstrumentOptions options, FaultPlan faults)
    : clock_(clock),
      options_(std::move(options)),
      faults_(std::move(faults)),
      recorder_(protocol::kRecorderDataStart),
      firmware_(options_.seed),
      baud_(options_.baud),
      storedBaud_(options_.baud),
      pressureOffset_(options_.pressureOffset) {
    // The real-time clock is kept as a base time plus the simulated millisecond at which it was
    // set. With no start time given, it takes the host's wall clock.
    if (options_.clockStart) {
        rtcBase_ = *options_.clockStart;
    } else {
        const std::int64_t now = std::time(nullptr);
        rtcBase_.SetFromTimeT(&now);
    }
    // Milliseconds are dropped, so the base holds whole seconds.
    rtcBase_.wMilliseconds = 0;
    rtcBaseMs_ = clock_.NowMs();
    lastActivityMs_ = rtcBaseMs_;
    // The configuration depends on the clock's date, so it is built only after rtcBase_ is set.
    conf_ = BuildInstrumentConfig(options_, rtcBase_.GetDate());
    recorder_ = Recorder(conf_.RecorderBytes());
    asleep_ = options_.asleep;
    // An instrument created measuring opens a deployment file and starts a Deployment run at once,
    // as StartMeasurement does, but without its checks or a reply.
    if (options_.measuring) {
        // Wrap mode applies only when the configuration asks for mode 1 and no SD logger board is
        // fitted.
        const bool wrap = conf_.WrapMode() == 1 && !options_.sdLogger;
        recorder_.StartFile(conf_.DeploymentName(), Recorder::kTypeHydrel, conf_.ConfigSet(), wrap);
        // Each run gets its own seed: the base seed plus the number of runs so far.
        measurement_.emplace(StartKind::Deployment, conf_, rtcBaseMs_, std::nullopt,
                             options_.seed + measurementRuns_++);
        mode_ = Mode::kMeasurement;
    }
    // The boot loader wins over measuring when both options are set; the run created above is
    // kept.
    if (options_.inBootLoader) mode_ = Mode::kFirmwareUpgrade;
}

// --- Clock ------------------------------------------------------------------------------------

CSystemTime Instrument::ClockAt(std::int64_t ms) const {
    // Clock time at a simulated millisecond is the base plus the time elapsed since rtcBaseMs_;
    // e.g. a base of 12:00:00 set at 5000 ms reads 12:00:03 at 8000 ms.
    CSystemTime t = rtcBase_;
    t.AddMs(ms - rtcBaseMs_);
    return t;
}

// Rebases the clock at the current simulated time; later ClockAt calls count from here.
void Instrument::SetClock(const CSystemTime& time) {
    rtcBase_ = time;
    rtcBase_.wMilliseconds = 0;
    rtcBaseMs_ = clock_.NowMs();
}

// --- Input ------------------------------------------------------------------------------------

void Instrument::Receive(std::string_view bytes) {
    Receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Poll runs first, so expired wake-ups, command gaps and time-outs take effect before these bytes
// are judged. All bytes of one call share one timestamp.
void Instrument::Receive(const std::uint8_t* data, std::size_t size) {
    const std::int64_t now = clock_.NowMs();
    Poll();
    for (std::size_t i = 0; i < size; ++i) ReceiveByte(data[i], now);
}

// Routes one byte by state, in this order of priority: silenced, asleep, waking, firmware image,
// logger block, gain table, measuring, and finally command parsing.
void Instrument::ReceiveByte(std::uint8_t byte, std::int64_t now) {
    // Once TakeOutput has silenced the instrument, input is ignored and does not even count as
    // activity.
    if (silent_) return;
    lastActivityMs_ = now;
    // The byte that wakes a sleeping instrument is lost; it only starts the wake-up timing.
    if (asleep_) {
        WakeFromSleep(now);
        return;
    }
    // Bytes received during wake-up are dropped, but each one restarts the quiet period that Poll
    // waits for.
    if (waking_) {
        lastInputMs_ = now;
        return;
    }
    if (imageReceiving_) {
        image_.push_back(byte);
        bulkLastMs_ = now;
        // The image also ends when it reaches the main-part maximum, without waiting for the idle
        // time.
        if (image_.size() >= protocol::kFirmwareMainPartMax) FinishImage();
        return;
    }
    if (loggerBlock_) {
        loggerBlockData_.push_back(byte);
        bulkLastMs_ = now;
        // A block ends as soon as it reaches its full size; a short block is refused by Poll.
        if (loggerBlockData_.size() >= LoggerBoard::kBlockBytes) FinishLoggerBlock();
        return;
    }
    // Gain table bytes are only counted; Poll refuses the table once the line has been quiet.
    if (gainTable_) {
        ++gainTableBytes_;
        bulkLastMs_ = now;
        return;
    }
    if (mode_ == Mode::kMeasurement) {
        // While measuring only the soft-break token is listened for.
        tokenWindow_.push_back(static_cast<char>(byte));
        if (tokenWindow_.size() > protocol::kSoftBreakToken.size()) tokenWindow_.erase(0, 1);
        if (tokenWindow_ == protocol::kSoftBreakToken) {
            tokenWindow_.clear();
            Break("SOFTBREAK");
        }
        return;
    }
    ParseCommandByte(byte, now);
}

void Instrument::ParseCommandByte(std::uint8_t byte, std::int64_t now) {
    // A partial command older than the gap is discarded before this byte is added, so this byte
    // starts a fresh command.
    if (!rx_.empty() && now - rxLastMs_ > kCommandGapMs) {
        rx_.clear();
        rxSpec_ = nullptr;
    }
    rxLastMs_ = now;
    // Filler between commands: the soft-break preamble, NUL bytes, line ends.
    if (rx_.empty() &&
        (byte == protocol::kSoftBreakPreambleByte || byte == 0 || byte == '\r' || byte == '\n')) {
        return;
    }
    rx_.push_back(byte);
    const std::string_view text(reinterpret_cast<const char*>(rx_.data()), rx_.size());
    const std::string_view token = protocol::kSoftBreakToken;
    // While the bytes so far are a prefix of the soft-break token they are held, and a full match
    // triggers the break. Once they diverge from the token, the same bytes fall through to command
    // parsing.
    if (token.substr(0, std::min(text.size(), token.size())) == text) {
        if (text.size() == token.size()) {
            rx_.clear();
            Break("SOFTBREAK");
        }
        return;
    }
    if (rx_.size() < protocol::kCommandLength) return;
    // The spec is looked up once, when the two-letter code is complete, and kept in rxSpec_ until
    // its argument bytes are in.
    if (!rxSpec_) {
        const std::string code(text.substr(0, protocol::kCommandLength));
        // In transparent mode only the logger board's table is consulted.
        rxSpec_ = Find(transparent_ ? LoggerTable() : CommandTable(), code);
        if (!rxSpec_) {
            // An unknown code is refused at once and its bytes are dropped; any arguments that
            // follow are then parsed as new commands.
            Command unknown{code, {}, mode_};
            rx_.clear();
            Refuse(unknown, "unknown command");
            return;
        }
    }
    if (rx_.size() < ExpectedLength(*rxSpec_)) return;
    // rxSpec_ is cleared before Execute, so a handler starts from an empty parser.
    const CommandSpec* spec = rxSpec_;
    rxSpec_ = nullptr;
    Execute(*spec);
}

std::size_t Instrument::ExpectedLength(const CommandSpec& spec) const {
    std::size_t length = protocol::kCommandLength + spec.args;
    // A head record that announces an extended record brings it along.
    if (spec.code == "HC" && rx_.size() >= length) {
        const std::uint16_t word =
            ReadU16(rx_.data() + protocol::kCommandLength + config::head::kConfigWord);
        if (word & config::head::kHasExtension) length += config::kHeadExtBytes;
    }
    return length;
}

void Instrument::Execute(const CommandSpec& spec) {
    // The command records the mode it arrived in, and the log reports that mode even if the
    // handler changes it.
    Command c{std::string(spec.code), {rx_.begin() + protocol::kCommandLength, rx_.end()}, mode_};
    rx_.clear();
    // Refusals from the fault plan take precedence over the mode check.
    if (faults_.refuse.count(c.code)) {
        Refuse(c, "refused by fault");
        return;
    }
    // The spec's mask must have the bit of the current mode; e.g. "RM" outside confirmation is
    // refused.
    if (!(spec.modes & ModeBit(mode_))) {
        Refuse(c, "not in this mode");
        return;
    }
    (this->*spec.handler)(c);
}

// A hardware break ends sleep or wake-up at once, unlike a received byte, and then takes the same
// path through Break as the soft-break token.
void Instrument::LineBreak() {
    Poll();
    if (silent_) return;
    lastActivityMs_ = clock_.NowMs();
    if (asleep_ || waking_) {
        asleep_ = false;
        waking_ = false;
    }
    Break("BREAK");
}

// Discards any half-assembled command. Poll later clears waking_ and sends the wake-up text.
void Instrument::WakeFromSleep(std::int64_t now) {
    asleep_ = false;
    waking_ = true;
    wakeStartMs_ = now;
    lastInputMs_ = now;
    rx_.clear();
    rxSpec_ = nullptr;
}

void Instrument::TurnOver(bool zDown) {
    if (options_.bench) options_.bench->magnetometer.zDown = zDown;
}

// Any half-assembled command is dropped; the next byte starts a wake-up instead.
void Instrument::Sleep() {
    asleep_ = true;
    waking_ = false;
    rx_.clear();
    rxSpec_ = nullptr;
    LogEvent("SLEEP", "");
}

// Abandons every input in progress and all queued output. It moves measurement to confirmation and
// data retrieval back to command or confirmation, then answers with the banner.
void Instrument::Break(std::string_view kind) {
    const int before = static_cast<int>(mode_);
    rx_.clear();
    rxSpec_ = nullptr;
    tokenWindow_.clear();
    transparent_ = false;
    imageReceiving_ = false;
    image_.clear();
    loggerBlock_.reset();
    gainTable_.reset();
    // A break ends any transfer in progress.
    out_.clear();
    // out_ was emptied, so the count of queued record bytes restarts with it.
    queuedRecordBytes_ = 0;
    switch (mode_) {
        case Mode::kMeasurement:
            suspended_ = true;
            mode_ = Mode::kConfirmation;
            break;
        case Mode::kDataRetrieval:
            // Data retrieval entered from an interrupted measurement returns to confirmation,
            // where the deadline starts again.
            mode_ = suspended_ ? Mode::kConfirmation : Mode::kCommand;
            break;
        default:
            break;
    }
    // The deadline restarts on every break that leaves the instrument in confirmation; e.g. with a
    // 60000 ms time-out, a break at 10000 ms lets Poll resume measuring at 70000 ms.
    if (mode_ == Mode::kConfirmation)
        confirmDeadlineMs_ = clock_.NowMs() + options_.confirmTimeoutMs;
    SendBanner();
    if (log_)
        log_->Add(clock_.NowMs(), before, std::string(kind),
                  "banner, mode " + std::to_string(static_cast<int>(mode_)));
}

// The firmware characters come from the configuration. The last line names the mode, and every
// mode other than boot loader and confirmation is reported as command mode.
std::string Instrument::BannerText() const {
    std::string text = "\r\nBrenvik Hydrel";
    if (options_.deepWaterFirmware) text += " " + std::string(protocol::kDeepWaterMark);
    text += " version " + conf_.FirmwareChars() + "\r\n";
    switch (mode_) {
        case Mode::kFirmwareUpgrade:
            return text + "Boot loader mode\r\n";
        case Mode::kConfirmation:
            return text +
                   "Measurement interrupted.\r\nConfirm with MC (command mode) or RM (data "
                   "retrieval mode)\r\n";
        default:
            return text + "Command mode\r\n";
    }
}

// The banner ends with the acknowledge pair and is due at once.
void Instrument::SendBanner() {
    std::vector<std::uint8_t> bytes = Bytes(BannerText());
    bytes.insert(bytes.end(), protocol::kAck.begin(), protocol::kAck.end());
    Queue(std::move(bytes), 0);
}

// --- Timers -----------------------------------------------------------------------------------

void Instrument::Poll() {
    const std::int64_t now = clock_.NowMs();
    if (silent_) return;
    // Waking needs both conditions: at least kWakeMinMs since the first byte and kWakeQuietMs
    // since the last. E.g. bytes at 0, 50 and 95 ms wake it at the first Poll at or after 115 ms.
    if (waking_ && now - wakeStartMs_ >= kWakeMinMs && now - lastInputMs_ >= kWakeQuietMs) {
        waking_ = false;
        Queue(Bytes(std::string(protocol::kWakeupText) + "\r\n"), 0);
        LogEvent("WAKE", std::string(protocol::kWakeupText));
    }
    // An image ends after kImageIdleMs of quiet, but only once at least one byte has come.
    if (imageReceiving_ && !image_.empty() && now - bulkLastMs_ >= kImageIdleMs) FinishImage();
    // A logger block that stops short of its full size is refused after the command gap.
    if (loggerBlock_ && now - bulkLastMs_ >= kCommandGapMs) {
        const Command c = *loggerBlock_;
        loggerBlock_.reset();
        Refuse(c, "block incomplete");
    }
    if (gainTable_ && now - bulkLastMs_ >= kCommandGapMs) {
        const Command c = *gainTable_;
        gainTable_.reset();
        Refuse(c,
               "no gain table on this instrument (" + std::to_string(gainTableBytes_) + " bytes)");
    }
    if (!rx_.empty() && now - rxLastMs_ > kCommandGapMs) {
        rx_.clear();
        rxSpec_ = nullptr;
    }
    // Records are collected only in measurement mode; in confirmation the run waits.
    if (mode_ == Mode::kMeasurement) RunMeasurement(now);
    if (mode_ == Mode::kConfirmation && now >= confirmDeadlineMs_) {
        LogEvent("TIMEOUT", "resumes measuring");
        ResumeMeasurement(now);
    }
    // Idle needs nothing pending in either direction and a positive sleepAfterMs; a zero value
    // turns off both falling asleep and the data-retrieval time-out.
    const bool idle = !asleep_ && !waking_ && out_.empty() && rx_.empty() && !imageReceiving_ &&
                      options_.sleepAfterMs > 0 && now - lastActivityMs_ >= options_.sleepAfterMs;
    if (idle && mode_ == Mode::kCommand) Sleep();
    // An instrument left in data retrieval mode goes back to its deployment.
    if (idle && mode_ == Mode::kDataRetrieval) {
        LogEvent("TIMEOUT", "resumes measuring");
        ResumeMeasurement(now);
    }
}

// Hands the image to the firmware store and acknowledges it; both the idle time-out and the size
// limit end here.
void Instrument::FinishImage() {
    imageReceiving_ = false;
    const std::size_t size = image_.size();
    firmware_.Install(std::move(image_));
    // The move leaves image_ in an unspecified state; clear makes it empty again.
    image_.clear();
    Queue({protocol::kAck.begin(), protocol::kAck.end()}, 0);
    LogEvent("IMAGE", std::to_string(size) + " bytes received, ack");
}

void Instrument::FinishLoggerBlock() {
    const Command c = *loggerBlock_;
    loggerBlock_.reset();
    // The block number is the command's two argument bytes.
    const std::uint16_t number = ReadU16(c.args.data());
    if (logger_.StoreBlock(number, loggerBlockData_.data())) {
        Reply(c, {});
    } else {
        Refuse(c, "block not taken");
    }
    loggerBlockData_.clear();
}

// --- Output -----------------------------------------------------------------------------------

void Instrument::Queue(std::vector<std::uint8_t> bytes, std::int64_t delayMs,
                       std::optional<std::uint32_t> baudAfter) {
    // Chunks go out strictly in queue order, so a later chunk with an earlier due time still waits
    // behind the front one.
    Chunk chunk;
    chunk.dueMs = clock_.NowMs() + delayMs;
    chunk.bytes = std::move(bytes);
    chunk.baudAfter = baudAfter;
    out_.push_back(std::move(chunk));
}

void Instrument::QueueRecord(const std::vector<std::uint8_t>& record) {
    // A record that would push the queued records past kMaxQueuedRecordBytes is dropped whole and
    // never cut.
    if (queuedRecordBytes_ + record.size() > kMaxQueuedRecordBytes) return;
    Chunk chunk;
    chunk.dueMs = clock_.NowMs();
    chunk.bytes = record;
    // Marked so that TakeOutput lowers queuedRecordBytes_ by its size once it has gone out.
    chunk.isRecord = true;
    queuedRecordBytes_ += record.size();
    out_.push_back(std::move(chunk));
}

void Instrument::Log(const Command& c, const std::string& answer) {
    if (log_)
        log_->Add(clock_.NowMs(), static_cast<int>(c.mode), DescribeCommand(c.code, c.args),
                  answer);
}

void Instrument::LogEvent(std::string_view what, const std::string& answer) {
    if (log_) log_->Add(clock_.NowMs(), static_cast<int>(mode_), std::string(what), answer);
}

void Instrument::Reply(const Command& c, std::vector<std::uint8_t> payload,
                       std::optional<std::uint32_t> baudAfter) {
    // The size logged is the payload before the acknowledge is appended; e.g. a two-byte word logs
    // "2 bytes + ack".
    const std::size_t n = payload.size();
    payload.insert(payload.end(), protocol::kAck.begin(), protocol::kAck.end());
    Queue(std::move(payload), faults_.DelayFor(c.code), baudAfter);
    Log(c, n ? std::to_string(n) + " bytes + ack" : "ack");
}

void Instrument::Refuse(const Command& c, std::string_view why) {
    Queue({protocol::kNak.begin(), protocol::kNak.end()}, faults_.DelayFor(c.code));
    Log(c, "nak (" + std::string(why) + ")");
}

// The chunk starts as the leading acknowledge. Once that is sent, TakeOutput calls PullStream for
// the data.
void Instrument::QueueStream(const Command& c, RecorderStream stream) {
    Chunk chunk;
    chunk.dueMs = clock_.NowMs() + faults_.DelayFor(c.code);
    chunk.bytes.assign(protocol::kAck.begin(), protocol::kAck.end());
    chunk.stream = stream;
    out_.push_back(std::move(chunk));
}

bool Instrument::PullStream(Chunk& chunk, std::size_t maximum, std::vector<std::uint8_t>& out) {
    RecorderStream& s = *chunk.stream;
    // Takes the smallest of the room left, the bytes remaining and kPlainReadPiece. Each piece is
    // fed into the running CRC, so the checksum covers the whole range across calls.
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>({maximum, s.end - s.next, protocol::kPlainReadPiece}));
    const std::size_t at = out.size();
    out.resize(at + n);
    recorder_.Read(s.next, n, out.data() + at);
    if (s.withCrc) s.crc = Crc16Xmodem(out.data() + at, n, s.crc);
    s.next += n;
    // More data remain; the chunk stays at the front for the next call.
    if (s.next < s.end) return false;
    // The data are out: the checksum word (if any) and the closing acknowledge follow.
    chunk.bytes.clear();
    chunk.taken = 0;
    if (s.withCrc) {
        std::uint16_t crc = s.crc;
        // Only the sent checksum word is altered; the data go out unchanged.
        if (s.corruptCrc) crc ^= 0x5A5A;
        chunk.bytes.resize(2);
        WriteU16(chunk.bytes.data(), crc);
    }
    chunk.bytes.insert(chunk.bytes.end(), protocol::kAck.begin(), protocol::kAck.end());
    chunk.stream.reset();
    return true;
}

std::vector<std::uint8_t> Instrument::TakeOutput(std::size_t maximum) {
    Poll();
    std::vector<std::uint8_t> out;
    const std::int64_t now = clock_.NowMs();
    // Stops when the limit is reached, the queue is empty, or the front chunk is not yet due.
    while (!out_.empty() && out.size() < maximum && out_.front().dueMs <= now) {
        Chunk& chunk = out_.front();
        // Sends the unsent part of the chunk's fixed bytes first, up to the room left.
        if (chunk.taken < chunk.bytes.size()) {
            const std::size_t n = std::min(maximum - out.size(), chunk.bytes.size() - chunk.taken);
            out.insert(out.end(), chunk.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.taken),
                       chunk.bytes.begin() + static_cast<std::ptrdiff_t>(chunk.taken + n));
            chunk.taken += n;
            continue;
        }
        if (chunk.stream) {
            PullStream(chunk, maximum - out.size(), out);
            continue;
        }
        // A finished chunk is popped. If it changes the line speed, the loop stops so the
        // transport switches before anything further goes out.
        const std::optional<std::uint32_t> baud = chunk.baudAfter;
        if (chunk.isRecord) queuedRecordBytes_ -= chunk.bytes.size();
        out_.pop_front();
        if (baud) {
            baud_ = *baud;
            break;
        }
    }
    // Once the total sent would reach silentAfterBytes, the batch is cut to end exactly there;
    // e.g. a limit of 100 with 90 sent and 30 ready gives 10 bytes. After that nothing more is
    // sent or received.
    if (faults_.silentAfterBytes && bytesSent_ + out.size() >= *faults_.silentAfterBytes) {
        out.resize(static_cast<std::size_t>(*faults_.silentAfterBytes -
                                            std::min(bytesSent_, *faults_.silentAfterBytes)));
        if (!silent_)
            LogEvent("SILENT", "stops answering after " +
                                   std::to_string(*faults_.silentAfterBytes) + " bytes");
        silent_ = true;
        out_.clear();
    }
    bytesSent_ += out.size();
    return out;
}

// --- Measurement ------------------------------------------------------------------------------

std::optional<std::int64_t> Instrument::DeploymentStartDelayMs() const {
    // A clock that decodes to date 0.0 means no planned start. A start time already past gives no
    // delay either.
    const ClockBytes clock = conf_.DeploymentClock();
    if (DecodeClockToDate(clock.data()) == 0.0) return std::nullopt;
    CSystemTime start;
    DecodeClock(clock.data(), 0, start);
    const std::int64_t delay = start.DiffMs(ClockNow());
    if (delay <= 0) return std::nullopt;
    return delay;
}

void Instrument::StartMeasurement(const Command& c, StartKind kind) {
    const std::int64_t now = clock_.NowMs();
    // Only these kinds write to the recorder.
    const bool records = kind == StartKind::OnlineRecording || kind == StartKind::Deployment ||
                         kind == StartKind::Append;
    std::string report;
    // A deployment with the inductive modem test bit needs modem support, and its reply carries
    // the modem report.
    if (kind == StartKind::Deployment && (conf_.ModeTestWord() & config::user::kTestImmEnabled)) {
        if (!conf_.SupportsImm()) {
            confError_ = 103;  // inductive modem busy or not present
            Refuse(c, "no inductive modem");
            return;
        }
        report = ImmReport();
    }
    if (records) {
        const bool wrap = conf_.WrapMode() == 1 && !options_.sdLogger;
        // Append reopens the last file; the other recording kinds start a new file named after the
        // deployment.
        const bool opened = kind == StartKind::Append
                                ? recorder_.ContinueLastFile(wrap)
                                : recorder_.StartFile(conf_.DeploymentName(), Recorder::kTypeHydrel,
                                                      conf_.ConfigSet(), wrap);
        if (!opened) {
            confError_ = 139;  // maximum number of files on recorder exceeded
            Refuse(c, "recorder file table full");
            return;
        }
    }
    std::optional<std::int64_t> first;
    // Only Deployment and Append wait for the configured start time; the first record is then due
    // at now plus that delay.
    if (kind == StartKind::Deployment || kind == StartKind::Append) {
        if (const auto delay = DeploymentStartDelayMs()) first = now + *delay;
    }
    measurement_.emplace(kind, conf_, now, first, options_.seed + measurementRuns_++);
    if (options_.bench) measurement_->UseBench(*options_.bench, conf_.Head());
    mode_ = Mode::kMeasurement;
    // Starting clears the suspended flag, any earlier error code and the token window. The reply
    // carries the modem report when there is one, otherwise only the acknowledge.
    suspended_ = false;
    confError_ = 0;
    tokenWindow_.clear();
    Reply(c, Bytes(report));
}

// Drops the run and closes the recorder file; MC from confirmation, CC, FO and BL use it.
void Instrument::EndMeasurement() {
    measurement_.reset();
    suspended_ = false;
    recorder_.CloseFile();
}

void Instrument::ResumeMeasurement(std::int64_t now) {
    // With no run left, it falls back to command mode instead of measuring.
    if (!measurement_) {
        mode_ = Mode::kCommand;
        suspended_ = false;
        return;
    }
    measurement_->Resume(now);
    mode_ = Mode::kMeasurement;
    suspended_ = false;
    tokenWindow_.clear();
}

void Instrument::RunMeasurement(std::int64_t now) {
    if (!measurement_) return;
    // Records are stamped through ClockAt, so a clock set with SC shifts their times.
    const auto records =
        measurement_->Collect(now, [this](std::int64_t ms) { return ClockAt(ms); });
    for (const auto& record : records) {
        // Each record goes to the recorder, to the line, to both or to neither, as the run's kind
        // decides.
        if (measurement_->Records()) recorder_.Append(record.data(), record.size());
        if (measurement_->Streams()) QueueRecord(record);
    }
}

}  // namespace hydrel::sim
