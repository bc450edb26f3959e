#pragma once
// "Configure and Start" and "Done" of the serial CT sensor set-up, apart from the form: open
// the sensor's port, set it up for the sensor's line, configure and start the sensor; and
// stop sampling and close the port again.

#include <cstdint>
#include <string>

#include "link/ct_sensor_settings.h"
#include "link/micro_cat_comm.h"

namespace hydrel::link {

struct CtSensorSetup {
    std::string portName;
    std::uint32_t baudRate = 9600;
    CtSensorModel model = CtSensorModel::kSi;
    int samplesToAverage = 1;  // clamped to the model's range
};

inline constexpr std::string_view kTextCtOpenFailed = "Unable to open port.";
inline constexpr std::string_view kTextCtConfigureFailed = "Unable to configure port!";
inline constexpr std::string_view kTextCtStartFailed = "Unable to start device communication!";
// The device on the port is not a CT sensor: nothing but the request for its prompt was sent.
inline constexpr std::string_view kTextCtIsCurrentMeter =
    "The device on this port answers as the current meter, not as a CT sensor.\r"
    "No set-up command was sent to it.";
inline constexpr std::string_view kTextCtNoSensor =
    "No CT sensor answers on this port.\rNo set-up command was sent.";

// Opens the port by name, configures it (the rate, 8 data bits, no parity, one stop bit, no
// flow control; reads return what is there or wait up to 100 ms for the first byte) and
// configures and starts the sensor. Returns "" on success, else the message to show; the port
// is closed again after a failure.
std::string StartCtSensor(CMicroCatComm& link, const CtSensorSetup& setup);

// Ends sampling and closes the port.
void StopCtSensor(CMicroCatComm& link);

}  // namespace hydrel::link
