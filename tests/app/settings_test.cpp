/*
 * Checks loading and saving the document settings in an in-memory store. It covers the defaults,
 * the text form of saved numbers, fields that load the same whatever is stored, and bounds and
 * fallbacks for bad text. It also checks that surplus auxiliary device sections are removed, and
 * the section name for each settings index.
 */
#include <gtest/gtest.h>

#include "app/document_settings.h"
#include "app/settings_store.h"

namespace hydrel::app {
namespace {

TEST(DocumentSettings, DefaultsWithoutStoredValues) {
    // The store is empty, so every value is a default; the data folder given to LoadSettings also
    // becomes the ASCII folder.
    MemorySettingsStore store;
    const DocumentSettings s = LoadSettings(store, "Settings", "/data/Data");
    EXPECT_EQ(s.commType, 0);
    EXPECT_EQ(s.serialPort, "COM1");
    EXPECT_EQ(s.baudRate, 9600);
    EXPECT_EQ(s.commTimeout, 1);
    EXPECT_EQ(s.highBaudRate, 115200);
    EXPECT_EQ(s.colorScheme, 2);  // White
    EXPECT_DOUBLE_EQ(s.timeConst, 5.0);
    EXPECT_DOUBLE_EQ(s.maxFileSize, 1.38);
    EXPECT_EQ(s.config, "ATM0&D2");
    EXPECT_EQ(s.dataFolder, "/data/Data");
    EXPECT_EQ(s.asciiFolder, "/data/Data");
    EXPECT_EQ(s.ctSensor.timeout, 9600);
    EXPECT_EQ(s.offlineExport.fileTypes, 0x5001);
    EXPECT_EQ(s.offlineExport.ignoreTimeDiscrepancies, 1);
    EXPECT_EQ(s.onlineExport.ignoreTimeDiscrepancies, 0);
    EXPECT_EQ(s.analogScaling.label2, "Analog In2");
}

TEST(DocumentSettings, RoundTripKeepsEveryValueAndFormatsNumbers) {
    MemorySettingsStore store;
    DocumentSettings s;
    s.serialPort = "/dev/ttyUSB3";
    s.baudRate = 115200;
    s.timeConst = 2.5;
    s.maxFileSize = 12.345;
    s.diskFile = "/home/me/live";
    s.ctSensor.averageInterval = 20;
    s.analogScaling.unitMax2 = 100.0;
    s.onlineExport.delimiter = ",";
    s.auxDevices.resize(2);
    s.auxDevices[1].port.commPort = "/dev/ttyS1";
    SaveSettings(store, "Settings2", s);
    // Doubles are stored with two decimals, so 12.345 is saved as 12.35 and loads back as 12.35.
    EXPECT_EQ(store.Read("Settings2", "TimeConst"), "2.50");
    EXPECT_EQ(store.Read("Settings2", "MaxFileSize"), "12.35");
    EXPECT_EQ(store.Read("Settings2", "BaudRate"), "115200");
    // The second device, index 1, is stored under Aux2, with its port in a SerialPort subsection.
    EXPECT_EQ(store.Read("Settings2\\Devices\\Aux2\\SerialPort", "CommPort"), "/dev/ttyS1");

    const DocumentSettings back = LoadSettings(store, "Settings2", "/x");
    EXPECT_EQ(back.serialPort, "/dev/ttyUSB3");
    EXPECT_EQ(back.baudRate, 115200);
    EXPECT_DOUBLE_EQ(back.timeConst, 2.5);
    EXPECT_DOUBLE_EQ(back.maxFileSize, 12.35);
    EXPECT_EQ(back.diskFile, "/home/me/live");
    EXPECT_EQ(back.ctSensor.averageInterval, 20);
    EXPECT_DOUBLE_EQ(back.analogScaling.unitMax2, 100.0);
    EXPECT_EQ(back.onlineExport.delimiter, ",");
}

TEST(DocumentSettings, RecordingFormatsAndAutoDownloadStartFresh) {
    MemorySettingsStore store;
    store.Write("Settings", "BinaryFormat", "0");
    store.Write("Settings", "AsciiFormat", "1");
    store.Write("Settings", "AutoDownload", "1");
    const DocumentSettings s = LoadSettings(store, "Settings", "");
    // Despite the stored values, binary format loads on, ASCII format off and auto download off.
    EXPECT_EQ(s.binaryFormat, 1);
    EXPECT_EQ(s.asciiFormat, 0);
    EXPECT_EQ(s.autoDownload, 0);
}

TEST(DocumentSettings, StoredValuesAreBoundedAndUnreadableOnesFallBack) {
    struct Case {
        const char* key;
        const char* stored;
        int expected;
    };
    // TimeSpan is held to 1..86400 and unreadable text gives 30, while an empty or negative
    // CommTimeout gives 1. ColorScheme above range is held at 3, but trailing text falls back to
    // 2. Surrounding spaces are accepted, and an overflowing number saturates at the int maximum.
    const Case cases[] = {
        {"TimeSpan", "999999999", 86400},
        {"TimeSpan", "0", 1},
        {"TimeSpan", "abc", 30},
        {"CommTimeout", "", 1},
        {"CommTimeout", "-5", 1},
        {"ColorScheme", "7", 3},
        {"ColorScheme", "1x", 2},
        {"BaudRate", " 19200 ", 19200},
        {"MaxLength", "99999999999999999999", 2147483647},
    };
    // Each case uses a fresh store that holds only its one key.
    for (const Case& c : cases) {
        MemorySettingsStore store;
        store.Write("Settings", c.key, c.stored);
        const DocumentSettings s = LoadSettings(store, "Settings", "");
        // Picks the field that this case's key loads into.
        const int value = std::string(c.key) == "TimeSpan"      ? s.timeSpan
                          : std::string(c.key) == "CommTimeout" ? s.commTimeout
                          : std::string(c.key) == "ColorScheme" ? s.colorScheme
                          : std::string(c.key) == "BaudRate"    ? s.baudRate
                                                                : s.maxLength;
        EXPECT_EQ(value, c.expected) << c.key << "=" << c.stored;
    }
    MemorySettingsStore store;
    store.Write("Settings", "SerialPort", std::string(300, 'x'));
    store.Write("Settings", "TimeConst", "nan");
    const DocumentSettings s = LoadSettings(store, "Settings", "");
    // A 300-character port name is cut to kPortNameLength, and a NaN time constant falls back to
    // 5.0.
    EXPECT_EQ(s.serialPort.size(), kPortNameLength);
    EXPECT_DOUBLE_EQ(s.timeConst, 5.0);
}

TEST(DocumentSettings, SurplusAuxiliaryDeviceKeysAreDeleted) {
    MemorySettingsStore store;
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "Settings\\Devices\\Aux" + std::to_string(n);
        store.Write(key, "Type", "1");
        store.Write(key + "\\SerialPort", "CommPort", "COM9");
    }
    DocumentSettings s;
    s.auxDevices.resize(1);
    // Saving one device deletes the Aux2 and Aux3 sections, with their subsections, that were
    // written before.
    SaveSettings(store, "Settings", s);
    EXPECT_TRUE(store.HasSection("Settings\\Devices\\Aux1"));
    EXPECT_TRUE(store.HasSection("Settings\\Devices\\Aux1\\SerialPort"));
    EXPECT_FALSE(store.HasSection("Settings\\Devices\\Aux2"));
    EXPECT_FALSE(store.HasSection("Settings\\Devices\\Aux3\\SerialPort"));
}

TEST(DocumentSettings, SectionFollowsTheSettingsIndex) {
    EXPECT_EQ(SettingsSection(0), "Settings");
    // Index 0 and negative indices name the base section; other indices append their number.
    EXPECT_EQ(SettingsSection(-1), "Settings");
    EXPECT_EQ(SettingsSection(2), "Settings2");
}

}  // namespace
}  // namespace hydrel::app
