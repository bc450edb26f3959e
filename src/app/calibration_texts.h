#pragma once
// The question every field calibration asks before it writes into the instrument.

namespace hydrel::app {

inline constexpr const char* kUpdateInstrument = "Update instrument?";

}  // namespace hydrel::app
