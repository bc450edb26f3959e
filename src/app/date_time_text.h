#pragma once
// Dates and times as the person types them ("YYYY-MM-DD hh:mm:ss", or without the seconds
// where a command allows it), as the program shows them (the user's locale form), and the
// computer's local time.

#include <optional>
#include <string>
#include <string_view>

#include "data/system_time.h"

namespace hydrel::app {

enum class SecondsField { kRequired, kOptional };

// The time the text names, within the instrument clock's years (1990-2089); none for any other
// text or a date that does not exist (2024-02-30).
std::optional<CSystemTime> ParseDateTime(std::string_view text,
                                         SecondsField seconds = SecondsField::kRequired);

// An OLE date in the user's locale form.
std::string DateTimeText(double oleDate);

// The computer's local time, to the second.
CSystemTime ComputerLocalNow();

}  // namespace hydrel::app
