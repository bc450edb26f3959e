#pragma once
// What the document needs of the person at the computer beyond what the link already asks
// (messages, progress, wait cursor, status texts): the colours of the status panes, the file
// dialogs and the workflow dialogs. The desktop program implements it with windows, the
// command-line tool with options and prompts, and the tests with a script.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/calibration_dialogs.h"
#include "app/workflow_dialogs.h"
#include "config/deployment_plan.h"
#include "link/user_interface.h"

namespace hydrel::app {

// Status panes of the main window.
inline constexpr int kPaneMessage = 1;     // recording status and link errors
inline constexpr int kPaneConnection = 2;  // "Connected", "Disconnected", ...
inline constexpr int kPanePort = 3;        // "COM1 - 9600 - 1s"

// How a status pane is drawn.
enum class PaneColours {
    kNormal,
    kRecording,  // green background: disk recording is on
    kLinkError,  // white text on red: a checksum error or an overflow
};

// A file chosen in a file dialog.
struct FileDialogRequest {
    std::string title;
    std::string defaultName;
    std::string defaultExtension;
    std::string filter;  // "Deployment Files (*.dep) | *.dep; | All Files (*.*) | *.*; ||"
    bool save = false;   // save dialog with an overwrite prompt, else open (file must exist)
};

// The planning sheet: the copy of the plan it edits and the pages the program's switches add.
struct PlanningSheet {
    CConfig plan;
    bool hardwarePages = false;  // switch "x": the Hardware page and "Use Hardware Settings"
    bool fourHzBox = false;      // switch "h": the "4 Hz" box
};

// How the planning sheet ended: Cancel, OK, or its "Update" button (OK, then the plan is
// written to the instrument).
enum class PlanningSheetEnd { kCancel, kOk, kUpdate };

class DocumentUserInterface : public link::UserInterface {
public:
    // Text and colours of a status pane in one write.
    virtual void SetStatusPane(int pane, std::string_view text, PaneColours colours) = 0;
    using link::UserInterface::SetStatusPane;

    // Queues a menu command (command_ids.h) to run after the current one, as a posted command
    // message does.
    virtual void PostCommand(int commandId) = 0;

    // The path chosen, or none when the person cancelled.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;

    // Each lets the person edit the values; true for OK (Yes, Confirm), false for Cancel.
    virtual bool EditDeployment(DeploymentDialog& dialog) = 0;
    virtual bool Confirm(ConfirmDialog& dialog) = 0;
    virtual bool EditClock(SetClockDialog& dialog) = 0;
    virtual bool EditRetrieval(RetrievalDialog& dialog) = 0;
    virtual bool EditDiskRecording(DiskRecordingDialog& dialog) = 0;
    virtual bool EditStartWithRecorder(StartWithRecorderDialog& dialog) = 0;
    virtual bool EditSerialPort(SerialPortDialog& dialog) = 0;
    virtual bool EditSerialCtSensor(SerialCtSensorDialog& dialog) = 0;

    // Lets the person edit the plan in the planning sheet. Without a sheet nothing changes.
    virtual PlanningSheetEnd EditPlanning(PlanningSheet& /*sheet*/) {
        return PlanningSheetEnd::kCancel;
    }

    // Shows the window of a field calibration until the person closes it ("&Done").
    virtual void RunCalibration(CalibrationDialog& /*dialog*/) {}
    // A note that does not wait for an answer (a recording that stopped by itself).
    virtual void Notice(std::string_view /*text*/) {}
    // Shows a text file to the person in the system's viewer, never through a command line;
    // false when it could not be shown.
    virtual bool ViewFile(const std::filesystem::path& /*path*/) { return false; }
};

// Hints of "update all views": what changed.
enum class ViewHint {
    kAll = 0,
    kPlanning,       // the plan (its view hint)
    kRecord,         // a new online record
    kColours,        // the colour scheme
    kAnalogScaling,  // the analog input definitions, labels and units
};

// The lower pane of the main window: the chart view, or the views of the two checks.
enum class LowerPane { kCharts, kProbeCheck, kInstrumentTest };

// The views of the document: the tabular view and the charts implement it.
class DocumentViews {
public:
    virtual ~DocumentViews() = default;
    virtual void UpdateAllViews(ViewHint hint) = 0;
    virtual void ShowLowerPane(LowerPane pane) = 0;
    // Seconds of history the charts keep.
    virtual void SetChartTimeSpan(int /*seconds*/) {}
    // A record of `identifier` arrived online; `views` are the record_routing.h bits of the
    // views to refresh from the document's display records.
    virtual void RecordArrived(std::uint8_t /*identifier*/, unsigned /*views*/) {}
};

}  // namespace hydrel::app
