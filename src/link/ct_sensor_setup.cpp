/*
 * Brings the serial CT sensor up and down through a CMicroCatComm link. StartCtSensor opens and
 * configures the link's port, hands the model and clamped averaging count to the link, asks it to
 * configure and start the sensor, and turns each failure into the message to show. StopCtSensor
 * ends acquisition before it closes the port.
 */
#include "link/ct_sensor_setup.h"

namespace hydrel::link {
namespace {

constexpr std::uint8_t kDataBits = 8;
constexpr std::uint32_t kReadConstantMs = 100;
constexpr std::uint32_t kWriteConstantMs = 1000;
// Reads return the bytes present at once, or wait this long for the first one.
constexpr std::uint32_t kFirstByteWaitMs = 100;

}  // namespace

std::string StartCtSensor(CMicroCatComm& link, const CtSensorSetup& setup) {
    platform::ByteStream* port = link.Port();
    // A port that is already open is used as it stands; the name is opened only when the port is
    // closed.
    if (!port || (!port->IsOpen() && !port->Open(setup.portName)))
        return std::string(kTextCtOpenFailed);
    if (!port->Configure(setup.baudRate, kDataBits, platform::kParityNone, platform::kStopBitsOne,
                         platform::kFlowNone, kReadConstantMs, kWriteConstantMs) ||
        !port->SetReadTimeouts(platform::kTimeoutMaximum, platform::kTimeoutMaximum,
                               kFirstByteWaitMs)) {
        port->Close();
        return std::string(kTextCtConfigureFailed);
    }
    link.SetModel(setup.model);
    // Example: an SM asked for 20 samples gets 10, and any model asked for 0 gets 1.
    link.SetSamplesToAverage(ClampAveraging(setup.model, setup.samplesToAverage));
    if (!link.ConfigureAndStart()) {
        // Sampling stops before the port closes, so the acquisition thread never reads a closing
        // port.
        link.StopAcquisition();
        port->Close();
        switch (link.Identity()) {
            case CtIdentity::kCurrentMeter:
                return std::string(kTextCtIsCurrentMeter);
            case CtIdentity::kNoAnswer:
                return std::string(kTextCtNoSensor);
            default:
                return std::string(kTextCtStartFailed);
        }
    }
    return {};
}

void StopCtSensor(CMicroCatComm& link) {
    link.StopAcquisition();
    if (platform::ByteStream* port = link.Port()) port->Close();
}

}  // namespace hydrel::link
