/*
 * Builds the menu bar as plain data and trims it for the start-up switches. EditionMenus lists
 * every menu, with its entries made by the small factory helpers. PrunedMenus copies that list and
 * runs Prune over each menu. Prune drops the commands that Removed rejects and any separator
 * placed directly before a modem entry, and it recurses into submenus. MenuCommandIds then walks a
 * menu tree depth-first and returns its command ids in menu order. Nothing here keeps state; each
 * call builds new vectors.
 */
#include "ui/menu_layout.h"

#include <algorithm>

#include "ui/command_ids.h"

namespace hydrel::ui {

namespace {

// Positional aggregate initialisation in MenuItem's field order: kind, text, id, shortcut, submenu
// items, radio. If MenuItem's fields are reordered, every helper here must be changed to match.
MenuItem Command(std::string text, int id, std::string shortcut = {}) {
    return {MenuItem::Kind::kCommand, std::move(text), id, std::move(shortcut), {}, false};
}
// A radio entry is still of command kind and differs only by its flag, so Removed and CollectIds
// treat it like any other command.
MenuItem Radio(std::string text, int id) {
    return {MenuItem::Kind::kCommand, std::move(text), id, {}, {}, true};
}
// Separators carry id 0, and CollectIds never collects them.
MenuItem Separator() { return {MenuItem::Kind::kSeparator, {}, 0, {}, {}, false}; }
// The submenu itself has id 0; only its own entries carry command ids.
MenuItem Submenu(std::string text, std::vector<MenuItem> items) {
    return {MenuItem::Kind::kSubmenu, std::move(text), 0, {}, std::move(items), false};
}

// Decides by command id alone. An entry gated by a switch goes when that switch is false. The six
// hardware entries listed together always go. Every other id stays.
bool Removed(int id, const FrameSwitches& s) {
    switch (id) {
        case cmd::kStartTest:
            return !s.x;
        case cmd::kMagnetometerCalibration:
            return !s.mag;
        case cmd::kTemperatureCalibration:
            return !s.prod;
        case cmd::kLoggerFirmwareUpgrade:
        case cmd::kReset:
        case cmd::kLargeButtons:
        case cmd::kModem:
        case cmd::kDialModem:
        case cmd::kHangUp:
            return true;
        default:
            return false;
    }
}

// Used only to find the separator that leads the modem block. The modem commands themselves are
// dropped by Removed.
bool IsModemEntry(const MenuItem& item) {
    return item.id == cmd::kModem || item.id == cmd::kDialModem || item.id == cmd::kHangUp;
}

// Handles one level and recurses for submenus, building a new list. For example, in Communication
// the separator after Connect is skipped because items[i+1] is Modem. Modem, Dial Modem and Hang
// Up then fall to Removed, which leaves Serial Port, Terminal Emulator and Connect.
std::vector<MenuItem> Prune(const std::vector<MenuItem>& items, const FrameSwitches& s) {
    std::vector<MenuItem> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        // The separator before the modem entries goes with them.
        if (item.kind == MenuItem::Kind::kSeparator && i + 1 < items.size() &&
            IsModemEntry(items[i + 1])) {
            continue;
        }
        // Only command entries are checked. The Recent Files entry has its own kind, so it is
        // never removed here even though it carries an id.
        if (item.kind == MenuItem::Kind::kCommand && Removed(item.id, s)) continue;
        MenuItem copy = item;
        // A submenu whose entries are all removed is still kept, now with no entries.
        if (item.kind == MenuItem::Kind::kSubmenu) copy.items = Prune(item.items, s);
        kept.push_back(std::move(copy));
    }
    return kept;
}

// Depth-first, so a submenu's commands appear where the submenu sits. Separators and the Recent
// Files entry add nothing.
void CollectIds(const std::vector<MenuItem>& items, std::vector<int>& ids) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::kCommand) ids.push_back(item.id);
        if (item.kind == MenuItem::Kind::kSubmenu) CollectIds(item.items, ids);
    }
}

}  // namespace

// The Recent Files entry is its own kind with kFileMruFirst as its id. The four colour scheme
// entries are radio items in one submenu.
std::vector<Menu> EditionMenus() {
    return {
        {"&File",
         {Command("&New", cmd::kFileNew, "Ctrl+N"),
          Command("&Open...", cmd::kFileOpen, "Ctrl+O"),
          Command("&Save", cmd::kFileSave, "Ctrl+S"),
          Command("Save &As...", cmd::kFileSaveAs),
          Separator(),
          Command("Open &Data File...", cmd::kFileOpenData),
          Separator(),
          Command("&Print...", cmd::kFilePrint, "Ctrl+P"),
          Command("Print Pre&view", cmd::kFilePrintPreview),
          Command("P&rint Setup...", cmd::kFilePrintSetup),
          Separator(),
          {MenuItem::Kind::kRecentFiles, "Recent File", cmd::kFileMruFirst, {}, {}, false},
          Separator(),
          Command("E&xit", cmd::kAppExit)}},
        {"&Communication",
         {Command("&Serial Port...", cmd::kSerialPort, "Alt+S"),
          Command("&Terminal Emulator...", cmd::kTerminal, "Alt+T"),
          Command("&Connect", cmd::kConnect, "Alt+C"), Separator(),
          Command("&Modem...", cmd::kModem), Command("&Dial Modem", cmd::kDialModem),
          Command("&Hang Up", cmd::kHangUp)}},
        {"&Deployment",
         {Submenu("&Planning",
                  {Command("Use &Existing", cmd::kPlanningUseExisting, "Ctrl+D"),
                   Command("Load From &File...", cmd::kPlanningLoadFromFile),
                   Command("Load From &Instrument", cmd::kPlanningLoadFromInstrument)}),
          Separator(), Command("&Start Recorder Deployment...", cmd::kStartRecorderDeployment),
          Command("S&top Recorder Deployment", cmd::kStopRecorderDeployment),
          Command("&View Log", cmd::kViewLog), Separator(),
          Command("Recorder Data &Retrieval...", cmd::kDataRetrieval, "Ctrl+A"),
          Command("Data &Conversion...", cmd::kDataConversion), Separator(),
          Command("&Erase Recorder...", cmd::kEraseRecorder)}},
        {"&View",
         {Command("&Toolbar", cmd::kViewToolbar), Command("&Status Bar", cmd::kViewStatusBar),
          Command("&Large Buttons", cmd::kLargeButtons), Separator(),
          Command("&Format...", cmd::kFormat),
          Submenu("Color scheme",
                  {Radio("Blue", cmd::kColorBlue), Radio("Gray", cmd::kColorGray),
                   Radio("White", cmd::kColorWhite), Radio("Black", cmd::kColorBlack)}),
          Command("Analog Inputs...", cmd::kAnalogInputs)}},
        {"Co&nfiguration",
         {Command("&Firmware Upgrade...", cmd::kFirmwareUpgrade),
          Command("&Logger Firmware Upgrade...", cmd::kLoggerFirmwareUpgrade),
          Command("Sensor &Head...", cmd::kSensorHead),
          Command("Serial &CT Sensor...", cmd::kSerialCtSensor), Command("&Reset", cmd::kReset)}},
        {"&Online",
         {Command("&Start Data Collection", cmd::kStartDataCollection, "Ctrl+G"),
          Command("Start &With Recorder", cmd::kStartWithRecorder),
          Command("Start R&ange Check", cmd::kStartRangeCheck),
          Command("Start &Test", cmd::kStartTest),
          Command("St&op Data Collection", cmd::kStopDataCollection, "Ctrl+H"), Separator(),
          Command("&Disk Recording...", cmd::kDiskRecording),
          Command("Start Disk &Recording", cmd::kStartDiskRecording, "Ctrl+R"),
          Command("Stop Disk R&ecording", cmd::kStopDiskRecording, "Ctrl+T"), Separator(),
          Command("Set &Clock...", cmd::kSetClock),
          Command("Set &Pressure Offset...", cmd::kSetPressureOffset),
          Command("Ma&gnetometer Calibration...", cmd::kMagnetometerCalibration),
          Command("Co&mpass Calibration...", cmd::kCompassCalibration),
          Command("Temperat&ure Calibration...", cmd::kTemperatureCalibration)}},
        {"&Help",
         {Command("&Help Topics", cmd::kHelpTopics, "F1"),
          Command("&Quick Guide (PDF)", cmd::kQuickGuide),
          Command("Support and &Manuals", cmd::kSupportAndManuals),
          Command("&Release Notes", cmd::kReleaseNotes), Separator(),
          Command("Brenvik on the &Web", cmd::kWebPage), Separator(),
          Command("&About Hydrel...", cmd::kAbout)}},
    };
}

std::vector<Menu> PrunedMenus(const FrameSwitches& switches) {
    std::vector<Menu> menus = EditionMenus();
    // Only entries are pruned; every menu title stays, whatever happens to its entries.
    for (Menu& menu : menus) menu.items = Prune(menu.items, switches);
    return menus;
}

std::vector<int> MenuCommandIds(const std::vector<Menu>& menus) {
    std::vector<int> ids;
    for (const Menu& menu : menus) CollectIds(menu.items, ids);
    return ids;
}

}  // namespace hydrel::ui
