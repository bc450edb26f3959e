/*
 * Builds termios flags for a raw binary serial line from LineSettings. MakeRawTermios starts from
 * cfmakeraw, then applies the character size, parity, stop bits and flow control through one
 * helper each. It sets the speed only when StandardSpeed finds a Bxxx constant for the rate. Each
 * helper clears its own bits before setting them, so flags read back from the port leave nothing
 * stale.
 */
#include "platform/termios_settings.h"

#include <array>
#include <cerrno>
#include <utility>

namespace hydrel::platform {
namespace {

// The flow-control characters the instruments use.
constexpr cc_t kXon = 0x11;
constexpr cc_t kXoff = 0x13;

// StandardSpeed searches this table for an exact match: 9600 gives B9600, 9601 gives none.
constexpr std::array<std::pair<std::uint32_t, speed_t>, 30> kSpeeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

bool SetCharacterSize(termios* tio, std::uint8_t bits) {
    tcflag_t size = 0;
    switch (bits) {
        case 5:
            size = CS5;
            break;
        case 6:
            size = CS6;
            break;
        case 7:
            size = CS7;
            break;
        case 8:
            size = CS8;
            break;
        default:
            return false;
    }
    // CSIZE is cleared first because the size bits overlap: ORing CS7 onto a CS8 value would still
    // read as CS8.
    tio->c_cflag = (tio->c_cflag & ~CSIZE) | size;
    return true;
}

bool SetParity(termios* tio, std::uint8_t parity) {
    // All three parity bits are cleared first, so going from mark to even leaves no CMSPAR or
    // PARODD behind.
    tio->c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
        case kParityNone:
            return true;
        case kParityOdd:
            tio->c_cflag |= PARENB | PARODD;
            return true;
        case kParityEven:
            tio->c_cflag |= PARENB;
            return true;
        // Mark and space are "stick" parity: the parity bit is always 1 (odd) or 0 (even).
        case kParityMark:
            tio->c_cflag |= PARENB | CMSPAR | PARODD;
            return true;
        case kParitySpace:
            tio->c_cflag |= PARENB | CMSPAR;
            return true;
        default:
            return false;
    }
}

bool SetStopBits(termios* tio, std::uint8_t stopBits) {
    switch (stopBits) {
        case kStopBitsOne:
            tio->c_cflag &= ~CSTOPB;
            return true;
        case kStopBitsTwo:
            tio->c_cflag |= CSTOPB;
            return true;
        default:
            return false;  // one and a half stop bits do not exist here
    }
}

void SetFlowControl(termios* tio, std::uint8_t flowControl) {
    // A flow code other than XON/XOFF or hardware, an unknown one included, leaves both kinds off
    // instead of failing.
    tio->c_iflag &= ~(IXON | IXOFF | IXANY);
    tio->c_cflag &= ~CRTSCTS;
    if (flowControl == kFlowXonXoff) {
        tio->c_iflag |= IXON | IXOFF;
        tio->c_cc[VSTART] = kXon;
        tio->c_cc[VSTOP] = kXoff;
    } else if (flowControl == kFlowHardware) {
        tio->c_cflag |= CRTSCTS;  // CTS gates output; there is no DSR output flow here
    }
}

}  // namespace

std::optional<speed_t> StandardSpeed(std::uint32_t baudRate) {
    for (const auto& [rate, speed] : kSpeeds) {
        if (rate == baudRate) return speed;
    }
    return std::nullopt;
}

bool MakeRawTermios(termios* tio, const LineSettings& settings) {
    ::cfmakeraw(tio);
    // CLOCAL makes the port ignore the modem status lines, and CREAD turns the receiver on.
    tio->c_cflag |= CLOCAL | CREAD;
    // With INPCK off a byte with a parity error is passed on as received; with ISTRIP off the
    // eighth bit is kept.
    tio->c_iflag &= ~(INPCK | ISTRIP);
    // VMIN and VTIME at 0 make a read return at once with whatever is queued, possibly nothing, so
    // any waiting has to happen outside the driver.
    tio->c_cc[VMIN] = 0;
    tio->c_cc[VTIME] = 0;
    // Flow control is not checked, so only the size, parity and stop-bit codes can make this fail.
    if (!SetCharacterSize(tio, settings.byteSize) || !SetParity(tio, settings.parity) ||
        !SetStopBits(tio, settings.stopBits)) {
        errno = EINVAL;
        return false;
    }
    SetFlowControl(tio, settings.flowControl);
    if (const auto speed = StandardSpeed(settings.baudRate)) {
        ::cfsetispeed(tio, *speed);
        ::cfsetospeed(tio, *speed);
    }
    return true;
}

}  // namespace hydrel::platform
