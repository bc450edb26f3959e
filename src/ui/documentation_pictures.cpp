#include "ui/documentation_pictures.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>

#include "config/deployment_plan.h"
#include "ui/command_ids.h"
#include "ui/document_window.h"
#include "ui/main_frame.h"
#include "ui/scripted_answers.h"

namespace hydrel::ui {
namespace {

constexpr int kSettleMs = 300;  // the window draws itself before its picture
// How long the pictured deployment records before it is stopped: a few records.
constexpr int kRecordingMs = 4000;

}  // namespace

void PictureOfCollection(CMainFrame& frame, DocumentWindow& window, int seconds,
                         const QString& path) {
    if (seconds > 0) {
        window.Document().Plan().Set(plan::kMeasurementInterval, 1);
        window.Document().Plan().Set(plan::kAverageInterval, 1);
        QTimer::singleShot(0, &frame, [&frame] { frame.RunCommand(cmd::kStartDataCollection); });
    }
    QTimer::singleShot(seconds * 1000 + kSettleMs, &frame, [&frame, path] {
        frame.grab().save(path);
        // Closing the window stops the collection; the script says Yes to its questions.
        const ScriptedAnswers person;
        frame.close();
        QApplication::quit();
    });
}

bool PictureOfDialog(CMainFrame& frame, DocumentWindow& window, const QString& dialog,
                     const QString& path) {
    const bool deployment = dialog == QLatin1String("deployment");
    if (!deployment && dialog != QLatin1String("retrieval")) return false;
    const QString wanted =
        deployment ? QStringLiteral("CConfirmDlg") : QStringLiteral("CDataRetrievalDlg");
    // A record every second, so that the recorder holds a file with data when the
    // retrieval dialog lists its files.
    window.Document().Plan().Set(plan::kMeasurementInterval, 1);
    window.Document().Plan().Set(plan::kAverageInterval, 1);
    QTimer::singleShot(kSettleMs, &frame, [&frame, deployment, wanted, path] {
        auto person = std::make_shared<ScriptedAnswers>();
        person->confirmDeployment = !deployment;
        person->beforeAnswer = [wanted, path](QDialog& shown) {
            if (shown.objectName() == wanted) shown.grab().save(path);
        };
        frame.RunCommand(cmd::kStartRecorderDeployment);
        if (deployment) {
            QApplication::quit();
            return;
        }
        // The deployment records for a few seconds before it is stopped; the window stays
        // live meanwhile.
        QTimer::singleShot(kRecordingMs, &frame, [&frame, person] {
            frame.RunCommand(cmd::kStopRecorderDeployment);
            frame.RunCommand(cmd::kDataRetrieval);
            QApplication::quit();
        });
    });
    return true;
}

}  // namespace hydrel::ui
