#include "app/transfer_rate.h"

#include <string>
#include <utility>

#include "link/online_sd_card.h"

namespace hydrel::app {
namespace {

// The instrument keeps a rate it is switched to only up to this speed.
constexpr std::uint32_t kHighestStoredBaud = 115200;

}  // namespace

bool StoresBaudRate(std::uint32_t baud) { return baud <= kHighestStoredBaud; }

bool ChangeInstrumentRate(link::CTsComm& link, std::uint32_t baud, bool store) {
    if (link::IsSdCardInstrument(link.Conf())) return true;
    return link.SetInstrumentBaudRate(baud, store);
}

bool ChangeInstrumentRate(link::CTsComm& link, std::uint32_t baud) {
    return ChangeInstrumentRate(link, baud, StoresBaudRate(baud));
}

TransferRate::TransferRate(link::CTsComm& link, RateChange change)
    : link_(link), change_(std::move(change)) {}

void TransferRate::Switch(std::uint32_t baud) {
    previous_ = link_.BaudRate();
    switched_ = baud != 0 && baud != previous_;
    if (switched_) change_(baud);
}

void TransferRate::Restore(bool transferFailed) {
    if (!switched_) return;
    switched_ = false;
    const std::uint32_t code = link_.ErrorCode();
    const std::string text = link_.ErrorText();
    // Asked at the rate in use first; after a failed transfer, when that finds no answer, with
    // the port at the old rate.
    if (!change_(previous_) && transferFailed) {
        link_.ConfigurePort(previous_);
        change_(previous_);
    }
    link_.SetError(code, text);
}

}  // namespace hydrel::app
