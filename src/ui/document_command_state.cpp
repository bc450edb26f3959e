#include "ui/document_command_state.h"

#include "ui/command_ids.h"

namespace hydrel::ui {

CommandState DocumentCommandState::State(int commandId) const {
    const app::DocumentState state = document_.State();
    switch (commandId) {
        // Freezing stops a running collection's chart; Preserve is never offered on time charts.
        case cmd::kChartFreeze:
        case cmd::kChartFreezeAll:
            return {state.online, false};
        case cmd::kChartPreserve:
            return {false, false};
        default: {
            const app::CommandStatus status = app::CommandEnabled(commandId, state);
            return {status.enabled, status.checked};
        }
    }
}

}  // namespace hydrel::ui
