#pragma once
// The deployment document: the one object that lives longer than a dialog. It owns the
// instrument link, the deployment plan, the settings and the deployment summary, and runs every
// workflow of the Communication, Deployment, Online and Configuration menus synchronously on
// the caller's thread, talking to people only through DocumentUserInterface. The workflows live
// in their own files (doc_connection.cpp, doc_deployment.cpp, doc_clock.cpp, ...).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/comm_log.h"
#include "app/command_line_info.h"
#include "app/display_smoothing.h"
#include "app/document_settings.h"
#include "app/document_ui.h"
#include "app/transfer_rate.h"
#include "config/deployment_plan.h"
#include "data/system_time.h"
#include "link/message_sink.h"
#include "link/ts_comm.h"

namespace hydrel::app {

// The newest online records as the views show them: the bytes of each kind's last record.
struct DisplayRecords {
    std::vector<std::uint8_t> velocity;
    std::vector<std::uint8_t> sensor;
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> header;  // at most 42 bytes
    std::vector<std::uint8_t> inertial;
    std::uint8_t lastIdentifier = 0;
    std::uint64_t records = 0;  // records processed since the collection started
};

// Identity of this edition.
inline constexpr std::string_view kProductName = "Hydrel";
inline constexpr std::string_view kVariantText = "Diva Radez";
inline constexpr std::string_view kVersionText = "Version 2.00.02";

// The file dialogs' filter of deployment files.
inline constexpr std::string_view kDeploymentFileFilter =
    "Deployment Files (*.dep) | *.dep; | All Files (*.*) | *.*; ||";

// Purposes of CheckBaudRate.
inline constexpr std::uint16_t kPurposeOnline = 1;
inline constexpr std::uint16_t kPurposeOnlineWithRecorder = 2;
inline constexpr std::uint16_t kPurposeDeployment = 3;
inline constexpr std::uint16_t kPurposeProbeCheck = 6;

// Measurement-mode words of the user configuration.
inline constexpr std::uint16_t kMeasurementModeDeployment = 3;
inline constexpr std::uint16_t kMeasurementModePlanningSheet = 20;

// Modes 1, 4 and 5 alike are "measuring": the instrument has not been stopped and would go on
// with its deployment.
inline bool IsMeasuring(std::int16_t mode) {
    return mode == link::kModeMeasurement || mode == link::kModeDataRetrieval ||
           mode == link::kModeConfirmation;
}

// Where the document stands, as the command-enabling table reads it.
struct DocumentState {
    bool online = false;
    bool checkMode = false;
    bool diskRecording = false;
    bool serialCtPlan = false;  // the plan uses a serial CT sensor on analog input 2
    bool modemDownload = false;
    bool autoDownload = false;
    int colorScheme = 2;
};

// How Stop Recorder Deployment ended.
enum class StopOutcome { kStopped, kNotMeasuring, kDeclined, kFailed };

struct CommandStatus {
    bool enabled = true;
    bool checked = false;  // the radio mark of the colour schemes
};

// Whether command `id` is enabled (and checked) in `state`; unknown commands are enabled.
CommandStatus CommandEnabled(int id, const DocumentState& state);

class CDeployDoc {
public:
    using PortFactory = std::function<std::unique_ptr<platform::ByteStream>(const std::string&)>;
    using Clock = std::function<CSystemTime()>;  // the computer's local time

    struct Services {
        Services(SettingsStore& settingsStore, DocumentUserInterface& userInterface)
            : store(settingsStore), ui(userInterface) {}
        SettingsStore& store;
        DocumentUserInterface& ui;
        DocumentViews* views = nullptr;  // may be null (no windows)
        int settingsIndex = 0;
        // Where files go that have no folder of their own (the user's data folder).
        std::filesystem::path dataFolder;
        // Makes the port for a port name; null keeps the link's port (tests, the simulator).
        PortFactory portFactory;
        std::unique_ptr<platform::ByteStream> port;
    };

    // Builds the members, sizes the link's receive buffer, loads the settings, ResetState.
    CDeployDoc(Services services, CCmdLineInfo switches = {});
    // Writes the settings.
    ~CDeployDoc();
    CDeployDoc(const CDeployDoc&) = delete;
    CDeployDoc& operator=(const CDeployDoc&) = delete;

    // --- Members ----------------------------------------------------------------------------
    link::CTsComm& Link() { return link_; }
    CConfig& Plan() { return plan_; }
    const CConfig& Plan() const { return plan_; }
    DocumentSettings& Settings() { return settings_; }
    const DocumentSettings& Settings() const { return settings_; }
    // "Analog Inputs" ended with OK: both definitions, labels and units are taken, and the
    // views draw their analog values and axes with them.
    void TakeAnalogScaling(const AnalogScalingSettings& scaling);
    const CCmdLineInfo& Switches() const { return switches_; }
    DocumentUserInterface& Ui() { return ui_; }
    const std::string& Summary() const { return summary_; }
    const std::filesystem::path& Path() const { return path_; }
    void SetPath(std::filesystem::path path) { path_ = std::move(path); }
    bool Modified() const { return modified_; }
    const std::filesystem::path& DeploymentLogPath() const { return deployLogPath_; }
    const std::filesystem::path& DataFolder() const { return dataFolder_; }
    // The computer's local time (tests fix it).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    CSystemTime Now() const;
    DocumentState State() const;

    // State flags.
    bool Online() const { return online_; }
    bool CheckMode() const { return checkMode_; }
    bool ListenOnly() const { return listenOnly_; }
    bool DiskRecording() const { return diskRecording_; }
    bool Resumed() const { return resumed_; }
    bool AutoStart() const { return autoStart_; }
    void SetAutoStart(bool on) { autoStart_ = on; }

    // --- Connection (doc_connection.cpp) ----------------------------------------------------
    // Opens the port of the settings when it is closed and configures it ("Unable to open
    // port." ends it; "Unable to configure port." goes on with the port as it is). The
    // terminal works on the port opened this way, past the instrument protocol.
    bool OpenPort();
    bool ConnectInstrument(bool reportWrongType, bool adoptRunningPlan);
    bool EnsureCommandMode(bool reportWrongType, bool adoptRunningPlan);
    void Disconnect();
    bool ChangeBaudRate(std::uint32_t baud);
    void ShowPortStatus(int baud);
    bool CheckBaudRate(std::uint16_t purpose);
    // The port name of the settings for `CommType`.
    std::string PortName() const;
    // Communication > Connect; true when the instrument was reached in command mode.
    bool OnConnect();

    // --- Configuration (doc_configuration.cpp) ----------------------------------------------
    bool PrepareConfiguration();
    bool WriteConfiguration();
    void ResetState();
    void ResetPlanning();
    // The weights of the displayed values' smoothing from `TimeConst` and the plan's
    // measurement interval, every smoothing started afresh.
    void ResetDisplaySmoothing();
    const SmoothingWeights& DisplaySmoothing() const { return smoothing_; }
    void LoadPlanningFromInstrument(bool checkVersion);
    // Whether the instrument records to a data logger (SD card): hardware type 0-3, firmware
    // above 3.1 and the logger bit of the hardware configuration word.
    bool HasDataLogger() const;
    // The plan's analog input 2 is the serial CT sensor.
    bool SerialCtPlan() const;

    // --- Document life cycle (doc_lifecycle.cpp) --------------------------------------------
    void OnNewDocument();
    // Reads a ".dep" file with every message of the reading; false when it cannot be read or
    // its plan was not taken over (the defaults stand in then).
    bool OnOpenDocument(const std::filesystem::path& path);
    // Writes the plan as a ".dep" file (and the ".pcf" of the "c" switch); false after showing
    // path + "\rUnable to open file.".
    bool OnSaveDocument(const std::filesystem::path& path);
    // File > Open...: the ".dep" file the person chooses, read as OnOpenDocument reads it;
    // false when cancelled, refused while online, or not taken over.
    bool OnFileOpen();
    // File > Save (a name is asked for when the document has none yet) and Save As... (always
    // asked); false when cancelled or not written.
    bool OnFileSave(bool askForName);
    // Stops a running collection (asking unless it is a check) and closes the log.
    void OnCloseDocument();
    // Takes the plan out of a ".dep" image, as a document open does; false when the defaults
    // stand in for it.
    bool ReadDeploymentImage(std::span<const std::uint8_t> bytes, std::string_view name);
    void UpdateAllViews(ViewHint hint);

    // --- Window messages (doc_messages.cpp) -------------------------------------------------
    void OnWindowMessage(const link::WindowMessage& message);
    void OnLinkResume();
    void OnAuxData(std::int64_t lParam);
    void OnLinkError(std::uint64_t wParam, std::int64_t lParam);
    void OnDataRecord(std::uint64_t wParam);
    void OnCommLog(std::uint64_t wParam, const std::string& text);
    // Messages the link posted to the document (the desktop program delivers its own).
    link::QueuedMessageSink& Messages() { return messages_; }
    // Delivers every queued message.
    void DeliverMessages();

    // --- Recorder deployment (doc_deployment.cpp) -------------------------------------------
    // Start Recorder Deployment; true when the instrument was started.
    bool OnStartRecorderDeployment();
    StopOutcome OnStopRecorderDeployment();
    void OnEraseRecorder();
    // --- Planning (doc_planning.cpp) ---------------------------------------------------------
    // Planning > Use Existing: the planning sheet on a copy of the plan; the copy is taken over
    // when the sheet ends with OK or "Update", and "Update" also writes it to the instrument.
    void OnPlanningUseExisting();
    // Planning > Load From File...: a ".dep" file read as a document open reads it (with its
    // messages), then the planning sheet; nothing happens when the file dialog is cancelled.
    void OnPlanningLoadFromFile();
    // Planning > Load From Instrument: the plan from the instrument's configuration, then the
    // planning sheet in either case.
    void OnLoadFromInstrument();
    // Where the deployment log goes instead of its usual place (empty: the usual place).
    void SetDeploymentLogOverride(std::filesystem::path path) { logOverride_ = std::move(path); }
    // The ".log" path: the document's path with ".log", or the name + ".log" in the data folder.
    std::filesystem::path DeploymentLogPathFor(const std::string& name) const;
    // Deployment > View Log: the deployment log of the plan in the system's viewer; false
    // (after "PATH\rUnable to open file.") when there is none to show.
    bool OnViewLog();
    // Appends the summary to the log file; false when it cannot be written.
    bool AppendDeploymentLog(const std::filesystem::path& path) const;
    // Builds the summary with `instrumentTime` as the current time (OLE date).
    void BuildSummary(double instrumentTime);

    // --- Clock (doc_clock.cpp) --------------------------------------------------------------
    // Set Clock (deployment mode 0) or the clock step of a deployment (1). False only when the
    // instrument refused or failed the clock command.
    bool SetInstrumentClock(bool deploymentMode);

    // --- Maintenance (doc_maintenance.cpp) --------------------------------------------------
    // Sensor Head...: true when the head configuration was loaded.
    bool OnSensorHead();
    void OnSerialCtSensor();
    void OnSerialPort();

    // --- Firmware upgrade (doc_firmware.cpp) ------------------------------------------------
    // Configuration > Firmware Upgrade...: ChooseFirmwareFile, then UpgradeFirmware; true when
    // the instrument runs the new firmware.
    bool OnFirmwareUpgrade();
    // The file dialog, the file's checks (a refused file is named with its reason) and the
    // erase warning; none when cancelled, refused or while online collection runs.
    std::optional<std::filesystem::path> ChooseFirmwareFile();
    // Connects, upgrades at FirmwareUpgradeRate and leaves the port at `BaudRate`, closed.
    // Talks to the person only through the document's interface, so a window may run it off
    // its own thread.
    bool UpgradeFirmware(const std::filesystem::path& file);
    // `HighBaudRate`, or `BaudRate` over a modem call or with a data logger; at most 115200.
    std::uint32_t FirmwareUpgradeRate() const;

    // --- Field calibrations (doc_calibration.cpp) -------------------------------------------
    // Online > Compass Calibration... and Magnetometer Calibration...: connected, the firmware
    // checked, at 38400 Bd for the dialog and back to `BaudRate` however the dialog ends.
    void OnCompassCalibration();
    void OnMagnetometerCalibration();
    // Online > Set Pressure Offset... and Temperature Calibration...
    void OnSetPressureOffset();
    void OnTemperatureCalibration();
    // Set Zero Pressure: the automatic pressure run in air; true when it succeeded.
    bool OnZeroPressure();

    // --- Online collection (doc_online.cpp) -------------------------------------------------
    // True when the collection runs (online set).
    bool StartOnline(int kind);
    // Online > Start With Recorder.
    bool OnStartWithRecorder();
    // Online > Start Range Check (false) or Start Test (true).
    bool StartCheck(bool instrumentTest);
    // Stop Data Collection; true when the instrument was stopped (or, listening only, let go),
    // false when it could not be reached or the person let it go on measuring.
    bool StopDataCollection();
    // Called on the window thread now and then during a collection: when the port went away
    // under it (a cable pulled, an adapter unplugged) the collection and its recording end,
    // the port is let go and the person is told; the document is ready for a new connection.
    void CheckLineDuringCollection();
    void ProcessRecord(std::uint8_t identifier);
    // The newest records, copied from the link for the views.
    const DisplayRecords& Display() const { return display_; }

    // --- Disk recording (doc_recording.cpp) -------------------------------------------------
    void CheckDiskRecording();
    // Online > Disk Recording...: the options; true when its "Start" started a recording.
    bool OnDiskRecordingOptions();
    bool StartDiskRecording();
    void StopDiskRecording();
    // "Recording to: NAME [n kB]" (or MB) while recording, else empty; written to status pane 1
    // by ShowRecordingStatus, as the tabular view does on each update.
    std::string RecordingStatusText() const;
    void ShowRecordingStatus();
    // Hands the chosen formats and the link's naming to the link's recording.
    void ApplyRecordingFormats();
    // Records written to the current file.
    std::int64_t RecordCounter() const { return link_.Online().Recording().RecordsInFile(); }
    bool SplitPending() const { return splitPending_; }
    // Free bytes of the file system holding `folder` (tests replace it); none when unknown.
    using FreeSpaceProbe =
        std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { freeSpace_ = std::move(probe); }
    // Whether the last recording ended at its limit with "Stop recording" (as asked, not by a
    // failure).
    bool RecordingStoppedAtLimit() const { return stoppedAtLimit_; }
    // The communication log's path: in the data folder unless given another.
    std::filesystem::path CommLogPath() const;
    void SetCommLogOverride(std::filesystem::path path) { commLogOverride_ = std::move(path); }

    // --- Recorder data retrieval (doc_retrieval.cpp) ----------------------------------------
    // Deployment > Recorder Data Retrieval...: the dialog until "Done", its three persisted
    // values written back on OK, Disconnect in every case.
    void OnRecorderDataRetrieval();
    bool RefreshRecorderFiles(RetrievalDialog& dialog);
    bool RetrieveRecorderFile(RetrievalDialog& dialog);
    bool DumpRecorder(RetrievalDialog& dialog);

private:
    // The retrieval rate around a transfer (doc_retrieval.cpp), switched to `HighBaudRate`
    // before and back after by ChangeBaudRate.
    TransferRate RetrievalRate();

    void ApplyLinkSettings();
    // ChangeBaudRate with the instrument told whether to keep the rate after a reset.
    bool SwitchBaudRate(std::uint32_t baud, bool store);
    void AlignPlanWithInstrument();
    // Reads a ".dep" file into the plan with the messages of the reading: none when it cannot
    // be opened (path + "\rFile not found." shown), else whether its plan was taken over.
    std::optional<bool> ReadDepFile(const std::filesystem::path& path);
    // The planning sheet on a copy of the plan, and what its end asks for (doc_planning.cpp).
    void RunPlanningSheet();
    void TakeOverPlan(const CConfig& edited);
    void WritePlanToInstrument();
    // The start sequence's steps (doc_deployment.cpp).
    bool AskDeploymentDetails(bool& startNow);
    bool OfferPlanSave();
    bool CheckInstrumentForDeployment();
    bool CheckRecorderSpace();
    bool InductiveCouplerTest();
    bool StartDeployment(bool startNow);
    void ReconfigurePort();
    void RunCompassDialog(CalibrationKind kind);
    void RunConnectedDialog(CalibrationKind kind);
    CalibrationDialog MakeCalibrationDialog(CalibrationKind kind);
    void ReportDeploymentFailure();
    // "Deployment stopped!" with the computer's and the instrument's time (the instrument is
    // in command mode).
    void ReportDeploymentStopped();
    void WritePcfFile(const std::filesystem::path& depPath);

    SettingsStore& store_;
    DocumentUserInterface& ui_;
    DocumentViews* views_;
    CCmdLineInfo switches_;
    std::string settingsSection_;
    std::filesystem::path dataFolder_;
    PortFactory portFactory_;
    Clock clock_;

    CConfig plan_;
    DocumentSettings settings_;
    link::QueuedMessageSink messages_;
    link::CTsComm link_;

    std::filesystem::path path_;
    bool modified_ = false;
    std::string summary_;
    std::filesystem::path deployLogPath_;
    std::filesystem::path logOverride_;

    // Values of the deployment summary.
    double batteryVolts_ = 0.0;
    std::uint64_t recorderFreeBytes_ = 0;
    int recorderFiles_ = 0;
    int lastImpedance_ = -1;
    int couplerTest1_ = -1;
    int couplerState_ = -1;  // 1 test 1, 2 test 2, 3 both cancelled

    // Disk recording clock and split limit.
    std::int64_t recordingStart_ = 0;
    std::int64_t lastFreeSpaceCheck_ = 0;
    int splitLimit_ = 3600;
    // Online collection and disk recording (doc_online.cpp, doc_recording.cpp).
    bool StartOnlineListening(int kind);
    void StopRecordingBecause(const std::string& reason);
    // The options dialog; false when cancelled. `start` tells whether it ended with "Start".
    bool EditRecordingOptions(bool& start);
    bool OpenRecordingFiles();
    void SplitRecording();
    // Takes note of the files the link closed at a limit.
    void NoteSplits();
    std::int64_t NowSeconds() const;
    DisplayRecords display_;
    int splitsSeen_ = 0;
    SmoothingWeights smoothing_;
    bool splitPending_ = false;
    bool stoppedAtLimit_ = false;
    FreeSpaceProbe freeSpace_;
    CommLog commLog_;
    std::filesystem::path commLogOverride_;
    double collectionStartInstrument_ = 0.0;
    CSystemTime collectionStartComputer_;

    // State flags.
    bool online_ = false;
    bool checkMode_ = false;
    bool listenOnly_ = false;
    bool diskRecording_ = false;
    bool resumed_ = false;
    bool autoStart_ = false;
    bool messageBoxOpen_ = false;
};

}  // namespace hydrel::app
