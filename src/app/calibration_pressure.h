#pragma once
// The pressure offset calibration on the connected instrument. Two procedures:
// - the interactive run: the instrument sits in water at a known depth (or in air) and
//   measures once a second; every second reading moves the head's A0 word (older heads) or
//   the instrument's own offset (extended heads) until the reading matches the depth;
// - the zero-pressure run in air: the instrument measures, the calibration is corrected and
//   measured again until the sensor reads just above zero, without anyone watching a graph.
// Both change the user configuration for a short measurement and put the user's set-up back
// into the link's configuration set when they end.
//
// The runs change the instrument's calibration while they measure. A run that ends without
// success offers the calibration the instrument had before it back (default Yes), so neither a
// cancel nor a failure leaves a half-corrected pressure sensor behind.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "calib/pressure_calib.h"
#include "config/config_records.h"
#include "link/ts_comm.h"
#include "link/user_interface.h"

namespace hydrel::app {

inline constexpr const char* kCalibrationRunningCancel =
    "Calibration running!\r\rAre you sure you want to cancel?";
inline constexpr const char* kPressureFailedOrIncomplete =
    "The pressure sensor calibration failed or is incomplete!";
inline constexpr const char* kPressureFailed = "The pressure sensor calibration failed!";
inline constexpr const char* kRestorePreviousPressure =
    "The instrument's pressure calibration was changed by this run.\r\r"
    "Write its previous pressure calibration back?";
inline constexpr const char* kPressureTypeUnknown =
    "The pressure calibration does not know this instrument type.";

// The notice that follows a failed pressure calibration: `first` then, for instruments that
// measure waves, why the pressure sensor matters, and the advice not to deploy.
std::string PressureFailureNotice(const CTsConf& conf, std::string_view first);

// What the instrument's pressure calibration is: A0 for older heads, the instrument's offset
// for extended heads.
struct PressureCalibrationState {
    bool extendedHead = false;
    calib::PressureWords words;
    std::int16_t offset = 0;
};

// The instrument's pressure calibration now (the offset asked of an extended head).
PressureCalibrationState ReadPressureState(link::CTsComm& link);
// Writes `state` into the instrument: A0 with the head (read back), or the instrument's offset.
bool WritePressureState(link::CTsComm& link, const PressureCalibrationState& state);

class PressureCalibrationRun {
public:
    PressureCalibrationRun(link::CTsComm& link, link::UserInterface& ui);
    // Stops a run still going and offers the previous calibration back when it did not
    // succeed.
    ~PressureCalibrationRun();
    PressureCalibrationRun(const PressureCalibrationRun&) = delete;
    PressureCalibrationRun& operator=(const PressureCalibrationRun&) = delete;

    // Saves the user set-up, writes the short measurement and starts it, aiming at `target`
    // dbar (the depth of the sensor; 0 in air). False (message shown) when that failed.
    bool Start(double target);
    // Takes the pressure of the record the link announced last (`identifier`); every second
    // reading runs one step of the correction.
    void TakeReading(std::uint64_t identifier);
    // Stop or Cancel: with `ask`, asks "Calibration running! ..." while the offset is not yet
    // right (false when the person keeps it running); then stops and puts the user's set-up
    // back.
    bool Stop(bool ask = true);
    // Done: stops a run still going (asking as Stop does), and when the calibration did not
    // succeed shows why the instrument should not be deployed and offers the previous
    // calibration back. False when the person kept the run going.
    bool Done(bool ask = true);
    // Keeps the calibration the run reached, or writes the previous one back on No.
    bool OfferUpdate();

    bool Running() const { return running_; }
    bool OffsetOk() const { return iteration_.OffsetOk(); }
    bool Failed() const { return iteration_.Failed(); }
    bool Succeeded() const { return OffsetOk() && !Failed(); }
    // The offset is right and a reading taken since the last correction shows it.
    bool Confirmed() const { return Succeeded() && readingsSinceChange_ > 0; }
    std::optional<double> LastReading() const { return reading_; }
    int Iterations() const { return iteration_.Iterations(); }
    const PressureCalibrationState& Current() const { return current_; }
    // The graph's title: "Collecting data...", "Offset OK!", "Calibration failed!" while
    // running; "Ready..." or "Cancelled..." when stopped.
    std::string Title() const;
    // "              Pressure: %.3lf dbar||", with the calibration words under `diagnostic`.
    std::string Subtitle(bool diagnostic) const;

private:
    void Correct(double pressure);
    bool Restart();
    void StopInstrument();
    void RestoreUserSetup();
    void OfferPreviousBack();

    link::CTsComm& link_;
    link::UserInterface& ui_;
    config::UserRecord savedUser_{};
    PressureCalibrationState original_;
    PressureCalibrationState current_;
    calib::PressureOffsetIteration iteration_;
    double target_ = 0.0;
    std::optional<double> reading_;
    int readings_ = 0;
    int readingsSinceChange_ = 0;
    bool running_ = false;
    bool started_ = false;
    bool changed_ = false;
    bool finished_ = false;
};

// The outcome of the zero-pressure run, as its progress window shows it at the end.
struct ZeroPressureOutcome {
    bool succeeded = false;
    std::string text;  // "Successful calibration!\r..." or "Calibration failed!\r..."
};

// Seconds the zero-pressure run waits for one reading.
inline constexpr int kZeroPressureTimeoutSeconds = 20;
inline constexpr int kZeroPressureTimeoutSecondsFlowa = 25;

// Set Zero Pressure: the instrument in air, connected in command mode. Runs in the progress
// window (Cancel asks first), restores the user's set-up, shows the outcome and waits for OK;
// a failure then shows "The pressure sensor calibration failed!" and offers the previous
// calibration back. `timeoutSeconds` overrides the time-out per reading (0: the instrument's).
ZeroPressureOutcome RunZeroPressure(link::CTsComm& link, link::UserInterface& ui, bool diagnostic,
                                    int timeoutSeconds = 0);

}  // namespace hydrel::app
