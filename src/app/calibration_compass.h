#pragma once
// A compass or magnetometer calibration run on the connected instrument: the head reset when
// the run must see uncorrected values, the instrument started in sensor mode, the corrected
// magnetometer triples collected from the online stream, the computation, "Update
// instrument?" and the head written and read back.
//
// The run remembers the head the instrument had. When the run reset it and ends without a
// successful update (cancelled, a lost line, a failed computation or No), Finish offers the
// previous calibration back, default Yes; the destructor does so as well, so no exit path
// leaves the instrument with a reset compass.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "app/calibration_texts.h"
#include "calib/compass_calib.h"
#include "link/compass_feed.h"
#include "link/ts_comm.h"
#include "link/user_interface.h"

namespace hydrel::app {

inline constexpr const char* kBadSamplesWarning = "Warning!\r\rData set contains bad samples.";
inline constexpr const char* kOrientationDown =
    "Instrument orientation should be\rwith the Z axis pointing DOWN.\r\rPlease stop and rerun "
    "this step.";
inline constexpr const char* kOrientationUp =
    "Instrument orientation should be\rwith the Z axis pointing UP.\r\rPlease stop and rerun "
    "this step.";
inline constexpr const char* kRestorePreviousCompass =
    "The instrument was not updated and its compass calibration was reset for this run.\r\r"
    "Write its previous compass calibration back?";

class CompassCalibrationRun : public link::CompassSampleSink {
public:
    CompassCalibrationRun(link::CTsComm& link, link::UserInterface& ui);
    ~CompassCalibrationRun() override;
    CompassCalibrationRun(const CompassCalibrationRun&) = delete;
    CompassCalibrationRun& operator=(const CompassCalibrationRun&) = delete;

    // Starts a run of `stage`; false (message shown) when the reset head could not be written
    // or the instrument did not start.
    bool Start(calib::CalibrationStage stage, bool resetAxisScaling, bool tiltCompensate);
    std::size_t SampleCount() const;
    // Stops the instrument and computes; false (message shown) when nothing was computed.
    bool Stop();
    // Stops the instrument without computing (a run that only shows the field).
    void Halt() { StopInstrument(); }
    bool Running() const { return running_; }
    // Asks "Update instrument?"; on Yes writes the new words into the head and the head to
    // the instrument, which reads it back. True when the instrument was updated.
    bool OfferUpdate();
    // Ends the run: offers the previous calibration back when the run reset it and the
    // instrument was not updated.
    void Finish();

    bool Updated() const { return updated_; }
    // The rotations of the magnetometer calibration are checked on their first sample: the Z
    // axis must point down in the first, up in the second. The warning to show, once, when
    // the instrument was held the wrong way (the samples arrive on the link's thread, so the
    // person is told from the caller's).
    std::optional<std::string> TakeOrientationWarning();
    // The current run was held the wrong way.
    bool OrientationError() const;
    const calib::CCompassCalib& Calib() const { return calib_; }

    void AddCompassSample(std::int16_t x, std::int16_t y, std::int16_t z, bool zDown) override;

private:
    bool WriteHead();
    void StopInstrument();

    link::CTsComm& link_;
    link::UserInterface& ui_;
    calib::CCompassCalib calib_;
    mutable std::mutex samplesLock_;
    bool orientationArmed_ = false;
    bool orientationError_ = false;
    std::optional<std::string> orientationWarning_;
    config::HeadRecord original_{};
    bool running_ = false;
    bool headReset_ = false;
    bool updated_ = false;
    bool finished_ = false;
};

}  // namespace hydrel::app
