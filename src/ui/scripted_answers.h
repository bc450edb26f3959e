#pragma once
// A script that plays the person at the computer: it answers every modal window as it opens,
// message boxes by their text, the workflow dialogs with the values a run of work needs, the
// file dialogs with a chosen path, and keeps what was shown. The window tests drive whole runs
// of work with it, and the program takes its documentation pictures with it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

class QDialog;
class QMessageBox;

namespace hydrel::ui {

class CDataRetrievalDlg;

class ScriptedAnswers {
public:
    ScriptedAnswers();

    std::vector<QString> messages;  // message box texts, in order
    std::vector<QString> dialogs;   // object names of the dialogs shown
    QString summary;                // the deployment confirmation's text

    // The path typed into the next file dialogs (empty: they are cancelled).
    QString fileChoice;
    // The disk recording options: this name, closed with "Start" (empty: OK as they are).
    QString recordingName;
    // The retrieval dialog: the first file retrieved, then "Done".
    bool retrieveFirstFile = false;
    // Message boxes whose text contains one of these are answered Cancel (or No).
    QStringList declined;
    // The deployment confirmation is accepted (else cancelled).
    bool confirmDeployment = true;
    // Object names of the dialogs the caller works itself (the calibration windows, which run
    // until their "&Done"): seen, and left open.
    std::vector<QString> leftOpen;
    // Sees each dialog before it is answered (a picture is taken here).
    std::function<void(QDialog&)> beforeAnswer;

private:
    void AnswerOpenWindow();
    void AnswerMessage(QMessageBox& box);
    void AnswerDialog(QDialog& dialog);
    void AnswerRetrieval(CDataRetrievalDlg& dialog);

    QTimer timer_;
};

}  // namespace hydrel::ui
