#pragma once
// The values of the document's workflow dialogs, one plain struct per dialog. The document fills
// one, hands it to DocumentUserInterface to be edited, and reads it back after OK; a window,
// the command line and the tests all edit the same struct.

#include <cstdint>
#include <string>
#include <vector>

namespace hydrel::app {

// "Deployment" (and its fallback with one date-and-time field).
struct DeploymentDialog {
    bool startNow = false;  // "Start &Now!" instead of "Start &At:"
    double startAt = 0.0;   // OLE date of "Start &At:" (picker date and time combined)
    bool tellTale = false;
    bool acousticModem = false;
    bool serialOutput = false;
    // Which of the three boxes the person may change.
    bool tellTaleAvailable = true;
    bool acousticModemAvailable = true;
    bool serialOutputAvailable = true;
    std::string name;     // at most 6 characters, no spaces or path characters
    std::string comment;  // at most 80 characters
    // The fallback dialog: one edit field for date and time instead of the pickers.
    bool fallback = false;
    std::string startText;
};

// "Start Deployment": the summary to confirm (shown unchanged).
struct ConfirmDialog {
    std::string caption = "Start Deployment";
    std::string summary;
};

// "Set Clock" (and its fallback with one "&Date and Time:" field).
struct SetClockDialog {
    double instrumentTime = 0.0;  // OLE date shown in both pickers
    double chosenTime = 0.0;      // picker date and time combined, used when not usePcTime
    bool usePcTime = true;        // "&Set clock to PC time"
    bool deploymentMode = false;  // buttons read "Yes" and "No"
    bool fallback = false;
    std::string timeText;  // the fallback's edit field
};

// One line of the retrieval dialog's file list.
struct RecorderFileRow {
    std::string name;
    std::uint64_t size = 0;
    std::string readOnly;
    std::string comment;
    double firstRecordTime = 0.0;
    int fatIndex = -1;     // the file's entry in the recorder's table (0-30)
    std::string dateText;  // the first record's time as shown, "N/A" or "not found"
};

// "Recorder Data Retrieval".
struct RetrievalDialog {
    std::vector<RecorderFileRow> files;
    int selected = -1;  // index into files, -1 none
    std::string dataFolder;
    std::string fileName;
    bool splitFile = false;
    bool includeHeader = true;
    double maxFileSizeMb = 1.38;
    // Dump: offset and amount in KB, the FAT included, the whole recorder, CRC checks.
    std::uint64_t dumpOffsetKb = 0;
    std::uint64_t dumpAmountKb = 100;
    bool dumpIncludeFat = false;
    bool dumpAll = false;
    bool crcCheck = true;
    // The recorder's capacity, free and used bytes after the last refresh; free -1 unknown.
    std::int64_t capacityBytes = 0;
    std::int64_t freeBytes = -1;
    std::int64_t usedBytes = -1;
    // The dump is offered (not for instruments that record to a memory card).
    bool dumpAvailable = true;
    // What the person asked for when closing the dialog.
    enum class Action { kClose, kRefresh, kRetrieve, kDump } action = Action::kClose;
};

// "Disk Data Recording" options.
struct DiskRecordingDialog {
    std::string diskFile;
    bool binaryFormat = true;
    bool asciiFormat = false;
    bool autoName = false;
    bool maxSize = false;
    int maxLength = 10000;
    int maxSizeUnit = 0;  // 0 samples, 1 hours, 2 minutes, 3 seconds
    int onMaxSize = 0;    // 0 create new file, 1 stop recording
    bool append = false;
    bool fileMark = false;
    // Closed with "Start" instead of OK: the recording begins at once.
    bool start = false;
};

// "Start With Recorder": deployment name and comment of the recording.
struct StartWithRecorderDialog {
    std::string name;
    std::string comment;
};

// "Serial Port".
struct SerialPortDialog {
    std::string serialPort;
    int commTimeout = 1;
    int latencyTimer = 8;
    bool rtsControl = false;
    int baudRate = 9600;
    int highBaudRate = 115200;
    bool baudSearch = true;
    bool sdMemoryCard = false;
    int breakStyle = 1;
    // True when the port stays open while the dialog is shown (modem up or collecting).
    bool portInUse = false;
};

// "Serial CT Sensor".
struct SerialCtSensorDialog {
    std::string commPort;
    int baudRate = 9600;
    bool inUse = false;
    int averageInterval = 10;
};

}  // namespace hydrel::app
