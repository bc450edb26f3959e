#pragma once
// Dates and times as the person types them ("YYYY-MM-DD hh:mm[:ss]") and as the program shows
// them (the user's locale form).

#include <optional>
#include <string>
#include <string_view>

#include "data/system_time.h"

namespace hydrel::app {

// "YYYY-MM-DD hh:mm" or "YYYY-MM-DD hh:mm:ss" as a calendar time; none for anything else or a
// date that does not exist.
std::optional<CSystemTime> ParseDateTime(std::string_view text);

// An OLE date in the user's locale form.
std::string DateTimeText(double oleDate);

}  // namespace hydrel::app
