#pragma once
// Whether a command can run and whether its menu entry carries a check mark. The document
// answers this for every command id from its state; the window only asks.

namespace hydrel::ui {

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class CommandStateSource {
public:
    virtual ~CommandStateSource() = default;
    virtual CommandState State(int commandId) const = 0;
};

// Until a document answers: every command enabled, nothing checked, no collection running
// (so the chart commands that need one are disabled).
class IdleCommandState final : public CommandStateSource {
public:
    CommandState State(int commandId) const override;
};

}  // namespace hydrel::ui
