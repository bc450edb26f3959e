#pragma once
// The temperature calibration run: the instrument measures once a second in water of known
// temperature, and the head's temperature offset word is shifted by the error of the last
// reading. The user's set-up comes back into the link's configuration set when the run stops.

#include <optional>

#include "config/config_records.h"
#include "link/ts_comm.h"
#include "link/user_interface.h"

namespace hydrel::app {

inline constexpr const char* kTemperatureSucceeded = "Temperature calibration succeeded!";
inline constexpr const char* kTemperatureTypeUnknown =
    "The temperature calibration does not know this instrument type.";

class TemperatureCalibrationRun {
public:
    TemperatureCalibrationRun(link::CTsComm& link, link::UserInterface& ui);
    ~TemperatureCalibrationRun();
    TemperatureCalibrationRun(const TemperatureCalibrationRun&) = delete;
    TemperatureCalibrationRun& operator=(const TemperatureCalibrationRun&) = delete;

    // Saves the user set-up, writes the short measurement and starts it; false (message
    // shown) when writing or starting failed.
    bool Start();
    // Takes the temperature of the record the link announced last.
    void TakeReading();
    std::optional<double> LastReading() const { return reading_; }
    // Stops, puts the user's set-up back into the link's set, asks "Update instrument?" and
    // on Yes corrects the head's offset word for `known` degrees and writes the head. True
    // when the instrument was updated.
    bool Stop(double known);

private:
    void StopInstrument();
    void RestoreUserSetup();

    link::CTsComm& link_;
    link::UserInterface& ui_;
    config::UserRecord savedUser_{};
    std::optional<double> reading_;
    bool running_ = false;
};

}  // namespace hydrel::app
