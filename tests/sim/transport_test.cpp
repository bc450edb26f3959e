// The simulated instrument on its three lines: the in-process pair, a pseudo-terminal and a
// TCP port, driven by the runner thread and reached through the program's own byte streams.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/serial_port.h"
#include "sim/in_process_instrument.h"
#include "sim/pty_transport.h"
#include "sim/sim_runner.h"
#include "sim/tcp_transport.h"
#include "sim_test_support.h"

namespace hydrel::sim::test {
namespace {

// One wait, in milliseconds, serves as the port time-outs, the read time-out and the TCP poll
// limit.
constexpr std::uint32_t kAnswerWaitMs = 2000;

// Configures a byte stream as the link does, with a read time-out long enough for an answer.
void Configure(platform::ByteStream& port, std::uint32_t baud) {
    // The port is set to 8 data bits, no parity, one stop bit and no flow control. ASSERT_TRUE
    // here ends only this helper, not the calling test.
    ASSERT_TRUE(port.Configure(baud, 8, platform::kParityNone, platform::kStopBitsOne,
                               platform::kFlowNone, kAnswerWaitMs, kAnswerWaitMs));
    ASSERT_TRUE(port.SetReadTimeouts(0, 0, kAnswerWaitMs));
}

// The command is written, then up to `answer` bytes are read. The buffer is then cut to what
// actually arrived, so a late or short answer shows up as a shorter result. The written count is
// not checked.
Bytes Exchange(platform::ByteStream& port, std::string_view command, std::size_t answer) {
    std::size_t n = 0;
    port.Write(command.data(), command.size(), &n);
    Bytes reply(answer);
    port.Read(reply.data(), reply.size(), &n);
    reply.resize(n);
    return reply;
}

// Reads until the acknowledge pair or the time-out.
Bytes ReadBanner(platform::ByteStream& port) {
    Bytes got;
    std::uint8_t byte = 0;
    std::size_t n = 0;
    // Reading one byte at a time stops right after the 06 06 pair and leaves any later bytes
    // unread. A failed or empty read ends the loop as well.
    while (port.Read(&byte, 1, &n) && n == 1) {
        got.push_back(byte);
        if (EndsWithAck(got)) break;
    }
    return got;
}

TEST(InProcessInstrument, AnswersOverTheLoopbackPair) {
    InProcessInstrument sim(FixedOptions());
    auto port = sim.TakeHostEnd();
    ASSERT_TRUE(port->Open("sim"));
    Configure(*port, 9600);
    // II answers a two-byte word, here 2, then the acknowledge pair: 4 bytes. ID answers eight
    // characters plus the pair: 10 bytes.
    EXPECT_EQ(Exchange(*port, "II", 4), Cat(Word(2), Ack()));
    EXPECT_EQ(Exchange(*port, "ID", 10), Cat(B("HYQ 2417"), Ack()));
    ASSERT_TRUE(port->SendBreak(50));
    const Bytes banner = ReadBanner(*port);
    EXPECT_TRUE(Contains(banner, "DW-A"));
    // The break appears in the command log as "BREAK", after the two commands.
    EXPECT_EQ(sim.Log().Commands(), (std::vector<std::string>{"II", "ID", "BREAK"}));
}

TEST(InProcessInstrument, WrongRateGivesGarbageUntilTheRatesAgree) {
    InProcessInstrument sim(FixedOptions());
    auto port = sim.TakeHostEnd();
    ASSERT_TRUE(port->Open("sim"));
    Configure(*port, 38400);
    // The refusal of what the instrument heard, smeared on the way back.
    const Bytes garbage = Exchange(*port, "II", 2);
    EXPECT_EQ(garbage.size(), 2u);
    EXPECT_TRUE(std::none_of(garbage.begin(), garbage.end(),
                             [](std::uint8_t b) { return b == 0x06 || b == 0x15; }));
    // PurgeRx drops anything left over, so the next read sees only the answer given at the agreed
    // rate.
    port->PurgeRx();
    Configure(*port, 9600);
    EXPECT_EQ(Exchange(*port, "II", 4), Cat(Word(2), Ack()));

    // The instrument switches after its acknowledge; the program follows.
    EXPECT_EQ(Exchange(*port, "BR77", 2), Ack());
    // BR77 is acknowledged at the old rate. The rate the instrument now uses is read from the
    // Instrument itself through With.
    EXPECT_EQ(sim.With([](Instrument& i) { return i.BaudRate(); }), 38400u);
    Configure(*port, 38400);
    EXPECT_EQ(Exchange(*port, "II", 4), Cat(Word(2), Ack()));
}

TEST(InProcessInstrument, PacedOutputArrivesWhole) {
    RunnerOptions paced;
    paced.pace = true;
    InProcessInstrument sim(FixedOptions(), {}, paced);
    auto port = sim.TakeHostEnd();
    ASSERT_TRUE(port->Open("sim"));
    Configure(*port, 9600);
    EXPECT_EQ(Exchange(*port, "BR99", 2), Ack());
    Configure(*port, 115200);
    // After BR99 the host runs at 115200. With pacing on, the whole 786-byte GA answer must arrive
    // within one read time-out and end with the acknowledge pair.
    const Bytes all = Exchange(*port, "GA", 786);
    EXPECT_EQ(all.size(), 786u);
    EXPECT_TRUE(EndsWithAck(all));
}

TEST(PtyTransport, ProgramTalksThroughThePseudoTerminal) {
    PtyTransport pty;
    ASSERT_TRUE(pty.Ok()) << pty.Error();
    ManualClock clock;
    Instrument instrument(clock, FixedOptions());
    // The runner thread moves bytes between the pseudo-terminal and the instrument until Stop is
    // called.
    SimRunner runner(instrument, pty);
    runner.Start();

    platform::CSerialPort port;
    ASSERT_TRUE(port.Open(pty.DevicePath())) << port.LastError();
    Configure(port, 9600);
    // ProgramBaud reports the rate the program side set on the device, 9600 here.
    EXPECT_EQ(pty.ProgramBaud(), 9600u);
    EXPECT_EQ(Exchange(port, "II", 4), Cat(Word(2), Ack()));
    // The soft break crosses the pseudo-terminal.
    std::size_t n = 0;
    // This twelve-byte text is sent as ordinary data and must still produce the banner.
    port.Write("@@@@@@K7!ZQB", 12, &n);
    EXPECT_TRUE(Contains(ReadBanner(port), "DW-A"));

    // At another rate the instrument does not understand, and is not understood.
    Configure(port, 19200);
    EXPECT_EQ(pty.ProgramBaud(), 19200u);
    const Bytes garbage = Exchange(port, "II", 2);
    EXPECT_EQ(garbage.size(), 2u);
    // At 19200 two bytes still arrive, but none of them is an acknowledge byte.
    EXPECT_EQ(std::count(garbage.begin(), garbage.end(), 0x06), 0);
    runner.Stop();
}

TEST(TcpTransport, ProgramTalksThroughTheTcpPort) {
    // The test connects to the port that Port() reports, not to the value passed in.
    TcpTransport tcp(0);
    ASSERT_TRUE(tcp.Ok()) << tcp.Error();
    ManualClock clock;
    Instrument instrument(clock, FixedOptions());
    SimRunner runner(instrument, tcp);
    runner.Start();

    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(tcp.Port());
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(send(s, "ID", 2, 0), 2);
    Bytes reply;
    // TCP may split the answer, so reads repeat until all 10 bytes are in. The loop stops early
    // when poll times out or recv reports a closed or failed connection.
    while (reply.size() < 10) {
        pollfd fd{s, POLLIN, 0};
        if (poll(&fd, 1, kAnswerWaitMs) <= 0) break;
        std::uint8_t buffer[16];
        const ssize_t n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.insert(reply.end(), buffer, buffer + n);
    }
    EXPECT_EQ(reply, Cat(B("HYQ 2417"), Ack()));
    close(s);
    runner.Stop();
}

}  // namespace
}  // namespace hydrel::sim::test
