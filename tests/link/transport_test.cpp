// The instrument's line over TCP: the one-connection server, the port setting that chooses a
// transport, and a whole connect over a TCP connection to the simulated instrument.

#include <gtest/gtest.h>

#include <cerrno>
#include <future>

#include "link/link_test_support.h"
#include "platform/serial_port.h"
#include "platform/tcp_client_stream.h"
#include "platform/tcp_server_stream.h"
#include "platform/transport_factory.h"
#include "sim/sim_runner.h"
#include "sim/tcp_transport.h"

namespace hydrel::link::test {
namespace {

using platform::TcpClientStream;
using platform::TcpServerStream;

// The IPv4 loopback address with a port, in the form the TCP client opens.
std::string Loopback(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

TEST(TcpServerStream, TakesOnePeerAndCarriesBytesBothWays) {
    TcpServerStream server;
    // Listening on "0" lets the system pick a free port, which ListeningPort reads back.
    ASSERT_TRUE(server.Listen("0"));
    const std::uint16_t port = server.ListeningPort();
    ASSERT_NE(port, 0);
    // Open waits for a peer, so it runs on another thread while the client connects.
    auto accepted = std::async(std::launch::async, [&server] { return server.Open("0"); });
    TcpClientStream client;
    ASSERT_TRUE(client.Open(Loopback(port)));
    ASSERT_TRUE(accepted.get());
    EXPECT_TRUE(server.PeerIsLoopback());
    // A TCP stream reports no break support, which is why the link test below relies on the soft
    // break.
    EXPECT_FALSE(server.SupportsBreak());

    std::size_t n = 0;
    ASSERT_TRUE(client.Write("II", 2, &n));
    char got[2] = {};
    ASSERT_TRUE(server.Read(got, 2, &n));
    EXPECT_EQ(std::string(got, n), "II");
    ASSERT_TRUE(server.Write("\x06\x06", 2, &n));
    ASSERT_TRUE(client.Read(got, 2, &n));
    EXPECT_EQ(std::string(got, n), "\x06\x06");

    // Nobody else gets in while the peer is connected.
    TcpClientStream intruder;
    EXPECT_FALSE(intruder.Open(Loopback(port)));
    // Once a peer is accepted the server stops listening: the port reads 0 and a second client is
    // refused.
    EXPECT_EQ(server.ListeningPort(), 0);
}

TEST(TcpServerStream, NoPeerIsATimeOut) {
    TcpServerStream server;
    // A 50 ms accept timeout with nobody connecting makes Open fail with ETIMEDOUT and leaves the
    // stream closed.
    server.SetAcceptTimeout(50);
    EXPECT_FALSE(server.Open("0"));
    EXPECT_EQ(server.LastError(), static_cast<std::uint32_t>(ETIMEDOUT));
    EXPECT_FALSE(server.IsOpen());
}

TEST(TcpServerStream, RefusesANameThatIsNoAddress) {
    TcpServerStream server;
    // Only numeric addresses are accepted, so a host name with a port, or a bare word, is an
    // invalid parameter.
    EXPECT_FALSE(server.Listen("localhost:23"));
    EXPECT_EQ(server.LastError(), platform::kErrorInvalidParameter);
    EXPECT_FALSE(server.Listen("twenty"));
    EXPECT_EQ(server.LastError(), platform::kErrorInvalidParameter);
}

struct SettingCase {
    std::string setting;
    bool valid;
    platform::TransportKind kind;
    std::string openName;
};

// Each case holds a port setting, whether it parses, and the expected kind and name to open.
class PortSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(PortSetting, ChoosesTheTransport) {
    const auto transport = platform::ParseTransport(GetParam().setting);
    ASSERT_EQ(transport.has_value(), GetParam().valid);
    if (!transport) return;
    EXPECT_EQ(transport->kind, GetParam().kind);
    EXPECT_EQ(transport->openName, GetParam().openName);
    // The factory builds a TCP client for the tcp kind and a serial port otherwise.
    const auto stream = platform::MakeTransport(*transport);
    if (transport->kind == platform::TransportKind::kTcpClient)
        EXPECT_NE(dynamic_cast<TcpClientStream*>(stream.get()), nullptr);
    else
        EXPECT_NE(dynamic_cast<platform::CSerialPort*>(stream.get()), nullptr);
}

// Plain paths are serial ports. A tcp: prefix needs a numeric IPv4 or bracketed IPv6 address and a
// port; a host name, a missing port or an empty setting is refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, PortSetting,
    ::testing::Values(
        SettingCase{"/dev/ttyUSB0", true, platform::TransportKind::kSerialPort, "/dev/ttyUSB0"},
        SettingCase{"tcp:127.0.0.1:4001", true, platform::TransportKind::kTcpClient,
                    "127.0.0.1:4001"},
        SettingCase{"tcp:[::1]:23", true, platform::TransportKind::kTcpClient, "[::1]:23"},
        SettingCase{"tcp:devserver.local:23", false, {}, ""},
        SettingCase{"tcp:10.0.0.1", false, {}, ""}, SettingCase{"", false, {}, ""}));

TEST(TcpLink, ConnectsToTheSimulatedInstrumentWithSoftBreaksOnly) {
    sim::SteadyClock clock;
    sim::Instrument instrument(clock, QuietInstrument());
    sim::CommandLog log;
    instrument.SetCommandLog(&log);
    // Port 0 lets the simulated transport choose a free port, which Port() reads back for the
    // setting below.
    sim::TcpTransport transport(0);
    ASSERT_TRUE(transport.Ok()) << transport.Error();
    sim::SimRunner runner(instrument, transport);
    runner.Start();

    const auto setting = platform::ParseTransport("tcp:" + Loopback(transport.Port()));
    ASSERT_TRUE(setting);
    ScriptedUserInterface ui;
    CTsComm link(platform::MakeTransport(*setting));
    link.SetPortName(setting->openName);
    link.SetUserInterface(&ui);
    // Shortened pauses keep the connect quick against the simulator.
    link.SetSleeper(ShortSleep);
    link.SetWakeupMethod(kWakeupHardBreak);  // cannot cross TCP: the soft break goes instead
    EXPECT_TRUE(link.Connect(false)) << link.ErrorText();
    EXPECT_EQ(link.Identification(), "HYQ 2417");
    link.Disconnect();
    runner.Stop();
    const auto commands = log.Commands();
    // The simulator's command log shows that a soft break was used to wake the instrument.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "SOFTBREAK"), commands.end());
}

}  // namespace
}  // namespace hydrel::link::test
