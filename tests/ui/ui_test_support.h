#pragma once
// Helpers shared by the window tests.

#include <map>
#include <string>

#include "ui/command_state.h"
#include "ui/hydrel_view.h"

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

// The table's row labelled `label`; null when there is none.
inline const TabularRow* FindRow(const CHydrelView& view, const std::string& label) {
    for (const TabularBox& box : view.Boxes()) {
        for (const TabularRow& row : box.rows) {
            if (row.label == label) return &row;
        }
    }
    return nullptr;
}

}  // namespace hydrel::ui::test
