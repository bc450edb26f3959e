#pragma once
// Helpers shared by the window tests.

#include <map>

#include "ui/command_state.h"

namespace hydrel::ui::test {

// True when the tests run under a locale whose decimal separator is a comma.
bool RunningUnderCommaLocale();

// A command state source that answers from a table; commands not in it are enabled.
class TableCommandState final : public CommandStateSource {
public:
    CommandState State(int commandId) const override {
        const auto it = states.find(commandId);
        return it != states.end() ? it->second : CommandState{};
    }
    std::map<int, CommandState> states;
};

}  // namespace hydrel::ui::test
