/*
 * Decides whether an instrument records to an SD card and, before a recording start or an erase,
 * checks the card bits of its configuration with the person through message boxes. A missing card
 * is only reported. An unsupported or write-protected card each asks a yes/no question, and any
 * refusal stops the operation.
 */
#include "link/online_sd_card.h"

#include <string>

#include "config/config_records.h"

namespace hydrel::link {
namespace {

constexpr std::string_view kTextNotInserted = "The SD card is not inserted.";
constexpr std::string_view kTextInsert = "\r\rPlease insert SD card.";
constexpr std::string_view kTextTypeChanged = "The SD card type has been changed.";
constexpr std::string_view kTextPerformance = "This may affect the performance of the system.";
constexpr std::string_view kTextSupportedCards =
    "We recommend using only Brenvik supported SD cards.";
constexpr std::string_view kTextContinue = "\r\rAre you sure you want to continue?";
constexpr std::string_view kTextWriteProtected = "The SD card is write protected.";

// True only for a Yes answer; any other answer counts as a refusal.
bool Ask(UserInterface& ui, const std::string& text) {
    return ui.MessageBox(text, MessageButtons::kYesNo) == MessageAnswer::kYes;
}

}  // namespace

bool IsSdCardInstrument(const CTsConf& conf) {
    // The type test relies on the enumerators from Hydrel to Wavo being numbered in one run. The
    // firmware must be strictly above 3.1, so 3.1 itself does not qualify.
    const auto type = static_cast<std::int32_t>(conf.Type());
    return type >= static_cast<std::int32_t>(InstrumentType::Hydrel) &&
           type <= static_cast<std::int32_t>(InstrumentType::Wavo) &&
           conf.FirmwareVersion() > kSdCardFromFirmware && conf.RecorderExtensionValid();
}

// The checks run in this order and stop at the first refusal, so a card of another type that is
// also write protected gets two questions.
bool CheckSdCard(const CTsConf& conf, UserInterface& ui, std::string_view writeProtectedQuestion) {
    if (!conf.SdInserted()) {
        ui.MessageBox(std::string(kTextNotInserted) + std::string(kTextInsert),
                      MessageButtons::kOk);
        return false;
    }
    if (!conf.SdSupported()) {
        const std::string text = std::string(kTextTypeChanged) + std::string(kTextPerformance) +
                                 std::string(kTextSupportedCards) + std::string(kTextContinue);
        if (!Ask(ui, text)) return false;
    }
    if (conf.SdWriteProtected()) {
        if (!Ask(ui, std::string(kTextWriteProtected) + std::string(writeProtectedQuestion)))
            return false;
    }
    return true;
}

}  // namespace hydrel::link
