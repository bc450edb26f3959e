/*
 * ParseDateTime chooses the form by length alone, scans the fields, and checks the separators and
 * ranges. It then rebuilds the time from its date value to refuse days a month lacks. DateTimeText
 * and ComputerLocalNow fill a CSystemTime and hand it on, the first as locale text.
 */
#include "app/date_time_text.h"

#include <cstdio>
#include <ctime>

namespace hydrel::app {
namespace {

// The years the instrument's two-digit clock holds.
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2089;
constexpr std::size_t kMinutesTextLength = 16;  // "YYYY-MM-DD hh:mm"
constexpr std::size_t kSecondsTextLength = 19;  // "YYYY-MM-DD hh:mm:ss"

}  // namespace

std::optional<CSystemTime> ParseDateTime(std::string_view text, SecondsField seconds) {
    const bool withSeconds = text.size() == kSecondsTextLength;
    // With kRequired, a 16-character text is refused whatever it holds.
    if (!withSeconds && !(seconds == SecondsField::kOptional && text.size() == kMinutesTextLength))
        return std::nullopt;
    const std::string s(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    const int fields = withSeconds ? std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year,
                                                 &month, &day, &hour, &minute, &second, &tail)
                                   : std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month,
                                                 &day, &hour, &minute, &tail) +
                                         1;
    if (fields != 6 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':') return {};
    // The lower bounds catch signed fields such as "-1", which %d accepts.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const CSystemTime time(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(hour),
                           static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second));
    // 2024-02-30 and the like are no date: they do not survive the round trip.
    if (!time.ToOleDate().valid) return std::nullopt;
    CSystemTime back;
    back.SetFromDateNoMs(time.GetDate());
    if (back != time) return std::nullopt;
    return time;
}

std::string DateTimeText(double oleDate) {
    CSystemTime time;
    time.SetFromDateNoMs(oleDate);
    // "%x" is the locale's date form; the time is always 24-hour with seconds.
    return time.Format("%x %H:%M:%S");
}

CSystemTime ComputerLocalNow() {
    const std::int64_t seconds = std::time(nullptr);
    CSystemTime now;
    now.SetFromTimeT(&seconds);
    return now;
}

}  // namespace hydrel::app
