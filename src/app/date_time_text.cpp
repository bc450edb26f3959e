#include "app/date_time_text.h"

#include <cstdio>

namespace hydrel::app {

std::optional<CSystemTime> ParseDateTime(std::string_view text) {
    const std::string s(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    const int fields = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day,
                                   &hour, &minute, &second, &tail);
    if (fields != 5 && fields != 6) return std::nullopt;
    if (fields == 5 && s.find(':') != s.rfind(':')) return std::nullopt;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const CSystemTime time(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(hour),
                           static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second));
    if (time.GetDate() == 0.0) return std::nullopt;
    CSystemTime check;
    check.SetFromDateNoMs(time.GetDate());
    if (check.wDay != time.wDay) return std::nullopt;  // 31 April and the like
    return time;
}

std::string DateTimeText(double oleDate) {
    CSystemTime time;
    time.SetFromDateNoMs(oleDate);
    return time.Format("%x %H:%M:%S");
}

}  // namespace hydrel::app
