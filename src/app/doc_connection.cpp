// Connecting to the instrument, bringing it into command mode, its line speed and the status
// texts of the connection.

#include <cstdio>

#include "app/deploy_doc.h"
#include "app/firmware_capabilities.h"
#include "link/online_sd_card.h"
#include "platform/byte_stream.h"

namespace hydrel::app {
namespace {

constexpr std::uint32_t kRequiredBaud = 9600;

std::string TypeText(InstrumentType type) {
    switch (type) {
        case InstrumentType::Hydrel:
            return "the Hydrel.";
        case InstrumentType::Swivo:
            return "the Swivo.";
        case InstrumentType::Cirrova:
            return "the Cirrova.";
        case InstrumentType::Wavo:
            return "the Wavo.";
        case InstrumentType::Flowa:
            return "the ZKT/Flowa.";
        case InstrumentType::Longra:
            return "the Longra.";
        case InstrumentType::Microla:
            return "the Microla.";
    }
    return "this instrument.";
}

std::string Formatted(const char* format, int value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Returns at once if the port is already open. Otherwise it builds a port through the factory, if
// one is set, opens it by name and configures 8 data bits, no parity, one stop bit and no flow
// control at the settings' baud rate. A configuration failure only shows a message: the method
// still returns true, so callers go on with the port open.
bool CDeployDoc::OpenPort() {
    if (link_.PortOpen()) return true;
    const std::string name = PortName();
    // With commType 1 the factory gets the name prefixed with "tcp:". Without a factory, whatever
    // port the link already holds is used.
    if (portFactory_) link_.SetPort(portFactory_(settings_.commType == 1 ? "tcp:" + name : name));
    link_.SetPortName(name);
    if (!link_.Port() || !link_.Port()->Open(name)) {
        ui_.MessageBox("Unable to open port.", link::MessageButtons::kOk);
        return false;
    }
    platform::ByteStream& port = *link_.Port();
    // The read and write timeouts are passed back unchanged from the port's current values, so
    // only the line format and speed change.
    if (!port.Configure(static_cast<std::uint32_t>(settings_.baudRate), 8, platform::kParityNone,
                        platform::kStopBitsOne, platform::kFlowNone,
                        port.GetReadTimeouts().constant, port.GetWriteTimeouts().constant))
        ui_.MessageBox("Unable to configure port.", link::MessageButtons::kOk);
    ApplyLinkSettings();
    return true;
}

// Returns false only when the port cannot be opened or the link cannot connect. The type check
// below runs only while the instrument is not measuring.
bool CDeployDoc::ConnectInstrument(bool reportWrongType, bool adoptRunningPlan) {
    if (!OpenPort()) return false;
    ui_.Repaint();
    ui_.SetStatusPane(kPaneConnection, "Connecting...");
    if (!link_.Connect(false)) return false;

    const InstrumentType type = link_.Conf().Classify();
    if (!IsMeasuring(link_.Mode())) {
        const std::string program(kProductName);
        // Swivo and Microla are always refused. Any other type except Hydrel is refused unless the
        // "prod" switch is set. For example, a Cirrova with "prod" set passes, and only gets the
        // warning below when reportWrongType is true.
        const bool refused = type == InstrumentType::Swivo || type == InstrumentType::Microla ||
                             (type != InstrumentType::Hydrel && !switches_.Has("prod"));
        if (refused) {
            ui_.MessageBox("The " + program + " program can not be used with " + TypeText(type) +
                               "\r\rPlease quit the application.",
                           link::MessageButtons::kOk);
            // When a refused type is not to be reported, the method returns true with the
            // instrument still connected, and the status and plan steps below are skipped.
            if (reportWrongType) return false;
            return true;
        }
        if (type != InstrumentType::Hydrel && reportWrongType)
            ui_.MessageBox("The " + program + " program should not be used with " + TypeText(type),
                           link::MessageButtons::kOk);
    }
    // The running plan is imported only when the configuration was loaded and the instrument is
    // measuring.
    if (adoptRunningPlan && link_.ConfigLoaded() && IsMeasuring(link_.Mode()))
        plan_.ImportFromInstrument(link_.Conf(), plan_.Get(plan::kHardwareMode));
    ShowPortStatus(settings_.baudRate);
    AlignPlanWithInstrument();
    ui_.SetStatusPane(kPaneConnection, "Connected");
    return true;
}

// Any failure before command mode is reached disconnects and returns false. When the person
// declines to stop a measuring instrument, the method returns false but leaves the link connected.
bool CDeployDoc::EnsureCommandMode(bool reportWrongType, bool adoptRunningPlan) {
    if (!ConnectInstrument(reportWrongType, adoptRunningPlan)) {
        Disconnect();
        ui_.MessageBox("Unable to connect to instrument!", link::MessageButtons::kOk);
        return false;
    }
    std::int16_t mode = link_.Mode();
    // A cached command mode is trusted; any other mode is asked again, because the cached value
    // may be stale.
    if (mode != link::kModeCommand) mode = link_.QueryMode();
    if (mode == link::kModeFirmwareUpgrade) {
        Disconnect();
        ui_.MessageBox("The firmware upgrade was not completed.\rPlease try upgrading again.",
                       link::MessageButtons::kOk);
        return false;
    }
    // With autoStart_ set, nobody is asked and a measuring instrument is stopped straight away.
    if (IsMeasuring(mode) && !autoStart_) {
        const link::MessageAnswer answer = ui_.MessageBox(
            "The instrument is collecting data.\rDo you want to stop data collection?"
            "\r\r(The instrument must be stopped if\ryou are starting a new deployment.)",
            link::MessageButtons::kYesNo);
        if (answer != link::MessageAnswer::kYes) {
            // Declining puts the instrument back to work. An instrument waiting for confirmation
            // is woken first, and one in data retrieval or confirmation is then sent a continue.
            if (mode == link::kModeConfirmation) link_.Wakeup();
            if (mode == link::kModeDataRetrieval || mode == link::kModeConfirmation) {
                if (!link_.SendContinue())
                    ui_.MessageBox(link_.ErrorText(), link::MessageButtons::kOk);
            }
            return false;
        }
    }
    if (mode != link::kModeCommand && !link_.SetCommandMode()) {
        Disconnect();
        ui_.MessageBox("Unable to enter command mode!", link::MessageButtons::kOk);
        return false;
    }
    // A failed read leaves the values held; the port stays open for the rest of the sequence.
    if (!link_.ReadAllConfig())
        ui_.MessageBox("Unable read instrument configuration!", link::MessageButtons::kOk);
    AlignPlanWithInstrument();
    // Returns false while still in command mode, with the port left open.
    if (plan_.IsOn(plan::kRawMagnetometer) && !SupportsMagnetometerFeatures(link_.Conf())) {
        ui_.MessageBox(
            "The instrument does not support\r raw magnetometer output.\r\rContact Brenvik for "
            "firmware upgrade.",
            link::MessageButtons::kOk);
        return false;
    }
    return true;
}

void CDeployDoc::Disconnect() {
    ui_.SetStatusPane(kPaneConnection, "Disconnecting...");
    link_.Disconnect();
    ui_.SetStatusPane(kPaneConnection, "Disconnected");
}

bool CDeployDoc::ChangeBaudRate(std::uint32_t baud) {
    // StoresBaudRate decides whether the instrument keeps the new rate after this session.
    return SwitchBaudRate(baud, StoresBaudRate(baud));
}

bool CDeployDoc::SwitchBaudRate(std::uint32_t baud, bool store) {
    // For an acoustic modem link, a data logger or a modem call the rate is left alone and success
    // is reported.
    if (switches_.acousticModemLink || HasDataLogger() || link_.ModemCallUp()) return true;
    ShowPortStatus(static_cast<int>(baud));
    return ChangeInstrumentRate(link_, baud, store);
}

// Builds the port pane text. With commType 0 it is port and rate, with 1 it is address and port,
// otherwise only the port number; the timeout is added in every case. For example, "COM3", 9600
// baud and a 5 s timeout give "COM3 - 9600 - 5s".
void CDeployDoc::ShowPortStatus(int baud) {
    std::string text;
    if (settings_.commType == 0)
        text = settings_.serialPort + " - " + std::to_string(baud);
    else if (settings_.commType == 1)
        text = settings_.ipAddress + ":" + std::to_string(settings_.ipPort);
    else
        text = std::to_string(settings_.ipPort);
    text += Formatted(" - %ds", settings_.commTimeout);
    ui_.SetStatusPane(kPanePort, text);
}

// Only the first matching rule applies. IMM deployments need exactly 9600, data loggers 9600 or
// more, and TellTale or acoustic modem exactly 9600. For example, a data logger at 4800 gets the
// second question, while one at 19200 passes. When no rule matches, the result is true without
// asking.
bool CDeployDoc::CheckBaudRate(std::uint16_t purpose) {
    const auto ask = [this](const std::string& text) {
        return ui_.MessageBox(text, link::MessageButtons::kOkCancel) == link::MessageAnswer::kOk;
    };
    bool agreed = false;
    if (link_.Conf().HasImmHardware() && purpose == kPurposeDeployment &&
        plan_.IsOn(plan::kImmEnabled) && settings_.baudRate != static_cast<int>(kRequiredBaud)) {
        agreed =
            ask("The serial port baud rate must\rbe 9600 for IMM data transfer.\r\rPress 'OK' to "
                "change it.");
    } else if (HasDataLogger() && settings_.baudRate < static_cast<int>(kRequiredBaud)) {
        agreed =
            ask(Formatted("The serial port baud rate must\rbe %d or higher for MarBix "
                          "systems.\r\rPress 'OK' to change it.",
                          kRequiredBaud));
    } else if ((settings_.tellTale || settings_.acousticModem) &&
               settings_.baudRate != static_cast<int>(kRequiredBaud)) {
        agreed =
            ask(Formatted("The serial port baud rate must be %d\rwhen using TellTale or an "
                          "acoustic modem.\r\rPress 'OK' to change it or 'Cancel' to\r"
                          "interrupt the deployment procedure.",
                          kRequiredBaud));
    } else {
        return true;
    }
    if (!agreed) return false;
    // The next detection finds the instrument also at its old rate.
    link_.SetBaudSearch(true);
    platform::ByteStream* port = link_.Port();
    if (!port || (!port->IsOpen() && !port->Open(link_.PortName()))) {
        ui_.MessageBox("Unable to open port.", link::MessageButtons::kOk);
        return false;
    }
    // The setting is changed before the switch, so it stays at 9600 even when the switch fails.
    settings_.baudRate = kRequiredBaud;
    if (!ChangeBaudRate(kRequiredBaud)) {
        ui_.MessageBox("Unable to configure port.", link::MessageButtons::kOk);
        return false;
    }
    return true;
}

bool CDeployDoc::OnConnect() {
    const bool connected = EnsureCommandMode(true, true);
    if (connected) {
        std::string text = "Connected!\r";
        if (HasDataLogger()) {
            // Decodes one BCD byte, clamping anything above 0x99 to 0x99. For example, board id
            // 0x0123 gives 1 and 0x23 → 23, so the text is "1.23".
            const auto bcd = [](std::uint8_t b) {
                const int clamped = b > 0x99 ? 0x99 : b;
                return (clamped >> 4) * 10 + (clamped & 0x0F);
            };
            const std::uint16_t version = link_.Conf().LoggerBoardId();
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d.%2.2d", bcd(version >> 8),
                          bcd(version & 0xFF));
            text += std::string("\rSD Memory Card Version ") + digits + "\r";
        }
        if (link_.Wakeup()) {
            std::string banner = link_.GetReplyText();
            // The ACK (0x06) and NAK (0x15) bytes are stripped from the reply before it is shown.
            std::erase(banner, '\x06');
            std::erase(banner, '\x15');
            text += banner;
        }
        ui_.MessageBox(text, link::MessageButtons::kOk);
        UpdateAllViews(ViewHint::kAll);
        Disconnect();
    } else if (IsMeasuring(link_.Mode())) {
        ui_.MessageBox("The instrument is measuring!\r", link::MessageButtons::kOk);
    }
    UpdateAllViews(ViewHint::kAll);
    return connected;
}

}  // namespace hydrel::app
