#pragma once
// The SD card of the instruments that record to one: the checks made before a recording start
// and before erasing, from the card bits of the hardware configuration word.

#include <string_view>

#include "config/ts_conf.h"
#include "link/user_interface.h"

namespace hydrel::link {

// Firmware above this version keeps its recorder on an SD card when the hardware says so.
inline constexpr double kSdCardFromFirmware = 3.1;

// Whether the instrument records to an SD card: types Hydrel to Wavo with firmware above 3.1
// and the card bit of the hardware configuration word.
bool IsSdCardInstrument(const CTsConf& conf);

// Questions asked about a write-protected card, by the operation that needs the card.
inline constexpr std::string_view kSdQuestionStart =
    "\r\rAre you sure you want to start recording?";
inline constexpr std::string_view kSdQuestionErase =
    "\r\rAre you sure you want to erase the recorder?";

// Checks the card state of `conf` with the person: a missing card refuses, a changed card type
// or a write-protected card asks (the latter with `writeProtectedQuestion`). True to go on.
bool CheckSdCard(const CTsConf& conf, UserInterface& ui, std::string_view writeProtectedQuestion);

}  // namespace hydrel::link
