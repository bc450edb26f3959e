#include "app/deploy_doc.h"

#include <algorithm>

#include "app/date_time_text.h"
#include "app/user_data_folder.h"
#include "platform/transport_factory.h"

namespace hydrel::app {
namespace {

constexpr std::uint8_t kSyncByte = 0xA5;
// The receive buffer switch is held to 4 MiB: it sizes three buffers of the link.
constexpr std::uint32_t kLargestReceiveBuffer = 4u * 1024u * 1024u;

// Opens the port named by the settings: a device path, or "tcp:" + address + ":" + port.
std::unique_ptr<platform::ByteStream> MakePort(const std::string& setting) {
    const std::optional<platform::TransportSpec> spec = platform::ParseTransport(setting);
    return spec ? platform::MakeTransport(*spec) : nullptr;
}

}  // namespace

CDeployDoc::CDeployDoc(Services services, CCmdLineInfo switches)
    : store_(services.store),
      ui_(services.ui),
      views_(services.views),
      switches_(std::move(switches)),
      settingsSection_(SettingsSection(services.settingsIndex)),
      dataFolder_(services.dataFolder.empty() ? UserDataFolder() : services.dataFolder),
      // Without a port of its own the document makes one from the port setting.
      portFactory_(services.portFactory ? services.portFactory
                   : services.port      ? PortFactory()
                                        : PortFactory(MakePort)),
      link_(std::move(services.port)) {
    link_.SetUserInterface(&ui_);
    link_.SetMessageSink(&messages_);
    link_.SetBuffers(std::min(switches_.receiveBufferBytes, kLargestReceiveBuffer),
                     link_.EventMode(), kSyncByte);
    settings_ =
        LoadSettings(store_, settingsSection_, (dataFolder_ / kDownloadFolderName).string());
    ResetState();
}

CDeployDoc::~CDeployDoc() {
    settings_.breakStyle = link_.WakeupMethod();
    SaveSettings(store_, settingsSection_, settings_);
}

CSystemTime CDeployDoc::Now() const { return clock_ ? clock_() : ComputerLocalNow(); }

std::string CDeployDoc::PortName() const {
    switch (settings_.commType) {
        case 0:
            return settings_.serialPort;
        case 1:
            return settings_.ipAddress + ":" + std::to_string(settings_.ipPort);
        default:
            return std::to_string(settings_.ipPort);
    }
}

DocumentState CDeployDoc::State() const {
    DocumentState state;
    state.online = online_;
    state.checkMode = checkMode_;
    state.diskRecording = diskRecording_;
    state.serialCtPlan = SerialCtPlan();
    state.modemDownload = false;  // no modem call is placed in this edition
    state.autoDownload = settings_.autoDownload != 0;
    state.colorScheme = settings_.colorScheme;
    return state;
}

void CDeployDoc::UpdateAllViews(ViewHint hint) {
    if (views_) views_->UpdateAllViews(hint);
}

void CDeployDoc::TakeAnalogScaling(const AnalogScalingSettings& scaling) {
    settings_.analogScaling = scaling;
    UpdateAllViews(ViewHint::kAnalogScaling);
}

}  // namespace hydrel::app
