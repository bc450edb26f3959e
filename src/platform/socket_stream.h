#pragma once
// The instrument's line carried by a connected TCP socket, whichever side opened it: plain
// bytes with the line's time-out arithmetic; line settings have no effect, a break cannot be
// sent and DTR and RTS do not exist.

#include "platform/fd_stream.h"

namespace hydrel::platform {

class SocketStream : public FdStream {
protected:
    bool ApplyLineSettings(const LineSettings&) override { return true; }
    long WriteSome(const void* buffer, std::size_t count) override;
    bool PendingOutput(std::size_t* count) override;
    bool DiscardInput() override;
    bool DiscardOutput() override { return true; }
    bool DeviceSupportsBreak() const override { return false; }
    bool SetBreakState(bool on) override;
    bool SetModemLine(ModemLine, bool) override { return true; }
    int HangupError() const override;
    bool PeerGone() override;
};

}  // namespace hydrel::platform
