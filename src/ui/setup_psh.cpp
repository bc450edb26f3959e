/*
 * Builds the planning property sheet over the sheet's plan. It has a Standard page, a Hardware
 * page only when the sheet asks for hardware pages, and an Inductive Modem page, with an Update
 * button beside OK, Cancel and Apply. A tab switch, OK, Update and Apply each first run the
 * current page's Leave check, and only a passed check lets the sheet move on; current_ names the
 * page last allowed to become current. OK and Update close the dialog as accepted and record which
 * one in end_. Cancel marks every page as cancelling before closing, and any page's modified
 * signal enables Apply.
 */
#include "ui/setup_psh.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/hydrel_dwp_ppg.h"
#include "ui/imodem_ppg.h"
#include "ui/program_message_box.h"
#include "ui/xilinx_ppg.h"

namespace hydrel::ui {

// Each call shows a message box over parent with the page's text and buttons and returns that
// box's answer.
PlanningAsk MessageBoxAsk(QWidget* parent) {
    return [parent](std::string_view text, link::MessageButtons buttons) {
        return ProgramMessageBox(parent, text, buttons);
    };
}

CSetupPsh::CSetupPsh(app::PlanningSheet& sheet, PlanningAsk ask, QWidget* parent)
    : QDialog(parent), sheet_(sheet), tabs_(new QTabWidget) {
    setObjectName(QStringLiteral("CSetupPsh"));
    setWindowTitle(QStringLiteral("Deployment Planning"));
    // Without a caller's ask, messages go to a box over this sheet; the same ask is handed to
    // every page.
    if (!ask) ask = MessageBoxAsk(this);
    CConfig& plan = sheet_.plan;
    tabs_->addTab(new CHydrelDWPpg(plan, ask, sheet_.hardwarePages, sheet_.fourHzBox),
                  QStringLiteral("Standard"));
    // The Hardware tab exists only when sheet_.hardwarePages is set, so the Inductive Modem page's
    // index is 2 with it and 1 without it.
    if (sheet_.hardwarePages) tabs_->addTab(new CXilinxPpg(plan, ask), QStringLiteral("Hardware"));
    tabs_->addTab(new CIModemPpg(plan, ask), QStringLiteral("Inductive Modem"));

    auto* update = new QPushButton(QStringLiteral("Update"));
    update->setObjectName(QStringLiteral("update"));
    update->setProperty("command", kSheetUpdateCommand);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply);
    apply_ = buttons->button(QDialogButtonBox::Apply);
    // Apply starts disabled; the modified signal of any page enables it.
    apply_->setEnabled(false);
    // Enter in a field recomputes and stays on the page: no button takes it.
    for (QPushButton* button : buttons->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Update sits outside the button box, so the loop above did not reach it.
    update->setAutoDefault(false);
    // "Update" has the size of OK, at the left edge of the tab control on OK's row.
    update->setMinimumSize(buttons->button(QDialogButtonBox::Ok)->sizeHint());
    auto* row = new QHBoxLayout;
    row->addWidget(update);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(row);

    connect(update, &QPushButton::clicked, this, [this] { RunCommand(kSheetUpdateCommand); });
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            [this] { PressOk(); });
    connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            [this] { PressCancel(); });
    connect(apply_, &QPushButton::clicked, this, [this] { PressApply(); });
    // Connected after every tab exists, so each page's modified signal enables Apply.
    for (int i = 0; i < PageCount(); ++i) {
        connect(Page(i), &CPlanningPage::modified, this, [this] { apply_->setEnabled(true); });
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    // The first tab (current_ 0) is activated here; later pages are activated in OnTabChanged.
    CurrentPage()->Activate();
}

int CSetupPsh::PageCount() const { return tabs_->count(); }

CPlanningPage* CSetupPsh::Page(int index) const {
    return static_cast<CPlanningPage*>(tabs_->widget(index));
}

CPlanningPage* CSetupPsh::CurrentPage() const { return Page(current_); }

bool CSetupPsh::ShowPage(int index) {
    tabs_->setCurrentIndex(index);
    // setCurrentIndex emits currentChanged, which runs OnTabChanged before this returns. If the
    // page refused, current_ keeps the old index and the result is false; asking for the page
    // already current returns true with no check.
    return current_ == index;
}

void CSetupPsh::OnTabChanged(int index) {
    // switching_ blocks the re-entry caused by setting the tab back below.
    if (switching_ || index == current_) return;
    // Tab switches pass false; the ending buttons and Apply pass true.
    if (!CurrentPage()->Leave(false)) {
        // The page keeps the focus until its value is corrected.
        switching_ = true;
        tabs_->setCurrentIndex(current_);
        switching_ = false;
        return;
    }
    // Example: from Standard (0) to Inductive Modem (2), Leave passes, current_ becomes 2 and that
    // page is activated.
    current_ = index;
    CurrentPage()->Activate();
}

void CSetupPsh::PressOk() { accept(); }

void CSetupPsh::accept() {
    // A failed check keeps the dialog open, and end_ keeps its value.
    if (CurrentPage()->Leave(true)) EndWith(app::PlanningSheetEnd::kOk);
}

void CSetupPsh::PressUpdate() {
    if (CurrentPage()->Leave(true)) EndWith(app::PlanningSheetEnd::kUpdate);
}

bool CSetupPsh::RunCommand(int commandId) {
    // Only 110 and 109 are handled, and both reach PressUpdate.
    if (commandId != kSheetUpdateCommand && commandId != kSheetUpdateCommandWithoutButton) {
        return false;
    }
    PressUpdate();
    return true;
}

void CSetupPsh::PressApply() {
    // The sheet stays open; a passed check greys Apply until the next modified signal.
    if (CurrentPage()->Leave(true)) apply_->setEnabled(false);
}

void CSetupPsh::PressCancel() { reject(); }

void CSetupPsh::reject() {
    // Fields that lose the focus while the sheet closes are not read any more.
    for (int i = 0; i < PageCount(); ++i) Page(i)->SetCancelling();
    // End() reports kCancel after this path.
    end_ = app::PlanningSheetEnd::kCancel;
    QDialog::reject();
}

void CSetupPsh::EndWith(app::PlanningSheetEnd end) {
    end_ = end;
    // OK and Update both close through QDialog::accept, so exec returns Accepted for each; End
    // tells them apart.
    QDialog::accept();
}

}  // namespace hydrel::ui
