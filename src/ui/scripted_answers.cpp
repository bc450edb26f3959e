/*
 * A timer checks every few milliseconds for windows to answer. It clicks OK on any visible
 * progress window waiting at the end of its work. Then it answers the current modal window once,
 * marked by an "answered" property. Message boxes are answered by their text, file dialogs from
 * fileChoice, and other dialogs by object name or type, all steered by the public fields. Texts
 * and names are recorded in the order they appear.
 */
#include "ui/scripted_answers.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>

#include "ui/progress_dlg.h"
#include "ui/workflow_dlgs.h"

namespace hydrel::ui {
namespace {

constexpr int kLookMs = 5;  // how often the script looks for a new window
// FillDeployment finds the name field by this maximum length, so edits with any other limit are
// left alone.
constexpr int kNameLength = 6;

void FillDeployment(QDialog& dialog) {
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (edit->maxLength() == kNameLength) edit->setText(QStringLiteral("DEP01"));
    }
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
        // The radio button is matched by its exact label, including the mnemonic ampersand.
        if (radio->text() == QLatin1String("Start &Now!")) radio->setChecked(true);
    }
}

}  // namespace

ScriptedAnswers::ScriptedAnswers() {
    timer_.setInterval(kLookMs);
    // The timer starts in the constructor, so answering begins as soon as an event loop runs, and
    // it stops when this object is destroyed.
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOpenWindow(); });
    timer_.start();
}

void ScriptedAnswers::AnswerOpenWindow() {
    // A progress window that waits for its OK at the end of the work.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<CProgressDlg*>(top);
        if (progress != nullptr && progress->isVisible() &&
            progress->CancelButton()->text() == QLatin1String("OK")) {
            progress->CancelButton()->click();
        }
    }
    QWidget* window = QApplication::activeModalWidget();
    // A window is answered once (the next one may be built at the same address).
    if (window == nullptr || window->property("answered").toBool()) return;
    // The mark is set before answering, so a dialog left open or still open on the next tick is
    // not answered again.
    window->setProperty("answered", true);
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        AnswerMessage(*box);
    } else if (auto* files = qobject_cast<QFileDialog*>(window)) {
        dialogs.push_back(QStringLiteral("QFileDialog"));
        if (fileChoice.isEmpty()) {
            files->reject();
        } else {
            files->selectFile(fileChoice);
            // The file dialog's accept is the OK button's; the dialog's own is public.
            static_cast<QDialog*>(files)->accept();
        }
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialogs.push_back(dialog->objectName());
        AnswerDialog(*dialog);
    }
}

void ScriptedAnswers::AnswerMessage(QMessageBox& box) {
    messages.push_back(box.text());
    // The plan is not saved to a file; every other question is answered Yes.
    const bool save = box.text().contains(QStringLiteral("save the deployment"));
    const bool decline = std::any_of(declined.begin(), declined.end(), [&box](const QString& part) {
        return box.text().contains(part);
    });
    // A declined text takes precedence over the save rule. If the box has neither No nor Cancel,
    // it falls through to the normal answer.
    if (decline) {
        QAbstractButton* no = box.button(QMessageBox::No);
        if (no == nullptr) no = box.button(QMessageBox::Cancel);
        if (no != nullptr) {
            no->click();
            return;
        }
    }
    // A save question gets No; any other question gets Yes, then OK, then the box's first button.
    QAbstractButton* button = box.button(save ? QMessageBox::No : QMessageBox::Yes);
    if (button == nullptr) button = box.button(QMessageBox::Ok);
    if (button == nullptr) button = box.buttons().value(0);
    button->click();
}

void ScriptedAnswers::AnswerDialog(QDialog& dialog) {
    // A dialog in leftOpen is already marked answered, so the script never returns to it; the
    // caller must close it.
    if (std::find(leftOpen.begin(), leftOpen.end(), dialog.objectName()) != leftOpen.end()) return;
    if (dialog.objectName() == QLatin1String("CDeploymentDlg")) FillDeployment(dialog);
    // FillDeployment has already run, so beforeAnswer sees the filled-in deployment values.
    if (beforeAnswer) beforeAnswer(dialog);
    if (auto* confirm = qobject_cast<CConfirmDlg*>(&dialog)) {
        // The summary is captured before the decision, so it is recorded even when the
        // confirmation is rejected.
        summary = confirm->SummaryBox()->toPlainText();
        if (!confirmDeployment) {
            dialog.reject();
            return;
        }
    }
    if (dialog.objectName() == QLatin1String("CDiskFilesDlg") && !recordingName.isEmpty()) {
        // The first line edit takes the name, and the button named "start" closes the dialog
        // instead of accept.
        dialog.findChildren<QLineEdit*>().value(0)->setText(recordingName);
        dialog.findChild<QPushButton*>(QStringLiteral("start"))->click();
        return;
    }
    if (auto* retrieval = qobject_cast<CDataRetrievalDlg*>(&dialog)) {
        AnswerRetrieval(*retrieval);
        return;
    }
    dialog.accept();
}

void ScriptedAnswers::AnswerRetrieval(CDataRetrievalDlg& dialog) {
    // The flag is cleared after one retrieval, so the next retrieval dialog closes; an empty file
    // list also closes.
    if (retrieveFirstFile && dialog.Files()->topLevelItemCount() > 0) {
        retrieveFirstFile = false;
        dialog.Files()->setCurrentItem(dialog.Files()->topLevelItem(0));
        dialog.Finish(app::RetrievalDialog::Action::kRetrieve);
    } else {
        dialog.Finish(app::RetrievalDialog::Action::kClose);
    }
}

}  // namespace hydrel::ui
