#pragma once
// The program's settings, held by the document from its construction to its destruction: the
// connection, deployment options, retrieval, disk recording, modem, folders, fonts, colours and
// the sub-keys for the auxiliary devices, the serial CT sensor, the analog inputs and the two
// export option sets. Every value read from the store is bounded before it is used.

#include <array>
#include <string>
#include <vector>

#include "app/settings_store.h"

namespace hydrel::app {

inline constexpr std::size_t kPortNameLength = 19;
inline constexpr int kMaxAuxDevices = 10;

struct AuxSerialPort {
    std::string commPort = "COM2";
    int baudRate = 9600;
    int timeout = 1;
    int latencyTimer = 8;
    int rtsControl = 0;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
    int flowCtrl = 2;
};

struct AuxDevice {
    int type = 0;
    AuxSerialPort port;
};

struct CtSensorSettings {
    int ctSensor = 0;
    int averageInterval = 10;
    std::string commPort = "COM1";
    int baudRate = 9600;
    int timeout = 9600;
};

struct AnalogInputSettings {
    double scale1 = 1.0, offset1 = 0.0, scale2 = 1.0, offset2 = 0.0;
};

struct AnalogScalingSettings {
    int conversion1 = 0, conversion2 = 0;
    std::string label1 = "Analog In1", label2 = "Analog In2";
    std::string unit1 = "counts", unit2 = "counts";
    double sensorMin1 = 0.0, sensorMax1 = 5.0, sensorMin2 = 0.0, sensorMax2 = 5.0;
    double unitMin1 = 0.0, unitMax1 = 65535.0, unitMin2 = 0.0, unitMax2 = 65535.0;
    double offset1 = 0.0, offset2 = 0.0;
};

struct ExportSettings {
    int fileTypes = 0x5001;
    int velocityTime = 1;
    int interpolate = 1;
    int analogInputScaling = 0;
    int ignoreTimeDiscrepancies = 1;
    std::string delimiter = ";";
};

struct DocumentSettings {
    // Connection.
    int commType = 0;  // 0 serial port, 1 address and port, 2 port number only
    std::string ipAddress = "127.0.0.1";
    int ipPort = 23;
    std::string serialPort = "COM1";
    int baudRate = 9600;
    int connectTimeout = 5;
    int commTimeout = 1;  // s
    int latencyTimer = 8;
    int rtsControl = 0;
    int highBaudRate = 115200;
    int breakStyle = 1;  // key "Break"
    int baudSearch = 1;
    // Deployment options.
    int serialOutput = 0;
    int tellTale = 0;
    int acousticModem = 0;
    int sdMemoryCard = 0;
    // Charts and displays.
    int timeSpan = 30;
    double timeConst = 5.0;
    // Retrieval.
    int fileSplit = 0;
    int includeHeader = 1;
    double maxFileSize = 1.38;  // MB
    // Disk recording.
    std::string diskFile;
    int binaryFormat = 1;
    int asciiFormat = 0;
    int autoName = 0;
    int maxSize = 0;
    int maxLength = 10000;
    int maxSizeUnit = 0;
    int onMaxSize = 0;
    int append = 0;
    int fileMark = 0;
    // Playback, kept.
    std::string playbackFile;
    int playbackRate = 0;
    int playbackInterval = 0;
    // Modem.
    int autoDownload = 0;
    int startTime = 0;
    int interval = 30;
    int redial = 3;
    int redialDelay = 10;
    std::string number;
    std::string config = "ATM0&D2";
    int modemTimeout = 60;
    // Folders and the last download.
    std::string dataFolder;   // the user's data folder + "Data" when empty
    std::string asciiFolder;  // likewise
    std::string deployment;
    int address = 0;
    int historyTimeSpan = 7;
    // Fonts and colours.
    std::string tabFont, graphFont, logFont;
    int colorScheme = 2;
    // Sub-keys.
    std::vector<AuxDevice> auxDevices;
    CtSensorSettings ctSensor;
    AnalogInputSettings analogInput;
    AnalogScalingSettings analogScaling;
    ExportSettings offlineExport;
    ExportSettings onlineExport{.ignoreTimeDiscrepancies = 0};
};

// "Settings", or "Settings%d" for a settings index of 1 or more.
std::string SettingsSection(int settingsIndex);

// Reads every setting of `section` and its sub-keys; `BinaryFormat` and `AsciiFormat` start as
// 1 and 0 and `AutoDownload` off whatever is stored. `defaultFolder` stands in for the data
// and ASCII folders when none is stored.
DocumentSettings LoadSettings(const SettingsStore& store, const std::string& section,
                              const std::string& defaultFolder);
// Writes every setting back, then deletes the sub-keys of auxiliary devices beyond the current
// count (up to 10): each device's serial-port sub-key first, then the device key.
void SaveSettings(SettingsStore& store, const std::string& section,
                  const DocumentSettings& settings);

}  // namespace hydrel::app
