// Service commands of the document: the sensor head configuration, the serial CT sensor's
// settings and the serial port settings.

#include "app/deploy_doc.h"
#include "platform/byte_stream.h"

namespace hydrel::app {

// The port is set back to the saved baud rate and the link settings are reapplied. OnSensorHead
// uses this after a failed connect.
void CDeployDoc::ReconfigurePort() {
    link_.ConfigurePort(static_cast<std::uint32_t>(settings_.baudRate));
    ApplyLinkSettings();
}

// Order: choose the file, confirm the erase, connect, write, disconnect. The result is true only
// when the head configuration was written. The wait cursor is held from the connect to the return.
bool CDeployDoc::OnSensorHead() {
    FileDialogRequest request;
    request.title = "Sensor Head Configuration";
    request.filter = "Binary Files (*.bin) | *.bin; | All Files (*.*) | *.*; ||";
    const std::optional<std::string> file = ui_.ChooseFile(request);
    if (!file) return false;
    if (ui_.MessageBox("Please be aware that all data on the recorder\rwill be erased when "
                       "loading new head configuration.\rPress Cancel to abort.",
                       link::MessageButtons::kOkCancel) != link::MessageAnswer::kOk)
        return false;
    link::WaitCursor cursor(ui_);
    if (!ConnectInstrument(false, false)) {
        Disconnect();
        ui_.MessageBox("Unable to connect to instrument!", link::MessageButtons::kOk);
        // After a failed connect attempt the port gets the saved baud rate and link settings back.
        ReconfigurePort();
        return false;
    }
    const bool loaded = link_.WriteHeadConfig(*file, false);
    if (loaded) {
        ui_.MessageBox("Head configuration succeeded!", link::MessageButtons::kOk);
        UpdateAllViews(ViewHint::kAll);
    }
    // Disconnect runs whether or not the write succeeded.
    Disconnect();
    return loaded;
}

// Refused while online. An open port is disconnected before the dialog. Only OK copies the values
// back, and this does not mark the document modified.
void CDeployDoc::OnSerialCtSensor() {
    if (online_) return;
    if (link_.PortOpen()) link_.Disconnect();
    SerialCtSensorDialog dialog;
    dialog.commPort = settings_.ctSensor.commPort;
    dialog.baudRate = settings_.ctSensor.baudRate;
    dialog.inUse = settings_.ctSensor.ctSensor != 0;
    dialog.averageInterval = settings_.ctSensor.averageInterval;
    if (!ui_.EditSerialCtSensor(dialog)) return;
    // Port names are cut to kPortNameLength characters, as in OnSerialPort.
    settings_.ctSensor.commPort = dialog.commPort.substr(0, kPortNameLength);
    settings_.ctSensor.baudRate = dialog.baudRate;
    settings_.ctSensor.ctSensor = dialog.inUse ? 1 : 0;
    settings_.ctSensor.averageInterval = dialog.averageInterval;
}

// The port counts as in use during a modem call-up or while online, and is then left alone.
// Otherwise a port that was open is closed for the dialog and reopened afterwards, whether the
// dialog ended with OK or Cancel. It is reopened through the factory, if one is set, under the
// possibly new name, then configured at the saved baud rate.
void CDeployDoc::OnSerialPort() {
    SerialPortDialog dialog;
    dialog.portInUse = link_.ModemCallUp() || online_;
    const bool wasOpen = link_.PortOpen();
    if (!dialog.portInUse && wasOpen) link_.Port()->Close();
    dialog.serialPort = settings_.serialPort;
    dialog.commTimeout = settings_.commTimeout;
    dialog.latencyTimer = settings_.latencyTimer;
    dialog.rtsControl = settings_.rtsControl == 1;
    dialog.baudRate = settings_.baudRate;
    dialog.highBaudRate = settings_.highBaudRate;
    dialog.baudSearch = settings_.baudSearch != 0;
    dialog.sdMemoryCard = settings_.sdMemoryCard != 0;
    dialog.breakStyle = link_.WakeupMethod();
    if (ui_.EditSerialPort(dialog)) {
        // Accepting the dialog always sets the communication type back to 0.
        settings_.commType = 0;
        settings_.serialPort = dialog.serialPort.substr(0, kPortNameLength);
        settings_.baudRate = dialog.baudRate;
        settings_.sdMemoryCard = dialog.sdMemoryCard;
        // A timeout below 1 becomes 1: 0 gives 1, while 5 stays 5.
        settings_.commTimeout = std::max(1, dialog.commTimeout);
        settings_.latencyTimer = dialog.latencyTimer;
        settings_.highBaudRate = dialog.highBaudRate;
        settings_.breakStyle = dialog.breakStyle;
        settings_.baudSearch = dialog.baudSearch;
        settings_.rtsControl = dialog.rtsControl ? 1 : 0;
        link_.SetBaudSearch(dialog.baudSearch);
        link_.SetPortName(settings_.serialPort);
        ApplyLinkSettings();
        modified_ = true;
        ShowPortStatus(settings_.baudRate);
    }
    // Only a port that was open and was closed above is reopened.
    if (dialog.portInUse || !wasOpen) return;
    if (portFactory_) link_.SetPort(portFactory_(PortName()));
    if (!link_.Port() || !link_.Port()->Open(link_.PortName())) {
        ui_.MessageBox("Unable to open port.", link::MessageButtons::kOk);
        return;
    }
    if (!link_.ConfigurePort(static_cast<std::uint32_t>(settings_.baudRate)))
        ui_.MessageBox("Unable to configure port.", link::MessageButtons::kOk);
}

}  // namespace hydrel::app
