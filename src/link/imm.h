#pragma once
// The inductive modem: a modem module in the instrument that talks over the mooring cable
// through an inductive coupler. When it is enabled, the recorder start command returns the
// module's configuration report; the link checks that the report shows the device identifier
// and the transmit power of the deployment's configuration. The coupler impedance, measured by
// the instrument, tells whether the coupler is open or closed round the cable.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/ts_conf.h"

namespace hydrel::link {

class CTsComm;

// Bit of the user configuration's mode test word: the modem transmits at low power.
inline constexpr std::uint16_t kImmLowPowerBit = 1u << 10;

// The report as kept for the deployment summary: the "<Executed/>" marks and the modem's
// prompt (wherever it stands outside its own "ModemPrompt=" line) removed, double line ends
// made single.
std::string CleanImmReport(std::string_view report);

// Cleans `report` in place and checks it against the modem settings: it must hold
// DeviceID='<id>' and EnableFullPwrTX='<1 for full power, 0 for low power>'. An empty report
// fails.
bool CheckImmConfig(std::string& report, std::uint16_t deviceId, bool lowPower);
// The same with the settings of a configuration set (device identifier, power bit).
bool CheckImmConfig(std::string& report, const CTsConf& conf);

// The check in the form the recorder start takes, against the link's configuration set at the
// time of the start; it cleans the report in place.
std::function<bool(std::string&)> ImmConfigCheck(const CTsComm& link);

// The coupler impedance measured by the instrument ("CT"); -1 on failure, with the link's
// error code and text set and nothing shown. Only in command or data retrieval mode.
std::int16_t GetIMMImpedance(CTsComm& link);

}  // namespace hydrel::link
