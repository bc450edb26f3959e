/*
 * Drives the instrument's online measurement. StartMeasurement checks card and clock for recording
 * starts, sends the start command with a time-out fitted to the instrument, and starts the link's
 * acquisition thread. That thread hands each block to ProcessBlock, which shows the raw bytes to
 * the disk recording and feeds the parser. The parser calls back TakeFramed for each framed record
 * and Accepted for each kept one. TakeChecked decodes records into the link's record objects under
 * the link's record lock, which setters and readers on other threads also take, and Accepted posts
 * them to the link's message sink.
 */
#include "link/online_stream.h"

#include <cmath>
#include <mutex>
#include <thread>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/record_ids.h"
#include "link/link_errors.h"
#include "link/online_sd_card.h"
#include "link/record_decoder_setup.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

namespace id = record_id;

// Pairs each start kind with its command code. SendStart takes the code of the last matching
// entry, and a kind not listed other than kStartListen fails with kErrNoAcquisitionMode. Probe
// check and range check send the same "AA".
struct StartCommand {
    int kind;
    std::string_view command;
};
constexpr StartCommand kStartCommands[] = {
    {kStartSensorsOnly, "SS"}, {kStartOnline, "ST"},     {kStartOnlineRecording, "SR"},
    {kStartDeployment, "SD"},  {kStartAppend, "SA"},     {kStartTest, "DD"},
    {kStartProbeCheck, "AA"},  {kStartRangeCheck, "AA"}, {kStartStageCheck, "CS"},
    {kStartSdi12, "DI"},       {kStartWaveBurst, "AD"},
};

// Every start command waits this much longer than the base time-out for its acknowledge; an
// SD-card instrument prepares its card first, and a deployment start with the inductive modem
// includes the modem's configuration report.
constexpr std::uint32_t kStartExtraMs = 2000;
// Worked time-outs for a base time-out of 3000 ms: an ordinary start waits 5000 ms and an SD-card
// instrument 125000 ms. An inductive-modem deployment waits 13000 ms, since that path returns
// before the SD extra is added.
constexpr std::uint32_t kSdCardStartExtraMs = 120000;
constexpr std::uint32_t kImmStartExtraMs = 10000;
// The sensors-only start waits for its acknowledge only on a probe with this mark missing from
// its analog input 2 calibration word.
constexpr std::uint16_t kProbeMark = 0xABCD;
// Bit of the test-mode word that enables the inductive modem.
constexpr std::uint16_t kImmEnabledBit = 1u << 9;
// The compass calibration lets the sensors settle this long before the sensors-only start.
constexpr std::uint32_t kCompassSettleMs = 4000;
// Firmware from which a recording start checks the instrument clock first.
constexpr double kClockCheckFromFirmware = 2.0;
// An instrument clock this close to the zero date has failed.
constexpr double kClockFailureDays = 0.5 / 86400.0;
// Distance between auxiliary-device message parameters.
constexpr std::int64_t kDeviceIndexStride = 65536;

constexpr std::string_view kTextRtcProblem =
    "There is a problem with the Real Time clock\rthat may affect your deployment."
    "\rPlease see the Brenvik web site for help\ror contact Brenvik for further instructions.";
// Shown in a message box and also kept as the error text when the modem check rejects a deployment
// start.
constexpr std::string_view kTextInvalidImm =
    "Invalid IMM configuration!\r\rThe deployment will be stopped.";

// The port's receive time as the computer's local calendar time.
CSystemTime LocalTime(std::chrono::system_clock::time_point time) {
    const std::int64_t seconds = std::chrono::system_clock::to_time_t(time);
    CSystemTime local;
    local.SetFromTimeT(&seconds);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    // Adding 1000 before the second modulo keeps the milliseconds in 0..999 for times before the
    // epoch, where the remainder is negative: -1500 ms gives (-500 + 1000) % 1000 = 500.
    local.wMilliseconds = static_cast<std::uint16_t>(((ms.count() % 1000) + 1000) % 1000);
    return local;
}

// The index found in kRawSlotIds is also the index into raw_; -1 means the identifier is not kept
// raw.
int RawSlot(std::uint8_t identifier) {
    for (std::size_t i = 0; i < kRawSlotIds.size(); ++i)
        if (kRawSlotIds[i] == identifier) return static_cast<int>(i);
    return -1;
}

}  // namespace

// The parser starts with kDefaultBufferSize; StartMeasurement resets it to the link's buffer size
// before each acquisition.
COnlineStream::COnlineStream(CTsComm& link)
    : link_(link),
      recording_(link, *this),
      parser_(kDefaultBufferSize),
      clock_([] { return Clock::now(); }) {}

void COnlineStream::SetSdi12(std::uint16_t value, bool flag) {
    sdi12Value_ = value;
    sdi12Flag_ = flag;
}

void COnlineStream::SetImmCheck(std::function<bool(std::string&)> check) {
    immCheck_ = std::move(check);
}

void COnlineStream::SetClock(std::function<Clock::time_point()> clock) {
    // An empty function restores the steady clock, so Notify can always call clock_.
    clock_ = clock ? std::move(clock) : [] { return Clock::now(); };
}

void COnlineStream::SetSensorListener(std::function<void(const CSensorData&)> listener) {
    // Taken under the record lock because TakeSensor calls the listener on the acquisition thread
    // while holding the same lock.
    std::lock_guard lock(link_.RecordLock());
    sensorListener_ = std::move(listener);
}

void COnlineStream::StartCompassCollection(CompassSampleSink& sink, bool tiltCompensate) {
    // The head matrix is copied once, before the lock; a later change of the link's configuration
    // does not reach a running collection.
    const HeadMatrixWords head = link_.Conf().TransformationMatrix();
    std::lock_guard lock(link_.RecordLock());
    compassHead_ = head;
    compassTilt_ = tiltCompensate;
    compassSink_ = &sink;
}

void COnlineStream::StopCompassCollection() {
    std::lock_guard lock(link_.RecordLock());
    // After this returns, TakeSensor feeds no further samples, since it tests compassSink_ under
    // the same lock.
    compassSink_ = nullptr;
}

bool COnlineStream::CompassCollecting() const {
    std::lock_guard lock(link_.RecordLock());
    return compassSink_ != nullptr;
}

const std::vector<std::uint8_t>& COnlineStream::RawRecord(std::uint8_t identifier) const {
    // An identifier not kept raw gets a reference to this shared empty vector instead of a null
    // result.
    static const std::vector<std::uint8_t> kNone;
    const int slot = RawSlot(identifier);
    return slot < 0 ? kNone : raw_[static_cast<std::size_t>(slot)];
}

const std::vector<std::uint8_t>& COnlineStream::ProbeRecord(std::uint8_t identifier) const {
    static const std::vector<std::uint8_t> kNone;
    if (identifier == id::kLabVelocimeterHeader) return probeHeader_;
    if (identifier == id::kSensor) return probeSensor_;
    return kNone;
}

void COnlineStream::PrepareRecordObjects() {
    std::lock_guard lock(link_.RecordLock());
    // Under the record lock so the decoders are not reconfigured while the acquisition thread
    // decodes into them.
    SetUpRecordDecoders(link_, current_, sensor_);
}

bool COnlineStream::HighRate() const { return IsVelocimeter(link_.Type()); }

// --- Start and stop ------------------------------------------------------------------------------

bool COnlineStream::StartMeasurement(int kind) {
    // An acquisition already running counts as success and leaves everything as it is,
    // stopRequested_ included.
    if (link_.AcquisitionRunning()) return true;
    stopRequested_ = false;
    const CTsConf& conf = link_.Conf();
    const bool recordingKind = kind == kStartOnlineRecording || kind == kStartDeployment;
    // Card and clock are checked before any command goes out, so a refusal leaves the instrument
    // untouched; only the two recording kinds are checked.
    if (recordingKind && IsSdCardInstrument(conf) &&
        !CheckSdCard(conf, link_.Ui(), kSdQuestionStart)) {
        return false;
    }
    if (recordingKind && conf.FirmwareVersion() >= kClockCheckFromFirmware &&
        !CheckClockBeforeRecording()) {
        return false;
    }
    const std::int16_t mode = link_.Mode();
    // In command mode the start command is sent; in measurement mode the instrument measures
    // already and nothing is sent; any other mode fails.
    if (mode == kModeCommand) {
        if (!SendStart(kind)) return false;
    } else if (mode != kModeMeasurement) {
        link_.SetError(kErrNotCommandOrMeasurementMode,
                       CommandFailedText("", ErrorReason(kErrNotCommandOrMeasurementMode)));
        return false;
    }
    // A sensors-only start for a compass calibration waits 4 s on any instrument but a probe so
    // the sensors settle first.
    if (kind == kStartSensorsOnly && link_.Type() != InstrumentType::Microla && compassWait_)
        link_.SleepMs(kCompassSettleMs);
    {
        // Parser and throttle are reset under the record lock before the acquisition thread
        // starts, so nothing of an earlier run is cut or throttled with the new data.
        std::lock_guard lock(link_.RecordLock());
        parser_.Reset(link_.BufferSize());
        throttle_.Reset(HighRate());
    }
    if (!link_.StartAcquisition()) return false;
    // Reached only after acquisition started; a failed start keeps the old file mark count.
    recording_.ResetFileMarkCount();
    return true;
}

bool COnlineStream::CheckClockBeforeRecording() {
    const double instrumentTime = link_.GetClock();
    // kClockFailureDays is half a second in days, about 5.8e-6, so any instrument time further
    // than that from zero, in either direction, passes.
    if (std::fabs(instrumentTime) >= kClockFailureDays) return true;
    // An error code left by GetClock is kept, otherwise the generic command failure is used; the
    // text becomes the clock message in both cases.
    const std::uint32_t code = link_.ErrorCode() != 0 ? link_.ErrorCode() : kErrCommandFailed;
    link_.SetError(code, std::string(kTextRtcProblem));
    link_.ShowError();
    return false;
}

std::uint32_t COnlineStream::StartTimeout(int kind) const {
    const CTsConf& conf = link_.Conf();
    const InstrumentType type = link_.Type();
    // The inductive-modem start needs all four: a deployment start, a Hydrel or Cirrova, modem
    // support in the configuration and bit 9 of the test-mode word.
    const bool immStart = kind == kStartDeployment &&
                          (type == InstrumentType::Hydrel || type == InstrumentType::Cirrova) &&
                          conf.SupportsImm() && (conf.ModeTestWord() & kImmEnabledBit) != 0;
    // Returns without the SD-card extra, even on an SD-card instrument.
    if (immStart) return link_.CommTimeout() + kImmStartExtraMs;
    std::uint32_t timeout = link_.CommTimeout() + kStartExtraMs;
    if (IsSdCardInstrument(conf)) timeout += kSdCardStartExtraMs;
    return timeout;
}

bool COnlineStream::SendStart(int kind) {
    if (kind == kStartListen) return true;
    std::string_view code;
    for (const StartCommand& entry : kStartCommands)
        if (entry.kind == kind) code = entry.command;
    if (code.empty()) {
        link_.SetError(kErrNoAcquisitionMode, ErrorReason(kErrNoAcquisitionMode));
        return false;
    }
    std::vector<std::uint8_t> command(code.begin(), code.end());
    // The SDI-12 start is six bytes: "DI", then the value in bytes 2-3 and the flag as 0 or 1 in
    // bytes 4-5, both written with WriteU16.
    if (kind == kStartSdi12) {
        command.resize(6);
        WriteU16(command.data() + 2, sdi12Value_);
        WriteU16(command.data() + 4, sdi12Flag_ ? 1 : 0);
    }
    const CTsConf& conf = link_.Conf();
    const InstrumentType type = link_.Type();
    // Every start waits for its acknowledge except the sensors-only start, which waits only on a
    // probe whose analog input 2 calibration word lacks kProbeMark.
    const bool waitAck =
        kind != kStartSensorsOnly || (type == InstrumentType::Microla &&
                                      static_cast<std::uint16_t>(conf.Analog2A1()) != kProbeMark);
    const std::uint32_t timeout = StartTimeout(kind);
    // Recognises the modem start by its time-out: only that path gives the base plus 10000 ms, the
    // others base plus 2000 or 122000.
    const bool immStart =
        kind == kStartDeployment && timeout == link_.CommTimeout() + kImmStartExtraMs;
    WaitCursor cursor(link_.Ui());
    if (!link_.SendCommand(waitAck, timeout, command.data(), command.size(), nullptr, 0, true)) {
        // A probe reports the failure as no distance mode, every other instrument as no
        // acquisition mode.
        if (type == InstrumentType::Microla) {
            link_.SetError(kErrNoDistanceMode, ErrorReason(kErrNoDistanceMode));
        } else {
            link_.SetError(kErrNoAcquisitionMode, ErrorReason(kErrNoAcquisitionMode));
        }
        return false;
    }
    if (immStart) {
        // The reply is kept before the check, which may clean it in place; what remains is what
        // ImmReport returns, even when the check rejects it.
        immReport_ = link_.GetReplyText();
        if (immCheck_ && !immCheck_(immReport_)) {
            link_.Ui().MessageBox(kTextInvalidImm, MessageButtons::kOk);
            // StopMeasurement returns the instrument to command mode and sets stopRequested_; the
            // error set after it replaces whatever the stop left.
            StopMeasurement();
            // The instrument is back in command mode; the start itself failed, and says why.
            link_.SetError(kErrCommandFailed, std::string(kTextInvalidImm));
            return false;
        }
    }
    return true;
}

bool COnlineStream::StopMeasurement() {
    // Set first, so the stop counts as requested even when returning to command mode fails.
    stopRequested_ = true;
    WaitCursor cursor(link_.Ui());
    // The acquisition stops before the recording does, so no further block reaches the recording.
    if (link_.AcquisitionRunning()) link_.StopAcquisition();
    if (recording_.RecordingOn()) recording_.StopRecording();
    return link_.SetCommandMode();
}

// --- Records -------------------------------------------------------------------------------------

void COnlineStream::ProcessBlock(const std::uint8_t* data, std::size_t size,
                                 std::chrono::system_clock::time_point received) {
    // The recording sees the raw block before the parser cuts it, and EndBlock runs after all its
    // records were taken and accepted.
    recording_.BeginBlock(data, size);
    // Kept for TakeFramed, which the parser calls during Feed without a time, so every record of a
    // block carries the block's receive time.
    blockTime_ = received;
    parser_.Feed(data, size, link_.Beams(), link_.Cells(), *this);
    recording_.EndBlock();
}

bool COnlineStream::TakeRecord(const std::uint8_t* record, std::size_t available,
                               std::chrono::system_clock::time_point received) {
    if (record == nullptr) return false;
    StreamGeometry geometry;
    geometry.beams = link_.Beams();
    geometry.cells = link_.Cells();
    const StreamFrame frame = FrameStreamRecord(record, available, geometry);
    // A checksum error is reported only for a record framed at the start of the buffer; one found
    // further on is neither reported nor taken.
    if (frame.checksumError && frame.start == 0) PostLinkError(kLinkErrorChecksum);
    if (frame.kind != FrameKind::kRecord || frame.start != 0) return false;
    return TakeChecked(record, frame.length, frame.checksumGood, received);
}

bool COnlineStream::TakeFramed(const std::uint8_t* record, std::size_t length, bool checksumGood) {
    return TakeChecked(record, length, checksumGood, blockTime_);
}

bool COnlineStream::TakeChecked(const std::uint8_t* record, std::size_t length, bool checksumGood,
                                std::chrono::system_clock::time_point received) {
    // A record shorter than its header or longer than the online maximum is dropped without a
    // message.
    if (length > kMaxOnlineRecordBytes || length < kRecordHeaderBytes) return false;
    std::lock_guard lock(link_.RecordLock());
    const std::uint8_t identifier = record[1];
    // A record of another kind ends the wave burst being collected.
    if (wave_.Collecting && identifier != id::kWaveData && identifier != id::kWaveDataHeadingTilt)
        wave_.CloseBurst();
    // The record is decoded and copied whatever its checksum; only the wave decoder is told
    // whether it was good.
    Dispatch(record, length, checksumGood, LocalTime(received));
    lastRecord_.assign(record, record + length);
    return checksumGood;
}

void COnlineStream::Dispatch(const std::uint8_t* record, std::size_t length, bool checksumGood,
                             const CSystemTime& time) {
    const std::uint8_t identifier = record[1];
    // Copies the record into the raw_ slot that RawSlot finds for its identifier.
    const auto keepRaw = [&] {
        raw_[static_cast<std::size_t>(RawSlot(identifier))].assign(record, record + length);
    };
    switch (identifier) {
        case id::kVelocity:
        case id::kLongProfile:
        case id::kProfile:
        case id::kLongProfile3Beams:
        case id::kProfileVariant:
        case id::kAmplitudeProfile:
        case id::kHighResProfile:
        case id::kStageProfile:
        case id::kVelocityExtended:
        case id::kVelocityLongHeader:
            // These velocity and profile records carry data for both the current and the sensor
            // decoders.
            current_.Decode(&time, record, length);
            sensor_.Decode(&time, record, length);
            return;
        case id::kSensor:
            TakeSensor(record, length, time);
            return;
        case id::kBlock:
        case id::kStageAmplitude:
        case id::kStageData:
            keepRaw();
            return;
        case id::kProbeCheck:
            // The range-check view draws the record as it came; the current meters' decoder
            // keeps its samples for the probe check table as well.
            keepRaw();
            if (!IsVelocimeter(link_.Type())) current_.Decode(&time, record, length);
            return;
        case id::kVelocimeterVelocity:
        case id::kVelocimeterHeader:
        case id::kLabVelocimeterData:
            current_.Decode(&time, record, length);
            return;
        case id::kVelocimeterSystem:
            sensor_.Decode(&time, record, length);
            return;
        case id::kWaveData:
        case id::kWaveHeader:
        case id::kWaveDataHeadingTilt:
        case id::kWaveBand:
            wave_.Decode(&time, record, length, checksumGood);
            return;
        case id::kLabVelocimeterHeader:
            current_.Decode(&time, record, length);
            sensor_.Decode(&time, record, length);
            probeHeader_.assign(record, record + length);
            return;
        case id::kInertial:
            ins_.Decode(&time, record, length);
            return;
        default:
            return;  // framed and counted, but not decoded online
    }
}

void COnlineStream::TakeSensor(const std::uint8_t* record, std::size_t length,
                               const CSystemTime& time) {
    // Runs under the record lock taken by TakeChecked.
    const bool decoded = sensor_.Decode(&time, record, length);
    // A probe's sensor record is kept whole for ProbeRecord; its triple is neither corrected nor
    // fed.
    if (link_.Type() == InstrumentType::Microla) {
        probeSensor_.assign(record, record + length);
    } else if (decoded) {
        // Tilt compensation applies only while a collection runs; otherwise the triple is only
        // flipped for an instrument pointing down.
        const bool tilt = compassSink_ != nullptr && compassTilt_;
        const CompassCorrection how =
            tilt ? CompassCorrection::kTiltCompensate : CompassCorrection::kFlipWhenDown;
        // A triple that could not be rotated is not fed: it would bend the calibration.
        const bool corrected = CorrectRawCompass(sensor_, compassHead_, how, compassTrans_);
        if (corrected && compassSink_ != nullptr)
            compassSink_->AddCompassSample(sensor_.RawX, sensor_.RawY, sensor_.RawZ,
                                           sensor_.Orientation);
    }
    // The listener is called for every sensor record, also when decoding failed and on a probe.
    if (sensorListener_) sensorListener_(sensor_);
}

void COnlineStream::Accepted(const std::uint8_t* record, std::size_t length, std::size_t blockEnd) {
    // The recording is told first, then the throttle tracks the record, and Notify then reads the
    // recording's count of records in its file.
    recording_.RecordAccepted(record[1], blockEnd);
    throttle_.Track(record, length);
    Notify(record[1]);
}

void COnlineStream::ChecksumError() { PostLinkError(kLinkErrorChecksum); }

void COnlineStream::Overflow() { PostLinkError(kLinkErrorOverflow); }

void COnlineStream::PostLinkError(std::int64_t kind) {
    // Posted with 1 and the error kind; without a sink the error is dropped.
    if (MessageSink* sink = link_.Sink()) sink->Post({kWmLinkError, 1, kind, {}});
}

void COnlineStream::Notify(std::uint8_t identifier) {
    MessageSink* sink = link_.Sink();
    std::optional<std::uint64_t> param;
    // Velocimeters post every record; other instruments post only what the throttle passes at the
    // time clock_ gives.
    if (HighRate()) {
        param = identifier;
    } else {
        param = throttle_.Decide(identifier, clock_());
        // The first record of a recording file is always told, so that the file is named.
        if (!param && recording_.RecordingOn() && recording_.RecordsInFile() == 1)
            param = identifier;
    }
    // When the record is not told or there is no sink, nothing is written through or posted.
    if (!param || sink == nullptr) return;
    // The binary recording is written unbuffered: what the main window is told about is in
    // the file already.
    recording_.WriteThroughLastRecord();
    // A link without a device index, shown by a negative value, posts its own address. An
    // auxiliary device posts its index times 65536, so device 2 gives 131072.
    const std::int32_t device = link_.DeviceIndex();
    if (device < 0) {
        sink->Post({kWmDataRecord, *param, reinterpret_cast<std::intptr_t>(&link_), {}});
    } else {
        sink->Post({kWmAuxData, *param, device * kDeviceIndexStride, {}});
    }
    // On a high-rate instrument each post is followed by a yield and, when postPauseMs_ is
    // positive, a sleep of that many milliseconds.
    if (HighRate()) {
        std::this_thread::yield();
        if (postPauseMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(postPauseMs_));
    }
}

}  // namespace hydrel::link
