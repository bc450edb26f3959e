/*
 * Loads and saves DocumentSettings to a SettingsStore under one section and its sub-keys. A single
 * Binder, built with either a source store (load) or a target store (save), passes through Bind,
 * BindSubKeys, BindAuxDevice and BindExport, so each key is named once for both directions. On
 * load, each value is read with its bounds and its current value as the fallback. On save, each
 * value is written as it stands. Sub-key sections are formed by appending backslash-prefixed names
 * to the section text.
 */
#include "app/document_settings.h"

#include <climits>
#include <string_view>

namespace hydrel::app {
namespace {

// Maximum lengths handed to ReadText when loading; saving does not apply them.
constexpr std::size_t kTextLength = 260;  // folders and file names
constexpr std::size_t kShortTextLength = 80;
// Upper bound shared by every baud-rate key: the main, high, auxiliary-port and CT-sensor rates.
constexpr int kMaxBaud = 4000000;

// One pass over the settings that either reads each value from the store or writes it, so the
// list of keys exists once.
class Binder {
public:
    // One of the two stores is expected to be null: a non-null `from` selects loading, and `to` is
    // dereferenced only when `from` is null.
    Binder(const SettingsStore* from, SettingsStore* to, std::string section)
        : from_(from), to_(to), section_(std::move(section)) {}

    // The sub-key is appended verbatim, so callers supply the leading backslash; for example
    // "Settings" + "\\CTSensor" gives the section "Settings\CTSensor". The returned Binder keeps
    // the same stores and direction.
    Binder Sub(std::string_view subKey) const {
        return Binder(from_, to_, section_ + std::string(subKey));
    }
    // When loading, the current value is ReadInt's default along with the bounds; when saving, the
    // bounds play no part.
    void Int(std::string_view key, int& value, int lowest, int highest) {
        if (from_)
            value = ReadInt(*from_, section_, key, value, lowest, highest);
        else
            WriteInt(*to_, section_, key, value);
    }
    // Flags are stored as ints limited to 0 or 1.
    void Flag(std::string_view key, int& value) { Int(key, value, 0, 1); }
    void Double(std::string_view key, double& value, double lowest, double highest) {
        if (from_)
            value = ReadDouble(*from_, section_, key, value, lowest, highest);
        else
            WriteDouble(*to_, section_, key, value);
    }
    void Text(std::string_view key, std::string& value, std::size_t maximumLength) {
        if (from_)
            value = ReadText(*from_, section_, key, value, maximumLength);
        else
            to_->Write(section_, key, value);
    }
    bool Loading() const { return from_ != nullptr; }
    const std::string& Section() const { return section_; }

private:
    const SettingsStore* from_;
    SettingsStore* to_;
    std::string section_;
};

// Takes the Binder by value because callers pass the fresh one that Sub returns; the serial-port
// keys go one level deeper.
void BindAuxDevice(Binder device, AuxDevice& d) {
    device.Int("Type", d.type, 0, 255);
    Binder port = device.Sub("\\SerialPort");
    port.Text("CommPort", d.port.commPort, kPortNameLength);
    port.Int("BaudRate", d.port.baudRate, 300, kMaxBaud);
    port.Int("Timeout", d.port.timeout, 1, 3600);
    port.Int("LatencyTimer", d.port.latencyTimer, 1, 255);
    port.Flag("RtsControl", d.port.rtsControl);
    port.Int("DataBits", d.port.dataBits, 5, 8);
    port.Int("Parity", d.port.parity, 0, 4);
    port.Int("StopBits", d.port.stopBits, 0, 2);
    port.Int("FlowCtrl", d.port.flowCtrl, 0, 3);
}

void BindExport(Binder b, ExportSettings& e) {
    b.Int("FileTypes", e.fileTypes, 0, 0xFFFF);
    b.Flag("VelocityTime", e.velocityTime);
    b.Flag("Interpolate", e.interpolate);
    b.Flag("AnalogInputScaling", e.analogInputScaling);
    b.Flag("IgnoreTimeDiscrepancies", e.ignoreTimeDiscrepancies);
    b.Text("Delimiter", e.delimiter, 4);
}

// Only elements already in auxDevices are bound, numbered Aux1, Aux2, and so on. LoadSettings
// starts from a default DocumentSettings whose list is empty, so no device key is read there.
void BindSubKeys(Binder& b, DocumentSettings& s) {
    for (std::size_t i = 0; i < s.auxDevices.size(); ++i)
        BindAuxDevice(b.Sub("\\Devices\\Aux" + std::to_string(i + 1)), s.auxDevices[i]);

    Binder ct = b.Sub("\\CTSensor");
    ct.Flag("CTSensor", s.ctSensor.ctSensor);
    ct.Int("AverageInterval", s.ctSensor.averageInterval, 1, 3600);
    ct.Text("CommPort", s.ctSensor.commPort, kPortNameLength);
    ct.Int("BaudRate", s.ctSensor.baudRate, 300, kMaxBaud);
    ct.Int("Timeout", s.ctSensor.timeout, 0, 60000);

    Binder analog = b.Sub("\\AnalogInput");
    AnalogInputSettings& a = s.analogInput;
    analog.Double("Scale1", a.scale1, -1e9, 1e9);
    analog.Double("Offset1", a.offset1, -1e9, 1e9);
    analog.Double("Scale2", a.scale2, -1e9, 1e9);
    analog.Double("Offset2", a.offset2, -1e9, 1e9);

    Binder scaling = b.Sub("\\AnalogScaling");
    AnalogScalingSettings& c = s.analogScaling;
    scaling.Int("Conversion1", c.conversion1, 0, 16);
    scaling.Int("Conversion2", c.conversion2, 0, 16);
    scaling.Text("Label1", c.label1, kShortTextLength);
    scaling.Text("Label2", c.label2, kShortTextLength);
    scaling.Text("Unit1", c.unit1, kShortTextLength);
    scaling.Text("Unit2", c.unit2, kShortTextLength);
    // Binds ten doubles that share one bound through a table of key and member-pointer pairs,
    // rather than one call per line.
    for (auto [key, value] : {std::pair<const char*, double*>{"SensorMin1", &c.sensorMin1},
                              {"SensorMax1", &c.sensorMax1},
                              {"SensorMin2", &c.sensorMin2},
                              {"SensorMax2", &c.sensorMax2},
                              {"UnitMin1", &c.unitMin1},
                              {"UnitMax1", &c.unitMax1},
                              {"UnitMin2", &c.unitMin2},
                              {"UnitMax2", &c.unitMax2},
                              {"Offset1", &c.offset1},
                              {"Offset2", &c.offset2}})
        scaling.Double(key, *value, -1e9, 1e9);

    // Both export sets use the same keys, each under its own sub-key.
    BindExport(b.Sub("\\OfflineExport"), s.offlineExport);
    BindExport(b.Sub("\\OnlineExport"), s.onlineExport);
}

void Bind(Binder& b, DocumentSettings& s) {
    // Top-level keys come first, in this section; BindSubKeys then handles the nested sections.
    b.Int("CommType", s.commType, 0, 2);
    b.Text("IPAddress", s.ipAddress, kPortNameLength);
    b.Int("IPPort", s.ipPort, 0, 65535);
    b.Text("SerialPort", s.serialPort, kPortNameLength);
    b.Int("BaudRate", s.baudRate, 300, kMaxBaud);
    b.Int("ConnectTimeout", s.connectTimeout, 0, 3600);
    b.Int("CommTimeout", s.commTimeout, 1, 3600);
    b.Int("LatencyTimer", s.latencyTimer, 1, 255);
    b.Flag("RtsControl", s.rtsControl);
    b.Int("HighBaudRate", s.highBaudRate, 300, kMaxBaud);
    b.Int("Break", s.breakStyle, 0, 2);
    b.Flag("BaudSearch", s.baudSearch);
    b.Flag("SerialOutput", s.serialOutput);
    b.Flag("TellTale", s.tellTale);
    b.Flag("AcousticModem", s.acousticModem);
    b.Flag("SDMemoryCard", s.sdMemoryCard);
    b.Int("TimeSpan", s.timeSpan, 1, 86400);
    b.Double("TimeConst", s.timeConst, 0.0, 86400.0);
    b.Flag("FileSplit", s.fileSplit);
    b.Flag("IncludeHeader", s.includeHeader);
    b.Double("MaxFileSize", s.maxFileSize, 0.01, 1e6);
    b.Text("DiskFile", s.diskFile, kTextLength);
    // These two are only written. On load they keep their defaults of 1 and 0, whatever is stored.
    if (!b.Loading()) {
        b.Flag("BinaryFormat", s.binaryFormat);
        b.Flag("AsciiFormat", s.asciiFormat);
    }
    b.Flag("AutoName", s.autoName);
    b.Flag("MaxSize", s.maxSize);
    b.Int("MaxLength", s.maxLength, 1, INT_MAX);
    b.Int("MaxSizeUnit", s.maxSizeUnit, 0, 3);
    b.Flag("OnMaxSize", s.onMaxSize);
    b.Flag("Append", s.append);
    b.Flag("FileMark", s.fileMark);
    b.Text("PlaybackFile", s.playbackFile, kTextLength);
    b.Int("PlaybackRate", s.playbackRate, 0, INT_MAX);
    b.Int("PlaybackInterval", s.playbackInterval, 0, INT_MAX);
    // Written only, like the format flags, so a load always leaves AutoDownload at 0.
    if (!b.Loading()) b.Flag("AutoDownload", s.autoDownload);
    b.Int("StartTime", s.startTime, 0, INT_MAX);
    b.Int("Interval", s.interval, 1, 100000);
    b.Int("Redial", s.redial, 0, 100);
    b.Int("RedialDelay", s.redialDelay, 0, 3600);
    b.Text("Number", s.number, kShortTextLength);
    b.Text("Config", s.config, kShortTextLength);
    b.Int("ModemTimeout", s.modemTimeout, 1, 3600);
    b.Text("DataFolder", s.dataFolder, kTextLength);
    b.Text("AsciiFolder", s.asciiFolder, kTextLength);
    b.Text("Deployment", s.deployment, kShortTextLength);
    b.Int("Address", s.address, 0, INT_MAX);
    b.Int("HistoryTimeSpan", s.historyTimeSpan, 0, 100000);
    b.Text("TabFont2", s.tabFont, kTextLength);
    b.Text("GraphFont2", s.graphFont, kTextLength);
    b.Text("LogFont2", s.logFont, kTextLength);
    b.Int("ColorScheme", s.colorScheme, 0, 3);
    BindSubKeys(b, s);
}

}  // namespace

// Index 0 or any negative index gives "Settings"; for example, 2 gives "Settings2".
std::string SettingsSection(int settingsIndex) {
    return settingsIndex >= 1 ? "Settings" + std::to_string(settingsIndex) : "Settings";
}

DocumentSettings LoadSettings(const SettingsStore& store, const std::string& section,
                              const std::string& defaultFolder) {
    DocumentSettings settings;
    // Presetting the folders makes defaultFolder the fallback if the key is missing; the checks
    // after Bind cover a key that is stored but empty.
    settings.dataFolder = defaultFolder;
    settings.asciiFolder = defaultFolder;
    Binder binder(&store, nullptr, section);
    Bind(binder, settings);
    if (settings.dataFolder.empty()) settings.dataFolder = defaultFolder;
    if (settings.asciiFolder.empty()) settings.asciiFolder = defaultFolder;
    return settings;
}

void SaveSettings(SettingsStore& store, const std::string& section,
                  const DocumentSettings& settings) {
    // Bind takes non-const references, so saving binds a copy; on save nothing is assigned through
    // it.
    DocumentSettings copy = settings;
    Binder binder(nullptr, &store, section);
    Bind(binder, copy);
    // Removes the device keys from one past the current count up to kMaxAuxDevices; for example,
    // with 2 devices, Aux3 through Aux10. Each device's SerialPort sub-key is deleted before the
    // device key itself.
    for (int device = static_cast<int>(settings.auxDevices.size()) + 1; device <= kMaxAuxDevices;
         ++device) {
        const std::string key = section + "\\Devices\\Aux" + std::to_string(device);
        store.DeleteSection(key + "\\SerialPort");
        store.DeleteSection(key);
    }
}

}  // namespace hydrel::app
