#include "link/micro_cat_comm.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "data/instrument_protocol.h"
#include "data/record_framing.h"
#include "math/salinity.h"

namespace hydrel::link {
namespace {

using Clock = std::chrono::steady_clock;

// How long a command's answer is collected, in seconds.
constexpr int kDefaultReplyTimeoutS = 4;
// Receive buffering: lines from the sensor end with CR.
constexpr std::uint32_t kCtBufferBytes = 1024;
constexpr std::uint8_t kCtEventCharacter = 13;

// What ends the wait for an answer, and what makes it a refusal.
constexpr std::string_view kPrompt = "S>";
constexpr std::string_view kExecuted = "Executed";
constexpr std::string_view kError = "Error";

// A command sent without waiting for its answer is given this long.
constexpr std::uint32_t kNoWaitPauseMs = 100;
// The SM wakes on a long line break, then needs a second before it listens.
constexpr std::uint32_t kSmWakeBreakMs = 6000;
constexpr std::uint32_t kAfterBreakMs = 1000;
// The SI is stopped with "STOP" (it may be sampling on its own): up to this many tries with a
// short answer time.
constexpr int kSiStopAttempts = 5;
constexpr int kSiStopReplyTimeoutS = 1;
constexpr std::uint32_t kAfterWakeMs = 1000;
// The sensor is asked for its prompt this many times, a second each, before anything else is
// sent: a sleeping sensor wakes on the first carriage return and answers the next.
constexpr int kIdentifyAttempts = 3;
constexpr int kIdentifyReplyTimeoutS = 1;
constexpr std::string_view kPromptRequest = "\r";
// After the set-up the sensor gets this long before sampling starts.
constexpr std::uint32_t kBeforeSamplingMs = 1000;

// One sample a second: a trigger half-way, the read at the end.
constexpr std::uint32_t kHalfCycleMs = 500;
// How long the read at the end of a cycle waits for the line (the sample was asked for half a
// second before).
constexpr std::uint32_t kCycleReadWaitMs = 500;
// Sleeps are cut into slices this long so that a stop is seen at once.
constexpr std::uint32_t kSleepSliceMs = 50;

constexpr char kTrigger = ' ';

// Pressure the salinity is computed at: the sensor is on deck.
constexpr double kDeckPressure = 0.0;
// S/m to mS/cm.
constexpr double kMilliSiemensPerCmPerSiemensPerM = 10.0;

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The current meter answers a carriage return, if at all, with its wake-up text (when it was
// asleep) or with acknowledge or refusal bytes; a measuring meter sends binary records.
bool FromCurrentMeter(std::string_view reply) {
    const auto text = [](const auto& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    return Contains(reply, protocol::kWakeupText) || Contains(reply, text(protocol::kAck)) ||
           Contains(reply, text(protocol::kNak)) ||
           reply.find(static_cast<char>(kRecordSync)) != std::string_view::npos;
}

}  // namespace

CtDisplay FormatCtDisplay(const CtRecord& record) {
    const double salinity = seawater::PracticalSalinity(
        record.conductivity * kMilliSiemensPerCmPerSiemensPerM, record.temperature, kDeckPressure);
    return {Formatted("%.5f", record.conductivity), Formatted("%.4f", record.temperature),
            Formatted("%.4f", salinity)};
}

CMicroCatComm::CMicroCatComm(std::unique_ptr<platform::ByteStream> port)
    : CDevComm(std::move(port)), replyTimeoutS_(kDefaultReplyTimeoutS), parser_(kCtBufferBytes) {
    SetBuffers(kCtBufferBytes, platform::kEventLineFeed, kCtEventCharacter);
}

CMicroCatComm::~CMicroCatComm() {
    // The thread calls this object's members: it must end before they go.
    StopAcquisition();
    CloseOutputFile();
}

// --- Commands ---------------------------------------------------------------------------------

bool CMicroCatComm::SendSensorCommand(std::string_view text, bool wait) {
    reply_.clear();
    platform::ByteStream* port = Port();
    if (!port) return false;
    port->PurgeRx();
    std::size_t written = 0;
    if (!port->Write(text.data(), text.size(), &written) || written != text.size()) return false;
    if (!wait) {
        SleepMs(kNoWaitPauseMs);
        return true;
    }
    const Clock::time_point start = Clock::now();
    const auto limit = std::chrono::seconds(replyTimeoutS_);
    while (!Contains(reply_, kPrompt) && !Contains(reply_, kExecuted)) {
        if (Clock::now() - start > limit) break;
        reply_ += port->ReadText();
    }
    return !reply_.empty() && !Contains(reply_, kError);
}

CtIdentity CMicroCatComm::IdentifySensor(int attempts) {
    const int saved = replyTimeoutS_;
    replyTimeoutS_ = kIdentifyReplyTimeoutS;
    identity_ = CtIdentity::kNoAnswer;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        SendSensorCommand(kPromptRequest, true);
        if (Contains(reply_, kPrompt)) {
            identity_ = CtIdentity::kSensor;
            break;
        }
        if (FromCurrentMeter(reply_)) {
            identity_ = CtIdentity::kCurrentMeter;
            break;
        }
    }
    replyTimeoutS_ = saved;
    return identity_;
}

bool CMicroCatComm::WakeSensor() {
    platform::ByteStream* port = Port();
    if (model_ == CtSensorModel::kSm) {
        // A measuring or sleeping current meter shows itself at once, before a break would
        // interrupt its measurement.
        if (IdentifySensor(1) == CtIdentity::kCurrentMeter) return false;
        // A long break wakes the SM whatever it is doing. A current meter answers it with its
        // banner; a measuring one waits for confirmation and then measures on by itself.
        if (port && port->SupportsBreak() && port->SetBreak(true)) {
            SleepMs(kSmWakeBreakMs);
            port->SetBreak(false);
        }
        SleepMs(kAfterBreakMs);
        // The meter's banner answers the break itself, before any prompt is asked for.
        if (port && FromCurrentMeter(port->ReadText())) {
            identity_ = CtIdentity::kCurrentMeter;
            return false;
        }
        if (IdentifySensor(kIdentifyAttempts) != CtIdentity::kSensor) return false;
        SendSensorCommand("\r\r", true);
    } else {
        // Identified first: a current meter would take the "ST" of "STOP" as its start command.
        if (IdentifySensor(kIdentifyAttempts) != CtIdentity::kSensor) return false;
        const int saved = replyTimeoutS_;
        replyTimeoutS_ = kSiStopReplyTimeoutS;
        for (int attempt = 0; attempt < kSiStopAttempts; ++attempt) {
            if (SendSensorCommand("\rSTOP\r", true) && !reply_.empty()) break;
        }
        replyTimeoutS_ = saved;
        SendSensorCommand("\rSTOP\r", true);
    }
    SleepMs(kAfterWakeMs);
    return true;
}

bool CMicroCatComm::TriggerSample() {
    platform::ByteStream* port = Port();
    std::size_t written = 0;
    return port && port->Write(&kTrigger, 1, &written) && written == 1;
}

std::vector<CMicroCatComm::Step> CMicroCatComm::StepsOf(CtSequence sequence) const {
    const std::string average = std::to_string(samplesToAverage_);
    switch (sequence) {
        case CtSequence::kSmOlder:
            return {{"FORMAT=1\r"},   {"NAVG=" + average + "\r"}, {"SAMPLENUM=0\r"},
                    {"FORMAT=1\r"},   {"REFPRESS=1\r"},           {"STORETIME=N\r"},
                    {"SYNCWAIT=0\r"}, {"SYNCMODE=Y\r"},           {"QS\r", false}};
        case CtSequence::kSmNewer:
            return {{"OUTPUTFORMAT=1\r"}, {"REFERENCEPRESSURE=1\r"}, {"OUTPUTSAL=N\r"},
                    {"OUTPUTSV=N\r"},     {"SYNCMODE=Y\r"},          {"QS\r", false}};
        case CtSequence::kSiOlder:
            return {{"FORMAT=1\r"},       {"NCYCLES=" + average + "\r"},
                    {"SINGLESAMPLE=Y\r"}, {"AUTORUN=Y\r"},
                    {"FORMAT=1\r"},       {"REFPRESS=1\r"},
                    {"OUTPUTTIME=N\r"},   {"OUTPUTBINARY=N\r"},
                    {"OUTPUTSAL=N\r"},    {"OUTPUTSV=N\r"},
                    {"QS\r", false}};
        case CtSequence::kSiNewer:
            return {{"OUTPUTEXECUTEDTAG=N\r"},
                    {"SAMPLEMODE=1\r"},
                    {"OUTPUTFORMAT=4\r", true, "OUTPUTFORMAT=1\r"},
                    {"OUTPUTTIME=N\r"},
                    {"OUTPUTSAL=N\r"},
                    {"OUTPUTSV=N\r"},
                    {"STOREDATA=N\r"},
                    {"AUTORUN=Y\r"},
                    {"START\r", false}};
        default:
            return {};
    }
}

bool CMicroCatComm::RunSequence(CtSequence sequence, bool* firstRefused) {
    *firstRefused = false;
    const std::vector<Step> steps = StepsOf(sequence);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (SendSensorCommand(step.command, step.wait)) continue;
        if (!step.fallback.empty() && SendSensorCommand(step.fallback, step.wait)) continue;
        *firstRefused = i == 0;
        return false;
    }
    return true;
}

bool CMicroCatComm::ConfigureAndStart() {
    sequence_ = CtSequence::kNone;
    if (!WakeSensor()) return false;
    const bool sm = model_ == CtSensorModel::kSm;
    const CtSequence older = sm ? CtSequence::kSmOlder : CtSequence::kSiOlder;
    const CtSequence newer = sm ? CtSequence::kSmNewer : CtSequence::kSiNewer;
    bool firstRefused = false;
    CtSequence used = older;
    if (!RunSequence(older, &firstRefused)) {
        // Newer firmware refuses the older set-up's first command; a later refusal is a fault.
        if (!firstRefused) return false;
        used = newer;
        if (!RunSequence(newer, &firstRefused)) return false;
    }
    sequence_ = used;
    SleepMs(kBeforeSamplingMs);
    if (!StartAcquisition()) return false;
    TriggerSample();
    return true;
}

// --- Samples ----------------------------------------------------------------------------------

CtRecord CMicroCatComm::Record() {
    std::lock_guard lock(RecordLock());
    return record_;
}

bool CMicroCatComm::OpenOutputFile(const std::filesystem::path& path) {
    std::lock_guard lock(RecordLock());
    if (output_) std::fclose(output_);
    output_ = std::fopen(path.c_str(), "ab");
    return output_ != nullptr;
}

void CMicroCatComm::CloseOutputFile() {
    std::lock_guard lock(RecordLock());
    if (output_) std::fclose(output_);
    output_ = nullptr;
}

bool CMicroCatComm::SleepWhileRunning(std::uint32_t ms) {
    while (ms > 0 && Running() && !PauseRequested()) {
        const std::uint32_t slice = std::min(ms, kSleepSliceMs);
        SleepMs(slice);
        ms -= slice;
    }
    return Running();
}

void CMicroCatComm::AcquisitionLoop() {
    // No purge here: the thread starts after the first trigger may have gone out, and enabling
    // the port's events already discarded what was pending.
    platform::ByteStream& port = *Port();
    parser_.Reset();
    while (Running()) {
        if (ServePauseRequest()) continue;
        if (!SleepWhileRunning(kHalfCycleMs)) break;
        if (PauseRequested()) continue;
        TriggerSample();
        if (!SleepWhileRunning(kHalfCycleMs)) break;
        if (PauseRequested()) continue;
        std::size_t received = 0;
        const bool ok =
            port.ReadWait(ReceiveBuffer().data(), BufferSize(), kCycleReadWaitMs, &received);
        if (!Running()) break;
        if (!ok || received == 0) continue;
        TakeSamples({ReceiveBuffer().data(), received}, port.ReceiveTime());
    }
    port.DisableCommEvent();
    CloseOutputFile();
}

void CMicroCatComm::TakeSamples(std::span<const std::uint8_t> bytes,
                                std::chrono::system_clock::time_point received) {
    for (const CtSample& sample : parser_.Take(bytes)) {
        {
            std::lock_guard lock(RecordLock());
            record_.time = received;
            record_.temperature = sample.temperature;
            record_.conductivity = sample.conductivity;
            record_.valid = true;
            if (output_) std::fwrite(sample.line.data(), 1, sample.line.size(), output_);
        }
        if (MessageSink* sink = Sink()) {
            sink->Post(
                {kWmAuxData, 0, kCtSensorNotification + std::int64_t{65536} * DeviceIndex(), {}});
        }
    }
}

}  // namespace hydrel::link
