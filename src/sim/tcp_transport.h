#pragma once
// The simulated instrument behind a TCP port, as a serial device server would offer it: one
// program at a time, bytes both ways, no line speed and no breaks (the program uses its soft
// break). It listens on the loopback interface only: the simulator is for this computer.

#include <cstdint>
#include <string>

#include "sim/sim_transport.h"

namespace hydrel::sim {

class TcpTransport final : public SimTransport {
public:
    // Listens on 127.0.0.1:`port`; port 0 takes a free port (see Port()).
    explicit TcpTransport(std::uint16_t port);
    ~TcpTransport() override;
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    bool Ok() const { return listener_ >= 0; }
    const std::string& Error() const { return error_; }
    std::uint16_t Port() const { return port_; }
    bool Connected() const { return client_ >= 0; }

    std::size_t Read(std::uint8_t* buffer, std::size_t maximum, int timeoutMs) override;
    bool Write(const std::uint8_t* data, std::size_t size) override;
    std::optional<std::uint32_t> ProgramBaud() const override { return std::nullopt; }
    std::uint64_t BreaksReceived() const override { return 0; }
    void Wake() override;

private:
    void Drop();

    int listener_ = -1;
    int client_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::string error_;
};

}  // namespace hydrel::sim
