/*
 * Reads and writes the instrument's pressure calibration (A0 in the head for older heads, the
 * instrument's own offset for extended heads) and runs the interactive offset correction. Start
 * keeps the user record, writes a short measurement and starts the online stream. TakeReading is
 * fed each announced record identifier, and every second reading Correct asks the iteration for an
 * action. A change stops the stream, forgets the stale pressure, writes the new state and
 * restarts. Stop, Done and OfferUpdate end the run; finished_ keeps the destructor from asking
 * again, and changed_ decides whether the previous calibration is offered back.
 */
#include "app/calibration_pressure.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/calibration_texts.h"
#include "calib/measurement_setup.h"
#include "config/instrument_type.h"
#include "data/record_ids.h"
#include "link/online_stream.h"

namespace hydrel::app {

namespace {

// The graph's titles.
constexpr const char* kCollecting = "Collecting data...";
constexpr const char* kOffsetOk = "Offset OK!";
constexpr const char* kCalibrationFailed = "Calibration failed!";
constexpr const char* kReady = "Ready...";
constexpr const char* kCancelled = "Cancelled...";

// A step of the correction runs on every second reading: the reading after a restart comes
// from the new calibration.
constexpr int kReadingsPerStep = 2;

// True only for a Cirrova or Wavo whose wave word is non-zero; it only adds the wave paragraph to
// the failure notice.
bool MeasuresWaves(const CTsConf& conf) {
    return (conf.Type() == InstrumentType::Cirrova || conf.Type() == InstrumentType::Wavo) &&
           conf.WaveWord() != 0;
}

// The pressure of the record `identifier`: the velocity records of the current meters carry
// it as the sensor record does; a Swivo's velocity record has its own.
std::optional<double> PressureOf(link::CTsComm& link, std::uint64_t identifier) {
    std::lock_guard lock(link.RecordLock());
    if (link.Conf().Type() == InstrumentType::Swivo) {
        // On a Swivo every other record gives nullopt, so TakeReading ignores it.
        if (identifier != record_id::kVelocimeterVelocity) return std::nullopt;
        return link.Online().Current().Pressure;
    }
    switch (identifier) {
        case record_id::kSensor:
        case record_id::kVelocity:
        case record_id::kVelocityExtended:
        case record_id::kVelocityLongHeader:
            return link.Online().Sensor().Pressure;
        default:
            return std::nullopt;
    }
}

// Forgets the pressure the link holds from before a correction: announcements of records
// taken before the restart may still wait in the queue, and they would read it as the first
// reading of the new calibration.
void ForgetPressure(link::CTsComm& link) {
    std::lock_guard lock(link.RecordLock());
    // NaN is what TakeReading skips, so a stale announcement is dropped rather than counted.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    if (link.Conf().Type() == InstrumentType::Swivo) {
        link.Online().Current().Pressure = kNone;
    } else {
        link.Online().Sensor().Pressure = kNone;
    }
}

std::string Printf(const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

PressureCalibrationState ReadPressureState(link::CTsComm& link) {
    PressureCalibrationState state;
    state.extendedHead = link.Conf().HasHeadExtension();
    state.words = calib::ReadPressureWords(link.Conf().Head());
    // An older head never asks the instrument, so its offset stays 0.
    if (state.extendedHead) state.offset = link.GetPressOffset();
    return state;
}

bool WritePressureState(link::CTsComm& link, const PressureCalibrationState& state) {
    // An extended head sends only the offset and leaves the words alone. An older head puts A0
    // into the link's head copy and writes the whole head.
    if (state.extendedHead) return link.SetPressOffset(state.offset);
    calib::WritePressureA0(link.Conf().Head(), state.words.a0);
    return link.WriteHeadConfig({}, false);
}

std::string PressureFailureNotice(const CTsConf& conf, std::string_view first) {
    std::string text(first);
    if (MeasuresWaves(conf)) {
        text += "\r\rPlease be aware that the pressure sensor";
        text += "\ris critical to getting good wave data.";
    }
    text += "\rThe instrument should not be deployed";
    text += "\rbefore the pressure sensor has been tested.";
    return text;
}

PressureCalibrationRun::PressureCalibrationRun(link::CTsComm& link, link::UserInterface& ui)
    : link_(link), ui_(ui) {}

PressureCalibrationRun::~PressureCalibrationRun() {
    // Once Done, OfferUpdate or OfferPreviousBack has run, the destructor does nothing more.
    if (finished_) return;
    if (running_) {
        StopInstrument();
        RestoreUserSetup();
    }
    if (!Succeeded()) OfferPreviousBack();
}

bool PressureCalibrationRun::Start(double target) {
    link::WaitCursor cursor(ui_);
    // The original is taken only at the first Start, so a later Start on the same object continues
    // from current_ and still offers back the calibration from before the first run.
    if (!started_) {
        original_ = ReadPressureState(link_);
        current_ = original_;
        started_ = true;
    }
    CTsConf& conf = link_.Conf();
    // The checksum is refreshed before the copy, so the saved record matches what LoadUser checks
    // when it restores it.
    conf.UpdateChecksum(CTsConf::Record::User);
    savedUser_ = conf.User();
    if (!calib::ApplyPressureSetup(conf, calib::PressureRun::kInteractive)) {
        ui_.MessageBox(kPressureTypeUnknown, link::MessageButtons::kOk);
        return false;
    }
    // A failed write or start puts the user set-up back and returns false without a message of its
    // own.
    if (!link_.WriteConfig() || !link_.Online().StartMeasurement(link::kStartOnline)) {
        RestoreUserSetup();
        return false;
    }
    target_ = target;
    iteration_.Reset();
    reading_.reset();
    readings_ = 0;
    readingsSinceChange_ = 0;
    running_ = true;
    return true;
}

void PressureCalibrationRun::TakeReading(std::uint64_t identifier) {
    if (!running_) return;
    const auto pressure = PressureOf(link_, identifier);
    // Records that carry no pressure, and the NaN left by ForgetPressure, are not counted as
    // readings.
    if (!pressure || std::isnan(*pressure)) return;
    reading_ = *pressure;
    ++readingsSinceChange_;
    // readings_ is not reset by Correct, so readings 1 to 4 step at 2 and at 4. Reading 3, the
    // first after the restart, is only shown.
    if (++readings_ % kReadingsPerStep == 0) Correct(*pressure);
}

void PressureCalibrationRun::Correct(double pressure) {
    const calib::PressureAction action =
        current_.extendedHead ? iteration_.StepExtendedHead(pressure, target_, current_.offset)
                              : iteration_.StepOlderHead(pressure, target_, current_.words);
    if (action.kind == calib::PressureAction::Kind::kNothing) return;
    PressureCalibrationState next = current_;
    // A0 is taken from every action that does something, but the offset only from kSendOffset.
    next.words.a0 = action.a0;
    if (action.kind == calib::PressureAction::Kind::kSendOffset) next.offset = action.offset;
    link_.Online().StopMeasurement();
    ForgetPressure(link_);
    // changed_ is set even when the write fails, so the previous calibration is still offered
    // back. current_ moves only on success, so the next step starts from what the instrument
    // holds. Zeroing the count makes Confirmed wait for a reading after the change.
    changed_ = true;
    readingsSinceChange_ = 0;
    if (WritePressureState(link_, next)) current_ = next;
    // A failed restart clears running_ and restores the set-up, so later readings are ignored.
    Restart();
}

bool PressureCalibrationRun::Restart() {
    if (link_.Online().StartMeasurement(link::kStartOnline)) return true;
    running_ = false;
    RestoreUserSetup();
    return false;
}

void PressureCalibrationRun::StopInstrument() {
    running_ = false;
    link_.Online().StopMeasurement();
}

void PressureCalibrationRun::RestoreUserSetup() {
    // LoadUser takes the copy only when its frame (and, while verified, its checksum) is valid.
    link_.Conf().LoadUser(savedUser_);
}

bool PressureCalibrationRun::Stop(bool ask) {
    // A run that is not going counts as stopped without asking, which lets Done go on.
    if (!running_) return true;
    if (ask && !OffsetOk() &&
        ui_.MessageBox(kCalibrationRunningCancel, link::MessageButtons::kYesNo) !=
            link::MessageAnswer::kYes)
        return false;
    StopInstrument();
    RestoreUserSetup();
    return true;
}

bool PressureCalibrationRun::Done(bool ask) {
    if (!Stop(ask)) return false;
    finished_ = true;
    // Success ends here with finished_ set, so nothing is offered back.
    if (Succeeded()) return true;
    ui_.MessageBox(PressureFailureNotice(link_.Conf(), kPressureFailedOrIncomplete),
                   link::MessageButtons::kOk);
    OfferPreviousBack();
    return true;
}

bool PressureCalibrationRun::OfferUpdate() {
    // finished_ is set first, so whatever the answer, the destructor does not ask again. If
    // writing the original back fails, changed_ stays true.
    finished_ = true;
    if (ui_.MessageBox(kUpdateInstrument, link::MessageButtons::kYesNo) ==
        link::MessageAnswer::kYes)
        return true;
    if (changed_ && WritePressureState(link_, original_)) {
        current_ = original_;
        changed_ = false;
    }
    return false;
}

void PressureCalibrationRun::OfferPreviousBack() {
    finished_ = true;
    // Nothing was written, so there is nothing to offer back.
    if (!changed_) return;
    if (ui_.MessageBox(kRestorePreviousPressure, link::MessageButtons::kYesNo) !=
        link::MessageAnswer::kYes)
        return;
    if (WritePressureState(link_, original_)) {
        current_ = original_;
        changed_ = false;
    }
}

std::string PressureCalibrationRun::Title() const {
    if (running_) {
        // Failed wins over OffsetOk while running.
        if (Failed()) return kCalibrationFailed;
        return OffsetOk() ? kOffsetOk : kCollecting;
    }
    // After stopping, any run that did not succeed, a failed one included, reads "Cancelled...".
    return Succeeded() ? kReady : kCancelled;
}

std::string PressureCalibrationRun::Subtitle(bool diagnostic) const {
    // Dashes stand in until the first reading is taken.
    std::string text = reading_ ? Printf("              Pressure: %.3lf dbar||", *reading_)
                                : std::string("              Pressure: -.--- dbar||");
    if (!diagnostic) return text;
    char words[96];
    // For an extended head, A3 shows the instrument's offset. For an older head, A1 shows the
    // scale from PressureScale, cut to int.
    if (current_.extendedHead) {
        std::snprintf(words, sizeof words, "A0=%d A1=%d A2=%d A3=%d        ", current_.words.a0,
                      current_.words.a1, current_.words.a2, current_.offset);
    } else {
        std::snprintf(words, sizeof words, "A0=%d  A1=%d        ", current_.words.a0,
                      static_cast<int>(calib::PressureScale(current_.words)));
    }
    // The char array plus the std::string builds a std::string, with the words before the
    // pressure.
    return words + text;
}

}  // namespace hydrel::app
