#pragma once
// The line speed of a recorder transfer (retrieval, dump, download): the instrument is switched
// to the retrieval rate before the transfer and back to its old rate afterwards, also after a
// failure, when it may still listen at the retrieval rate or may have fallen back already.

#include <cstdint>
#include <functional>

#include "link/ts_comm.h"

namespace hydrel::app {

// Changes the line speed of instrument and port; true also when the instrument keeps its rate
// by design. The document's ChangeBaudRate is one.
using RateChange = std::function<bool(std::uint32_t baud)>;

// Whether ChangeBaudRate has the instrument keep `baud` after a reset: rates up to 115200 Bd.
bool StoresBaudRate(std::uint32_t baud);

// The link's part of ChangeBaudRate: an instrument with an SD memory card logger transfers at
// the rate it has; any other is told the new rate, which it keeps after a reset with `store`
// (by default as ChangeBaudRate does).
bool ChangeInstrumentRate(link::CTsComm& link, std::uint32_t baud, bool store);
bool ChangeInstrumentRate(link::CTsComm& link, std::uint32_t baud);

class TransferRate {
public:
    TransferRate(link::CTsComm& link, RateChange change);

    // Switches to `baud` (none, or the rate in use already, is no switch).
    void Switch(std::uint32_t baud);
    // The old rate back after a switch. The transfer's error stays the link's error: it is
    // the one to report, not the rate change's.
    void Restore(bool transferFailed);

private:
    link::CTsComm& link_;
    RateChange change_;
    std::uint32_t previous_ = 0;
    bool switched_ = false;
};

}  // namespace hydrel::app
