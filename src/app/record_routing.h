#pragma once
// What the document does with each record the link announces: which of the newest records it
// copies for display, which views it refreshes, and whether the record counts as a sample of
// the current disk file.

#include <cstdint>

namespace hydrel::app {

// Views a record refreshes (bits).
inline constexpr unsigned kViewTable = 1;
inline constexpr unsigned kViewCharts = 2;
inline constexpr unsigned kViewProbe = 4;
inline constexpr unsigned kViewTest = 8;

struct RecordRoute {
    bool velocity = false;  // the velocity record
    bool sensor = false;    // the sensor record
    bool raw = false;       // the raw record of its identifier
    bool header = false;    // the laboratory velocimeter header (0x50)
    bool inertial = false;  // the inertial record fields (0x71)
    bool countsSample = false;
    unsigned views = 0;
};

// The route of `identifier`; `checkMode` while a range check or test runs, `stageOption` when
// the plan shows stage records in the charts.
RecordRoute RouteRecord(std::uint8_t identifier, bool checkMode, bool stageOption);

}  // namespace hydrel::app
