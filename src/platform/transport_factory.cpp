/*
 * Turns a port setting into a TransportSpec, then into a closed stream of that kind: the prefix
 * selects TCP, whose HOST:PORT must parse, and any other non-empty setting is a serial device
 * path.
 */
#include "platform/transport_factory.h"

#include "platform/serial_port.h"
#include "platform/tcp_address.h"
#include "platform/tcp_client_stream.h"

namespace hydrel::platform {

std::optional<TransportSpec> ParseTransport(std::string_view setting) {
    if (setting.empty()) return std::nullopt;
    if (setting.starts_with(kTcpPortPrefix)) {
        std::string address(setting.substr(kTcpPortPrefix.size()));
        if (!ParseTcpAddress(address)) return std::nullopt;
        return TransportSpec{TransportKind::kTcpClient, std::move(address)};
    }
    // The whole setting becomes the device path, without any check.
    return TransportSpec{TransportKind::kSerialPort, std::string(setting)};
}

std::unique_ptr<ByteStream> MakeTransport(const TransportSpec& spec) {
    switch (spec.kind) {
        case TransportKind::kTcpClient:
            return std::make_unique<TcpClientStream>();
        case TransportKind::kSerialPort:
            break;
    }
    return std::make_unique<CSerialPort>();
}

}  // namespace hydrel::platform
