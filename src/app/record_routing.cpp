/*
 * Maps a record identifier to a RecordRoute with one switch. Every case starts from a default
 * route that copies nothing and refreshes no view, so an identifier the switch does not list
 * returns that empty route. Only 0x07 and 0x42 change what they copy with checkMode, and only 0x42
 * also looks at stageOption. 0x02 and 0x11 keep their sensor copy in check mode but refresh no
 * view there.
 */
#include "app/record_routing.h"

namespace hydrel::app {

RecordRoute RouteRecord(std::uint8_t identifier, bool checkMode, bool stageOption) {
    RecordRoute route;
    switch (identifier) {
        case 0x01:
        case 0x20:
        case 0x21:
        case 0x24:
        case 0x28:
        case 0x29:
        case 0x2A:
        case 0x40:
        case 0x70:
        case 0x81:
            route.velocity = route.sensor = true;
            route.views = kViewTable | kViewCharts;
            break;
        case 0x02:
        case 0x11:
            route.sensor = true;
            // A check view shows its own records only.
            if (!checkMode) route.views = kViewCharts | kViewTable;
            break;
        case 0x03:
            route.velocity = route.sensor = route.raw = true;
            route.views = kViewTable | kViewProbe | kViewTest;
            break;
        case 0x07:
            // Outside a check, 0x07 routes nothing: raw stays false and views stay 0.
            route.raw = checkMode;
            if (checkMode) route.views = kViewProbe;
            break;
        // These two identifiers are the only ones that set countsSample, so only they count as
        // samples of the current disk file.
        case 0x10:
        case 0x51:
            route.velocity = true;
            route.countsSample = true;
            route.views = kViewCharts;
            break;
        case 0x41:
            route.raw = true;
            route.views = kViewProbe;
            break;
        case 0x42:
            // checkMode wins over stageOption: with both set, the record goes raw to the probe
            // view.
            if (checkMode) {
                route.raw = true;
                route.views = kViewProbe;
            } else if (stageOption) {
                route.raw = true;
                route.views = kViewCharts;
            } else {
                route.velocity = true;
                route.views = kViewTable;
            }
            break;
        case 0x50:
            route.header = route.sensor = true;
            route.views = kViewCharts;
            break;
        case 0x71:
            route.inertial = true;
            route.views = kViewCharts;
            break;
        // Unlisted identifiers keep the empty route.
        default:
            break;
    }
    return route;
}

}  // namespace hydrel::app
