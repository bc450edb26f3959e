/*
 * Runs a compass calibration against an instrument over the link. Start may clear the head's
 * compass words and write the head, then starts a sensors-only measurement whose compass
 * collection calls AddCompassSample. Stop halts the instrument and computes the calibration.
 * OfferUpdate asks the user and writes the result into the head. Finish, also run by the
 * destructor, stops the instrument and, when the head was reset but never updated, offers to put
 * back the words from `original_`. `samplesLock_` guards the calibration and orientation state
 * that the sample callback shares with the other methods.
 */
#include "app/calibration_compass.h"

#include <algorithm>
#include <utility>

#include "link/online_stream.h"

namespace hydrel::app {

namespace {

using namespace config;

// The head words a reset clears: the compass matrix, the hard-iron offsets and the spare
// words behind them.
constexpr std::size_t kResetFirst = head::kMagnetometerMatrix;
// Half-open range [kResetFirst, 182) of head words; Start's clearing and Finish's restore both use
// it, so they touch the same words.
constexpr std::size_t kResetEnd = 182;

// A stage-10 run keeps a stored matrix; every other run that starts over needs the
// instrument's uncorrected values.
bool NeedsReset(calib::CalibrationStage stage, const calib::CompassWords& stored) {
    // The compass stage resets only when the first stored word is zero, i.e. no matrix is stored;
    // kZDown always resets and every other stage never does.
    if (stage == calib::CalibrationStage::kCompass) return stored[0] == 0;
    return stage == calib::CalibrationStage::kZDown;
}

}  // namespace

CompassCalibrationRun::CompassCalibrationRun(link::CTsComm& link, link::UserInterface& ui)
    : link_(link), ui_(ui), original_(link.Conf().Head()) {}

// Runs Finish even if the caller never did; `finished_` makes a second call do nothing.
CompassCalibrationRun::~CompassCalibrationRun() { Finish(); }

bool CompassCalibrationRun::WriteHead() { return link_.WriteHeadConfig({}, false); }

bool CompassCalibrationRun::Start(calib::CalibrationStage stage, bool resetAxisScaling,
                                  bool tiltCompensate) {
    HeadRecord& head = link_.Conf().Head();
    if (NeedsReset(stage, calib::ReadCompassWords(head))) {
        std::fill(head.begin() + kResetFirst, head.begin() + kResetEnd, 0);
        calib::WriteCompassWords(head, calib::ResetCompassWords());
        headReset_ = true;
        // If the write fails, `headReset_` is already set and `running_` is not, so Finish still
        // offers the restore but stops nothing.
        if (!WriteHead()) return false;
    }
    {
        std::lock_guard lock(samplesLock_);
        calib_.StartRun(stage, resetAxisScaling, calib::ReadCompassWords(head));
        // Only the Z-down and Z-up stages check orientation, and only on their first sample.
        orientationArmed_ =
            stage == calib::CalibrationStage::kZDown || stage == calib::CalibrationStage::kZUp;
        orientationError_ = false;
        orientationWarning_.reset();
    }
    link::COnlineStream& online = link_.Online();
    online.SetCompassCalibrationWait(true);
    online.StartCompassCollection(*this, tiltCompensate);
    // If measurement will not start, compass collection is undone and `running_` stays false.
    if (!online.StartMeasurement(link::kStartSensorsOnly)) {
        online.StopCompassCollection();
        return false;
    }
    running_ = true;
    return true;
}

void CompassCalibrationRun::AddCompassSample(std::int16_t x, std::int16_t y, std::int16_t z,
                                             bool zDown) {
    std::lock_guard lock(samplesLock_);
    if (orientationArmed_) {
        orientationArmed_ = false;
        const bool wantDown = calib_.Stage() == calib::CalibrationStage::kZDown;
        // In the kZDown stage, a first sample with zDown false sets the error and the
        // kOrientationDown warning. TakeOrientationWarning hands the warning out once, but the
        // error flag holds until the next Start.
        if (zDown != wantDown) {
            orientationError_ = true;
            orientationWarning_ = wantDown ? kOrientationDown : kOrientationUp;
        }
    }
    calib_.AddSample(x, y, z, zDown);
}

std::optional<std::string> CompassCalibrationRun::TakeOrientationWarning() {
    std::lock_guard lock(samplesLock_);
    return std::exchange(orientationWarning_, std::nullopt);
}

bool CompassCalibrationRun::OrientationError() const {
    std::lock_guard lock(samplesLock_);
    return orientationError_;
}

std::size_t CompassCalibrationRun::SampleCount() const {
    std::lock_guard lock(samplesLock_);
    return calib_.SampleCount();
}

void CompassCalibrationRun::StopInstrument() {
    if (!running_) return;
    // Cleared before stopping, so Stop followed by Finish stops the instrument only once.
    running_ = false;
    link_.Online().StopMeasurement();
    link_.Online().StopCompassCollection();
}

bool CompassCalibrationRun::Stop() {
    StopInstrument();
    std::lock_guard lock(samplesLock_);
    if (!calib_.Compute()) {
        ui_.MessageBox(calib_.LastError(), link::MessageButtons::kOk);
        return false;
    }
    // Bad samples only warn; the computed result is still accepted.
    if (calib_.BadSampleCount() != 0) ui_.MessageBox(kBadSamplesWarning, link::MessageButtons::kOk);
    return true;
}

bool CompassCalibrationRun::OfferUpdate() {
    if (ui_.MessageBox(kUpdateInstrument, link::MessageButtons::kYesNo) !=
        link::MessageAnswer::kYes)
        return false;
    HeadRecord& head = link_.Conf().Head();
    const auto words = calib_.SaveToHead(calib::ReadCompassWords(head));
    if (!words) {
        ui_.MessageBox(calib_.LastError(), link::MessageButtons::kOk);
        return false;
    }
    calib::WriteCompassWords(head, *words);
    // Set only when the write succeeds, which stops Finish from offering a restore.
    updated_ = WriteHead();
    return updated_;
}

void CompassCalibrationRun::Finish() {
    if (finished_) return;
    finished_ = true;
    StopInstrument();
    if (!headReset_ || updated_) return;
    if (ui_.MessageBox(kRestorePreviousCompass, link::MessageButtons::kYesNo) !=
        link::MessageAnswer::kYes)
        return;
    HeadRecord& head = link_.Conf().Head();
    std::copy(original_.begin() + kResetFirst, original_.begin() + kResetEnd,
              head.begin() + kResetFirst);
    WriteHead();
}

}  // namespace hydrel::app
