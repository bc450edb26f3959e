#pragma once
// The port setting as the user gives it, turned into the transport that carries it: a device
// path is a serial port, "tcp:HOST:PORT" a connection to a device server.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_stream.h"

namespace hydrel::platform {

inline constexpr std::string_view kTcpPortPrefix = "tcp:";

enum class TransportKind { kSerialPort, kTcpClient };

struct TransportSpec {
    TransportKind kind = TransportKind::kSerialPort;
    // What the transport is opened by: the device path, or "HOST:PORT".
    std::string openName;
};

// The transport a port setting names; nullopt for an empty setting or a malformed TCP address
// (HOST must be a numeric address; nothing is looked up on the network).
std::optional<TransportSpec> ParseTransport(std::string_view setting);

// A closed stream of the kind `spec` names.
std::unique_ptr<ByteStream> MakeTransport(const TransportSpec& spec);

}  // namespace hydrel::platform
