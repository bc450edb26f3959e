// Set Zero Pressure: the automatic run in air. The instrument measures; while the sensor reads
// zero (it gives no negative values) its zero is raised and it measures again; the first
// reading above zero sets the calibration so that the sensor reads just above zero in air.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "app/calibration_pressure.h"
#include "calib/measurement_setup.h"
#include "config/instrument_type.h"
#include "link/online_stream.h"

namespace hydrel::app {

namespace {

using namespace std::chrono_literals;
using Kind = calib::ZeroPressureAction::Kind;

// How often the wait for a reading looks at Cancel and the stream.
constexpr auto kWaitSlice = 100ms;
constexpr const char* kCancelQuestion = "Are you sure you want to Cancel?";
constexpr const char* kCancelledReason = "Cancelled.";
constexpr const char* kNotWritten = "The new calibration could not be written.";

// The pressure of the newest record: each record the stream takes (a velocity record or a
// sensor record) stamps the sensor values with its time of arrival, so a new stamp is a new
// reading.
class PressureWatch {
public:
    explicit PressureWatch(link::CTsComm& link) : link_(link) { Fresh(); }
    // The reading that arrived since the last call, if any.
    std::optional<double> Fresh() {
        std::lock_guard lock(link_.RecordLock());
        const CSensorData& sensor = link_.Online().Sensor();
        if (sensor.Time == seen_) return std::nullopt;
        seen_ = sensor.Time;
        return sensor.Pressure;
    }

private:
    link::CTsComm& link_;
    CSystemTime seen_;
};

enum class Wait { kReading, kTimeOut, kCancelled };

// Waits for a new reading, looking at Cancel as it goes.
Wait WaitForReading(PressureWatch& watch, int timeoutSeconds, link::UserInterface& ui,
                    double& pressure) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        if (const auto fresh = watch.Fresh()) {
            pressure = *fresh;
            return Wait::kReading;
        }
        if (std::chrono::steady_clock::now() >= end) return Wait::kTimeOut;
        if (ui.CancelPressed() && ui.ConfirmCancel(kCancelQuestion)) return Wait::kCancelled;
        std::this_thread::sleep_for(kWaitSlice);
    }
}

std::string Format(const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Writes what the action asks for; false when the instrument did not take it.
bool Apply(link::CTsComm& link, PressureCalibrationState& state,
           const calib::ZeroPressureAction& a) {
    if (a.kind == Kind::kAccept) return true;
    PressureCalibrationState next = state;
    if (a.kind == Kind::kSendOffset) {
        next.offset = a.offset;
    } else {
        next.words.a0 = a.a0;
    }
    if (!WritePressureState(link, next)) return false;
    state = next;
    return true;
}

// The measuring loop; the action that ended it (a success or kFail).
calib::ZeroPressureAction Measure(link::CTsComm& link, link::UserInterface& ui,
                                  calib::ZeroPressureRun& run, PressureCalibrationState& state,
                                  int timeoutSeconds, bool& changed) {
    PressureWatch watch(link);
    calib::ZeroPressureAction failure;
    failure.kind = Kind::kFail;
    for (int n = 0;; ++n) {
        const std::string step = "Calibrating... [#" + std::to_string(n) + "]";
        ui.SetProgressText(step);
        if (!link.Online().StartMeasurement(link::kStartOnline)) {
            failure.reason = link.ErrorText();
            return failure;
        }
        double pressure = 0.0;
        const Wait wait = WaitForReading(watch, timeoutSeconds, ui, pressure);
        link.Online().StopMeasurement();
        if (wait == Wait::kCancelled) return failure.reason = kCancelledReason, failure;
        if (wait == Wait::kTimeOut) return run.OnNoReading();
        ui.SetProgressText(step + Format(" (P = %.3lf)", pressure));
        calib::ZeroPressureAction action = run.OnReading(pressure);
        if (action.kind == Kind::kFail) return action;
        ui.SetProgressText(action.kind == Kind::kRetryWithA0 ? "Continuing..."
                                                             : "Updating instrument...");
        changed = changed || action.kind != Kind::kAccept;
        if (!Apply(link, state, action)) return failure.reason = kNotWritten, failure;
        if (action.kind != Kind::kRetryWithA0) return action;
    }
}

}  // namespace

ZeroPressureOutcome RunZeroPressure(link::CTsComm& link, link::UserInterface& ui, bool diagnostic,
                                    int timeoutSeconds) {
    const PressureCalibrationState original = ReadPressureState(link);
    PressureCalibrationState state = original;
    calib::ZeroPressureRun run(state.words, state.extendedHead, state.offset);
    ZeroPressureOutcome outcome;
    bool changed = false;
    calib::ZeroPressureAction result;
    if (!run.CanStart()) {
        result = run.OnReading(0.0);  // the reason a head without a scale cannot be calibrated
    } else {
        ui.ShowProgress("Connecting...");
        if (timeoutSeconds <= 0) {
            timeoutSeconds = link.Conf().Type() == InstrumentType::Flowa
                                 ? kZeroPressureTimeoutSecondsFlowa
                                 : kZeroPressureTimeoutSeconds;
        }
        CTsConf& conf = link.Conf();
        conf.UpdateChecksum(CTsConf::Record::User);
        const config::UserRecord savedUser = conf.User();
        if (!calib::ApplyPressureSetup(conf, calib::PressureRun::kZeroPressure)) {
            result.reason = kPressureTypeUnknown;
        } else if (!link.WriteConfig()) {
            result.reason = link.ErrorText();
        } else {
            result = Measure(link, ui, run, state, timeoutSeconds, changed);
        }
        conf.LoadUser(savedUser);
    }
    outcome.succeeded = result.kind != Kind::kFail;
    if (outcome.succeeded) {
        outcome.text =
            "Successful calibration!\r" + Format("Difference: %.2f m.", result.differenceMetres);
        if (diagnostic && !state.extendedHead) {
            char words[64];
            std::snprintf(words, sizeof words, "  A0=%d  A1=%d", state.words.a0,
                          static_cast<int>(calib::PressureScale(state.words)));
            outcome.text += words;
        }
    } else {
        outcome.text = "Calibration failed!\r" + result.reason;
    }
    if (ui.ProgressShown()) {
        ui.SetProgressText(outcome.text);
        ui.WaitForOk();
        ui.CloseProgress();
    }
    if (outcome.succeeded) return outcome;
    ui.MessageBox(PressureFailureNotice(link.Conf(), kPressureFailed), link::MessageButtons::kOk);
    if (changed && ui.MessageBox(kRestorePreviousPressure, link::MessageButtons::kYesNo) ==
                       link::MessageAnswer::kYes)
        WritePressureState(link, original);
    return outcome;
}

}  // namespace hydrel::app
