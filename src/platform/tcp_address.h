#pragma once
// The address of a device server in front of an instrument: "a.b.c.d:port" or
// "[v6 address]:port". Only numeric addresses are taken, so nothing is looked up on the
// network behind the user's back.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>

namespace hydrel::platform {

struct TcpAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    bool loopback = false;  // the device server runs on this computer
};

std::optional<TcpAddress> ParseTcpAddress(const std::string& text);

// The address of a device server on this computer at `port`.
std::string LocalTcpAddress(std::uint16_t port);

}  // namespace hydrel::platform
