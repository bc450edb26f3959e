#pragma once
// The dial-up modem layer between the device communication base and the instrument link. This
// edition never places a call: the layer only keeps the dial-up settings the document hands
// over, and its call-up state stays false, so every "unless a modem call is up" takes the
// branch without a modem.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/dev_comm.h"

namespace hydrel::link {

struct ModemSettings {
    std::string telephoneNumber;
    std::string configuration = "M0&D2";  // upper case, without "AT"
    int redials = 3;
    int redialDelaySeconds = 10;
    int timeoutSeconds = 60;
    std::string dataFolder;
    int downloadIntervalSeconds = 0;  // the document's Interval x 60
};

// The modem initialisation text as kept: upper case, every "AT" removed.
std::string CleanModemConfig(std::string_view text);

class CModem : public CDevComm {
public:
    explicit CModem(std::unique_ptr<platform::ByteStream> port = nullptr)
        : CDevComm(std::move(port)) {}

    const ModemSettings& Modem() const { return modem_; }
    ModemSettings& Modem() { return modem_; }
    void SetModemConfig(std::string_view text) { modem_.configuration = CleanModemConfig(text); }
    // Never true in this edition: no call is placed.
    bool ModemCallUp() const { return false; }

private:
    ModemSettings modem_;
};

}  // namespace hydrel::link
