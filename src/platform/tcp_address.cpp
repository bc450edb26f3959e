/*
 * Turns the text "a.b.c.d:port" or "[v6 address]:port" into a socket address ready for connect or
 * bind, and builds the text of a loopback address. ParseTcpAddress splits at the last colon, so
 * the colons inside a bracketed IPv6 address stay with the host. The port is checked before the
 * host. The host is converted with inet_pton only, so no name is ever resolved. The loopback flag
 * is worked out from the parsed address itself.
 */
#include "platform/tcp_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace hydrel::platform {
namespace {

// Loopback networks: 127.0.0.0/8 and ::1.
constexpr std::uint32_t kLoopbackNet = 0x7F000000u;
constexpr std::uint32_t kLoopbackMask = 0xFF000000u;
constexpr std::uint32_t kHighestPort = 65535;
constexpr std::size_t kMostPortDigits = 5;

// Accepts 1 to 5 decimal digits with a value from 1 to 65535: "8080" gives 8080, while "0",
// "65536", "+80", "" and "123456" give none. The length check comes first, so stoul cannot
// overflow or throw.
std::optional<std::uint16_t> ParsePort(const std::string& digits) {
    if (digits.empty() || digits.size() > kMostPortDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(digits);
    if (value == 0 || value > kHighestPort) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<TcpAddress> ParseTcpAddress(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto port = ParsePort(text.substr(colon + 1));
    if (!port) return std::nullopt;
    std::string host = text.substr(0, colon);
    TcpAddress address;
    // Brackets mark IPv6; without them the host must be a dotted IPv4 address, so "::1:80" fails
    // at inet_pton.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(*port);
        if (::inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) != 1) return std::nullopt;
        address.loopback = IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
        std::memcpy(&address.storage, &v6, sizeof v6);
        address.length = sizeof v6;
        return address;
    }
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(*port);
    if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) != 1) return std::nullopt;
    address.loopback = (ntohl(v4.sin_addr.s_addr) & kLoopbackMask) == kLoopbackNet;
    std::memcpy(&address.storage, &v4, sizeof v4);
    address.length = sizeof v4;
    return address;
}

std::string LocalTcpAddress(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace hydrel::platform
