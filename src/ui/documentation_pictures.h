#pragma once
// The documentation's pictures of the program, taken from a real run on the simulated
// instrument: the main window collecting, the deployment confirmation and the retrieval
// dialog. The person's part is played by ScriptedAnswers.

#include <QString>

namespace hydrel::ui {

class CMainFrame;
class DocumentWindow;

// Starts an online collection from the simulated instrument at one record a second (none for 0
// seconds); a picture of the window is taken `seconds` later, then the program ends.
void PictureOfCollection(CMainFrame& frame, DocumentWindow& window, int seconds,
                         const QString& path);

// Runs the workflow that shows `dialog` ("deployment": the deployment confirmation, which is
// then cancelled; "retrieval": the retrieval dialog after a deployment was started and
// recorded a few seconds and was stopped, so that it lists a file), takes its picture and ends
// the program. False for an unknown name.
bool PictureOfDialog(CMainFrame& frame, DocumentWindow& window, const QString& dialog,
                     const QString& path);

}  // namespace hydrel::ui
