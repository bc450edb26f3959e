#pragma once
// The program's menu bar as data: every menu with its entries, command ids and accelerators,
// and the pruning that removes what this edition or the start-up switches do not offer.

#include <string>
#include <vector>

#include "ui/frame_switches.h"

namespace hydrel::ui {

struct MenuItem {
    enum class Kind { kCommand, kSeparator, kSubmenu, kRecentFiles };
    Kind kind = Kind::kCommand;
    std::string text;
    int id = 0;
    std::string shortcut;         // in QKeySequence's portable text form
    std::vector<MenuItem> items;  // of a submenu
    bool radio = false;           // one of a group of exclusive choices
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

// The edition's menus before pruning (resource 128).
std::vector<Menu> EditionMenus();

// Removes Start Test without "x", Magnetometer Calibration without "mag", Temperature
// Calibration without "prod", and always the logger firmware upgrade, Reset, Large Buttons and
// the modem entries with the separator before them.
std::vector<Menu> PrunedMenus(const FrameSwitches& switches);

// The command ids of a pruned menu bar, in menu order (for tests and the status prompts).
std::vector<int> MenuCommandIds(const std::vector<Menu>& menus);

}  // namespace hydrel::ui
