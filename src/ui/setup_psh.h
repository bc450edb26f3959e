#pragma once
// "Deployment Planning": the property sheet over a copy of the plan, with the pages
// "Standard", "Hardware" (switch x) and "Inductive Modem". A page refuses to be left while an
// entry is out of range or the plan has an error; OK and "Update" end the sheet after that
// check, and the document takes the copy over (and with "Update" writes it to the instrument).

#include <QDialog>
#include <vector>

#include "app/document_ui.h"
#include "ui/planning_page.h"

class QPushButton;
class QTabWidget;

namespace hydrel::ui {

// Commands the pages take as "Update": 110 comes from the sheet's "Update" button; 109 is
// handled alike, though the sheet has no button for it.
inline constexpr int kSheetUpdateCommand = 110;
inline constexpr int kSheetUpdateCommandWithoutButton = 109;

class CSetupPsh final : public QDialog {
    Q_OBJECT
public:
    // Edits `sheet.plan` in place. `ask` shows the pages' messages (a message box by default).
    explicit CSetupPsh(app::PlanningSheet& sheet, PlanningAsk ask = {}, QWidget* parent = nullptr);

    app::PlanningSheetEnd End() const { return end_; }
    int PageCount() const;
    CPlanningPage* Page(int index) const;
    CPlanningPage* CurrentPage() const;
    // Makes page `index` current as a tab click does; false when the current page refused to
    // be left.
    bool ShowPage(int index);
    // The buttons: each runs the current page's leave check first.
    void PressOk();
    void PressUpdate();
    void PressApply();
    void PressCancel();
    // A command reaching the current page: "Update" (110) and 109 end the sheet as "Update",
    // after the page's leave check. False for any other command (nothing happens).
    bool RunCommand(int commandId);
    // OK: the leave check, then the sheet ends (as a person's OK or a script's accept).
    void accept() override;
    // Cancel, Escape or the window's close button: nothing is taken.
    void reject() override;
    QPushButton* ApplyButton() const { return apply_; }

private:
    void EndWith(app::PlanningSheetEnd end);
    void OnTabChanged(int index);

    app::PlanningSheet& sheet_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* apply_ = nullptr;
    int current_ = 0;
    bool switching_ = false;
    app::PlanningSheetEnd end_ = app::PlanningSheetEnd::kCancel;
};

// The standard message box for the pages' texts ("\r" line breaks).
PlanningAsk MessageBoxAsk(QWidget* parent);

}  // namespace hydrel::ui
