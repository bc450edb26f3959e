/*
 * Tests how text becomes a TCP address: only a numeric IPv4 or bracketed IPv6 host with a port
 * from 1 to 65535 is taken, and loopback hosts are marked. They also check how TcpClientStream
 * reports a bad address and a refused connection. A connection that does succeed offers no break
 * and takes the modem-line calls without failing.
 */
#include "platform/tcp_client_stream.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/tcp_address.h"

namespace hydrel::platform {
namespace {

TEST(ParseTcpAddress, NumericAddressesWithAPort) {
    const auto v4 = ParseTcpAddress("192.168.1.20:4001");
    ASSERT_TRUE(v4.has_value());
    EXPECT_FALSE(v4->loopback);
    EXPECT_EQ(v4->storage.ss_family, AF_INET);
    EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in*>(&v4->storage)->sin_port), 4001);
    EXPECT_TRUE(ParseTcpAddress("127.0.0.1:23")->loopback);
    // Any host in 127.x.x.x counts as loopback, not only 127.0.0.1.
    EXPECT_TRUE(ParseTcpAddress("127.8.0.1:23")->loopback);
    const auto v6 = ParseTcpAddress("[::1]:23");
    ASSERT_TRUE(v6.has_value());
    EXPECT_TRUE(v6->loopback);
    EXPECT_EQ(v6->storage.ss_family, AF_INET6);
}

// Refused here: host names, a missing, empty, zero, too large, negative or trailing-junk port,
// IPv6 without brackets, a missing host, an IPv4 address of three parts and the empty string.
TEST(ParseTcpAddress, RefusesNamesAndBadPorts) {
    for (const char* text : {"localhost:23", "instrument.example:23", "127.0.0.1",
                             "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:23x",
                             "127.0.0.1:-1", "::1:23", "[::1]", ":23", "1.2.3:23", ""}) {
        EXPECT_FALSE(ParseTcpAddress(text).has_value()) << text;
    }
}

TEST(LocalTcpAddress, IsTheLoopbackAddress) {
    EXPECT_EQ(LocalTcpAddress(23), "127.0.0.1:23");
    EXPECT_TRUE(ParseTcpAddress(LocalTcpAddress(4001))->loopback);
}

// A host name is refused before any connection is tried, with kErrorInvalidParameter.
TEST(TcpClientStream, BadAddressIsAnInvalidParameter) {
    TcpClientStream stream;
    EXPECT_FALSE(stream.Open("localhost:23"));
    EXPECT_EQ(stream.LastError(), kErrorInvalidParameter);
    EXPECT_FALSE(stream.IsOpen());
}

// Binding port 0 picks a free port. After the close nobody listens on it, so the connect is
// refused and LastError holds the system's ECONNREFUSED.
TEST(TcpClientStream, RefusedConnectionReportsTheRefusal) {
    // A port that was just free: bind, note it, close, then connect to it.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    TcpClientStream stream;
    EXPECT_FALSE(stream.Open(LocalTcpAddress(ntohs(address.sin_port))));
    EXPECT_EQ(stream.LastError(), static_cast<std::uint32_t>(ECONNREFUSED));
}

// The listener never accepts: the connection waits in the backlog, which is enough for Open to
// succeed.
TEST(TcpClientStream, CarriesNoBreakAndNoModemLines) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    TcpClientStream stream;
    ASSERT_TRUE(stream.Open(LocalTcpAddress(ntohs(address.sin_port))));
    EXPECT_TRUE(stream.PeerIsLoopback());
    EXPECT_FALSE(stream.SupportsBreak());
    // SendBreak fails with ENOTSUP, while SetDtr and SetRts still return true on this stream.
    EXPECT_FALSE(stream.SendBreak(10));
    EXPECT_EQ(stream.LastError(), static_cast<std::uint32_t>(ENOTSUP));
    EXPECT_TRUE(stream.SetDtr(true));
    EXPECT_TRUE(stream.SetRts(false));
    ::close(listener);
}

}  // namespace
}  // namespace hydrel::platform
