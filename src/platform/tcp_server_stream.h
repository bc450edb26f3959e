#pragma once
// The instrument's line arriving as an incoming TCP connection: the program listens on a port
// and takes the first device server (or terminal server) that connects; no second connection
// is taken while the first is open. The bytes are plain and unauthenticated, so the listener
// binds to this computer's loopback address unless an address is named. Line settings and
// time-outs keep their arithmetic; a break cannot be sent and DTR and RTS do not exist.

#include <cstdint>
#include <string>

#include "platform/socket_stream.h"

namespace hydrel::platform {

// How long Open waits for the peer to connect.
inline constexpr std::uint32_t kTcpAcceptTimeoutMs = 30000;

class TcpServerStream final : public SocketStream {
public:
    TcpServerStream() = default;
    ~TcpServerStream() override;

    // Starts listening without waiting for the peer. `name` is "port" (loopback), or
    // "address:port" / "[v6 address]:port"; port 0 takes a free port. False with the error in
    // LastError() when the address cannot be bound.
    bool Listen(const std::string& name);
    // The port listened on (after Listen or Open), 0 when not listening.
    std::uint16_t ListeningPort() const { return listeningPort_; }
    // How long Open waits for the peer (tests shorten it).
    void SetAcceptTimeout(std::uint32_t ms) { acceptTimeoutMs_ = ms; }
    // True while the connected peer is on this computer.
    bool PeerIsLoopback() const { return peerLoopback_; }

protected:
    // Listens (unless Listen did) and waits for the first peer. The listening socket is closed
    // once the peer is connected.
    std::uint32_t OpenDevice(const std::string& name) override;
    bool CloseDevice() override;

private:
    std::uint32_t StartListening(const std::string& name);
    void StopListening();

    int listenFd_ = -1;
    std::string listeningName_;
    std::uint16_t listeningPort_ = 0;
    std::uint32_t acceptTimeoutMs_ = kTcpAcceptTimeoutMs;
    bool peerLoopback_ = false;
};

}  // namespace hydrel::platform
