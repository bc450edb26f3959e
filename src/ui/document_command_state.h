#pragma once
// The command states of the menus and the chart menu, answered from the document's state by
// the document's enabling function.

#include "app/deploy_doc.h"
#include "ui/command_state.h"

namespace hydrel::ui {

class DocumentCommandState final : public CommandStateSource {
public:
    explicit DocumentCommandState(const app::CDeployDoc& document) : document_(document) {}
    CommandState State(int commandId) const override;

private:
    const app::CDeployDoc& document_;
};

}  // namespace hydrel::ui
