#include "ui/command_state.h"

#include "ui/command_ids.h"

namespace hydrel::ui {

CommandState IdleCommandState::State(int commandId) const {
    switch (commandId) {
        // Freeze works on a running collection; Preserve is never offered on time charts.
        case cmd::kChartFreeze:
        case cmd::kChartFreezeAll:
        case cmd::kChartPreserve:
            return {false, false};
        default:
            return {true, false};
    }
}

}  // namespace hydrel::ui
