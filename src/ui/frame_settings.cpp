/*
 * Reads and writes the window's own settings in the "Settings" group of a QSettings store, with
 * every number kept as decimal text. LoadFrameSettings reads each key through ReadInt or ReadText.
 * These fall back to a default when a value is missing or cannot be parsed, and clamp or cut what
 * is read. SaveFrameSettings writes the same keys with the same encodings, so a saved set loads
 * back the same. PortStatusText turns the port values into one line. Each function pairs
 * beginGroup with endGroup before it returns.
 */
#include "ui/frame_settings.h"

#include <QSettings>
#include <algorithm>

#include "ui/sweep.h"

namespace hydrel::ui {

namespace {

constexpr char kSection[] = "Settings";
constexpr int kTextMaxLength = 19;
constexpr int kHighestTcpPort = 65535;

// The value is read as text and parsed. A missing key or text such as "abc" gives the fallback,
// which is not clamped; a number outside the range is clamped, so an IPPort of "70000" gives
// 65535.
int ReadInt(const QSettings& s, const char* key, int fallback, int lowest, int highest) {
    bool ok = false;
    const int value = s.value(QLatin1String(key)).toString().toInt(&ok);
    return ok ? std::clamp(value, lowest, highest) : fallback;
}

// Only a missing key gives the fallback; a stored value is cut to its first 19 characters.
std::string ReadText(const QSettings& s, const char* key, const char* fallback) {
    const QVariant value = s.value(QLatin1String(key));
    if (!value.isValid()) return fallback;
    return value.toString().left(kTextMaxLength).toStdString();
}

bool IsRate(int rate) {
    return std::find(link::kCommBaudRates.begin(), link::kCommBaudRates.end(),
                     static_cast<std::uint32_t>(rate)) != link::kCommBaudRates.end();
}

}  // namespace

FrameSettings LoadFrameSettings(QSettings& settings) {
    settings.beginGroup(QLatin1String(kSection));
    FrameSettings v;
    v.colorScheme = ColorSchemeFromNumber(ReadInt(settings, "ColorScheme", 2, -1, 99));
    v.timeSpan = BoundedTimeSpan(ReadInt(settings, "TimeSpan", kDefaultTimeSpan, 1, kMaxTimeSpan));
    v.windowPos = settings.value(QStringLiteral("WindowPos")).toString();
    CommDialogValues& c = v.comm;
    c.type = static_cast<CommType>(ReadInt(settings, "CommType", 0, 0, 2));
    c.ipAddress = ReadText(settings, "IPAddress", "127.0.0.1");
    c.ipPort = ReadInt(settings, "IPPort", 23, 1, kHighestTcpPort);
    c.serial.portName = ReadText(settings, "SerialPort", "COM1");
    // A rate within 0..1250000 that is not in link::kCommBaudRates is replaced by 9600, and the
    // upgrade rate below by 115200.
    const int baud = ReadInt(settings, "BaudRate", 9600, 0, 1250000);
    c.serial.baudRate = IsRate(baud) ? static_cast<std::uint32_t>(baud) : 9600;
    const int high = ReadInt(settings, "HighBaudRate", 115200, 0, 1250000);
    c.serial.upgradeBaudRate = IsRate(high) ? static_cast<std::uint32_t>(high) : 115200;
    c.serial.timeoutS =
        ReadInt(settings, "CommTimeout", 1, link::kTimeoutMinimumS, link::kTimeoutMaximumS);
    c.serial.latencyMs =
        ReadInt(settings, "LatencyTimer", 8, link::kLatencyMinimumMs, link::kLatencyMaximumMs);
    c.serial.baudSearch = ReadInt(settings, "BaudSearch", 1, 0, 1) != 0;
    // Break style 0 is the hardware break.
    c.serial.hardBreak = ReadInt(settings, "Break", 1, 0, 1) == 0;
    c.serial.rts = ReadInt(settings, "RtsControl", 0, 0, 1) != 0;
    MakerAddresses& a = v.addresses;
    // Each address uses the struct's current value both as the store's default and as
    // CheckedAddress's fallback, so a missing or rejected address keeps it.
    const auto address = [&settings](const char* key, const QString& fallback, bool mail) {
        return CheckedAddress(settings.value(QLatin1String(key), fallback).toString(), fallback,
                              mail);
    };
    a.web = address("WebAddress", a.web, false);
    a.support = address("SupportAddress", a.support, false);
    a.supportMail = address("SupportMail", a.supportMail, true);
    settings.endGroup();
    return v;
}

void SaveFrameSettings(const FrameSettings& v, QSettings& settings) {
    settings.beginGroup(QLatin1String(kSection));
    // Numbers are kept as decimal text.
    auto put = [&settings](const char* key, long long value) {
        // A long long takes every int and unsigned field without change of sign.
        settings.setValue(QLatin1String(key), QString::number(value));
    };
    put("ColorScheme", static_cast<int>(v.colorScheme));
    put("TimeSpan", v.timeSpan);
    settings.setValue(QStringLiteral("WindowPos"), v.windowPos);
    const CommDialogValues& c = v.comm;
    put("CommType", static_cast<int>(c.type));
    settings.setValue(QStringLiteral("IPAddress"), QString::fromStdString(c.ipAddress));
    put("IPPort", c.ipPort);
    settings.setValue(QStringLiteral("SerialPort"), QString::fromStdString(c.serial.portName));
    put("BaudRate", c.serial.baudRate);
    put("HighBaudRate", c.serial.upgradeBaudRate);
    put("CommTimeout", c.serial.timeoutS);
    put("LatencyTimer", c.serial.latencyMs);
    put("BaudSearch", c.serial.baudSearch ? 1 : 0);
    // This is the inverse of the load: hardBreak true is stored as 0.
    put("Break", c.serial.hardBreak ? 0 : 1);
    put("RtsControl", c.serial.rts ? 1 : 0);
    settings.setValue(QStringLiteral("WebAddress"), v.addresses.web);
    settings.setValue(QStringLiteral("SupportAddress"), v.addresses.support);
    settings.setValue(QStringLiteral("SupportMail"), v.addresses.supportMail);
    settings.endGroup();
}

QString PortStatusText(const CommDialogValues& comm) {
    QString port;
    switch (comm.type) {
        case CommType::kNetwork:
            port = QString::fromStdString(comm.ipAddress) + QLatin1Char(':') +
                   QString::number(comm.ipPort);
            break;
        case CommType::kLocalPort:
            // A local port shows only the IP port number.
            port = QStringLiteral("Port %1").arg(comm.ipPort);
            break;
        case CommType::kSerial:
            port = QString::fromStdString(comm.serial.portName);
            break;
    }
    // The baud rate and timeout are appended for every port type, so a local port 23 gives "Port
    // 23 - 9600 - 1s".
    return QStringLiteral("%1 - %2 - %3s")
        .arg(port)
        .arg(comm.serial.baudRate)
        .arg(comm.serial.timeoutS);
}

}  // namespace hydrel::ui
