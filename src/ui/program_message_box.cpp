/*
 * Turns the program's button set into a QMessageBox, runs it modally and turns the pressed
 * standard button back into the program's answer. The text passes through link::DisplayText before
 * it is shown.
 */
#include "ui/program_message_box.h"

#include <QMessageBox>

#include "app/deploy_doc.h"

namespace hydrel::ui {
namespace {

QString Shown(std::string_view text) { return QString::fromStdString(link::DisplayText(text)); }

}  // namespace

link::MessageAnswer ProgramMessageBox(QWidget* parent, std::string_view text,
                                      link::MessageButtons buttons) {
    using link::MessageAnswer;
    QMessageBox box(parent);
    // The title is built from the view's pointer and length, so it does not depend on a
    // terminating null.
    box.setWindowTitle(
        QLatin1String(app::kProductName.data(), static_cast<qsizetype>(app::kProductName.size())));
    box.setText(Shown(text));
    // The icon follows the button set: Information for a lone OK, Question for OK/Cancel and
    // Yes/No, and Warning for Abort/Retry/Ignore.
    switch (buttons) {
        case link::MessageButtons::kOk:
            box.setIcon(QMessageBox::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case link::MessageButtons::kOkCancel:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case link::MessageButtons::kYesNo:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case link::MessageButtons::kAbortRetryIgnore:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
            break;
    }
    // exec returns the standard button that was pressed. Cancel has no case of its own, so with
    // kOkCancel a press of Cancel lands in default, just like closing the box.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MessageAnswer::kOk;
        case QMessageBox::Yes:
            return MessageAnswer::kYes;
        case QMessageBox::No:
            return MessageAnswer::kNo;
        case QMessageBox::Abort:
            return MessageAnswer::kAbort;
        case QMessageBox::Retry:
            return MessageAnswer::kRetry;
        case QMessageBox::Ignore:
            return MessageAnswer::kIgnore;
        default:
            // Closing the box is the answer of an absent person.
            return link::DefaultAnswer(buttons);
    }
}

}  // namespace hydrel::ui
