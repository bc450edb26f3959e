#pragma once
// A TCP connection to a device server that passes the instrument's serial line through
// (plain, unauthenticated bytes: whoever answers at that address is taken for the
// instrument). The line settings and time-outs keep their arithmetic, so the protocol's
// timing stays the same; a break cannot be sent (the link uses its soft break instead) and
// DTR and RTS do not exist.

#include <cstdint>
#include <string>

#include "platform/socket_stream.h"

namespace hydrel::platform {

// How long connecting may take before the device server counts as unreachable.
inline constexpr std::uint32_t kTcpConnectTimeoutMs = 5000;

class TcpClientStream final : public SocketStream {
public:
    TcpClientStream() = default;
    ~TcpClientStream() override;

    // True while connected to an address of this computer; a caller may warn otherwise.
    bool PeerIsLoopback() const { return loopback_; }

protected:
    // `name` is "address:port" (see ParseTcpAddress); anything else fails with
    // kErrorInvalidParameter.
    std::uint32_t OpenDevice(const std::string& name) override;

private:
    bool loopback_ = false;
};

}  // namespace hydrel::platform
