// Configuration > Firmware Upgrade...: the document's part around the link's upgrade engine.
// The file is chosen and checked whole, the person is warned that the recorder will be
// erased, the instrument is reached and the image goes over at the upgrade rate; afterwards
// the port is back at the document's rate, whatever happened.

#include <algorithm>

#include "app/deploy_doc.h"
#include "link/firmware_upgrade.h"

namespace hydrel::app {
namespace {

constexpr std::string_view kFirmwareFilter =
    "Binary Files (*.bin) | *.bin; | All Files (*.*) | *.*; ||";
constexpr std::string_view kEraseWarning =
    "Please be aware that all data on the recorder\rwill be erased when upgrading "
    "firmware.\r\rPress Cancel to abort.";
// The boot loaders take no image faster than this.
constexpr std::uint32_t kHighestUpgradeRate = 115200;

}  // namespace

std::optional<std::filesystem::path> CDeployDoc::ChooseFirmwareFile() {
    if (online_) return std::nullopt;
    FileDialogRequest request;
    request.title = "Firmware Upgrade";
    request.filter = std::string(kFirmwareFilter);
    const std::optional<std::string> file = ui_.ChooseFile(request);
    if (!file) return std::nullopt;
    // A file that cannot be sent whole is refused before anyone is asked to give up the
    // recorder's data, and long before the instrument leaves its firmware.
    if (const std::string problem = link::FirmwareFileProblem(*file); !problem.empty()) {
        ui_.MessageBox(problem, link::MessageButtons::kOk);
        return std::nullopt;
    }
    if (ui_.MessageBox(kEraseWarning, link::MessageButtons::kOkCancel) != link::MessageAnswer::kOk)
        return std::nullopt;
    return std::filesystem::path(*file);
}

std::uint32_t CDeployDoc::FirmwareUpgradeRate() const {
    // A modem call or a data logger on the line carries only the usual rate.
    const int rate = link_.ModemCallUp() || HasDataLogger() || settings_.sdMemoryCard != 0
                         ? settings_.baudRate
                         : settings_.highBaudRate;
    return std::min(static_cast<std::uint32_t>(std::max(rate, 0)), kHighestUpgradeRate);
}

bool CDeployDoc::UpgradeFirmware(const std::filesystem::path& file) {
    link::WaitCursor cursor(ui_);
    if (!ConnectInstrument(true, false)) {
        Disconnect();
        ui_.MessageBox("Unable to connect to instrument!", link::MessageButtons::kOk);
        ReconfigurePort();
        return false;
    }
    const std::uint32_t rate = FirmwareUpgradeRate();
    // The instrument is not asked to keep the upgrade rate: its new firmware starts at the
    // stored rate, where the link looks for it after the boot (a stored upgrade rate would be
    // found only by a baud search, and without one a completed upgrade would be reported as
    // failed).
    TransferRate upgradeRate(link_, [this, rate](std::uint32_t baud) {
        return SwitchBaudRate(baud, baud != rate && StoresBaudRate(baud));
    });
    upgradeRate.Switch(rate);
    link::CFirmwareUpgrade upgrade(link_);
    upgrade.SetVersionChecksOff(switches_.noVersionCheck);
    const bool upgraded = upgrade.UpgradeFirmware(file, rate);
    UpdateAllViews(ViewHint::kAll);
    if (!upgraded) {
        // A failure may leave the port anywhere (at 300 Bd while the boot loader is entered),
        // but the instrument, in command mode or in its boot loader, listens at the upgrade
        // rate it was switched to: it is asked back from there first, then with the port at
        // the stored rate.
        link_.ConfigurePort(rate);
        ApplyLinkSettings();
    }
    upgradeRate.Restore(!upgraded);
    Disconnect();
    return upgraded;
}

bool CDeployDoc::OnFirmwareUpgrade() {
    const std::optional<std::filesystem::path> file = ChooseFirmwareFile();
    return file && UpgradeFirmware(*file);
}

}  // namespace hydrel::app
