/*
 * Builds the three lines the stream contract tests run on: a loopback pair, a pseudo-terminal
 * whose master the harness holds, and a TCP connection to a listening socket of its own. Each
 * harness opens the stream under test in its constructor and notes any failure in setupError_ in
 * place of throwing. PeerWrite, PeerRead and PeerHangUp act on the far end, through plain file
 * descriptors for the pseudo-terminal and TCP harnesses. WaitForQueued lets a test wait until sent
 * bytes have reached the stream before timing a call.
 */
#include "stream_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/loopback_stream.h"
#include "platform/serial_port.h"
#include "platform/tcp_address.h"
#include "platform/tcp_client_stream.h"

namespace hydrel::platform::testing {
namespace {

// Loops because write may take only part of the bytes; a failed or zero-byte write records a test
// failure and stops.
void WriteFd(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            ADD_FAILURE() << "peer write failed";
            return;
        }
        done += static_cast<std::size_t>(put);
    }
}

// The deadline is fixed once, and each poll waits only the time left. The read stops on time-out,
// a poll error, end of file or a read error, and asks for no more than is still missing, so it
// never returns more than count bytes.
std::string ReadFd(int fd, std::size_t count, int timeoutMs) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, count - out.size()));
        if (got <= 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
}

// The host end is the stream under test, and the device end plays the far end.
class LoopbackHarness final : public StreamHarness {
public:
    LoopbackHarness() : ends_(MakeLoopbackPair()) {
        if (!ends_.device->Open("instrument") || !ends_.host->Open("loopback")) {
            setupError_ = "loopback open failed";
        }
    }
    ByteStream& Stream() override { return *ends_.host; }
    void PeerWrite(const std::string& bytes) override {
        std::size_t written = 0;
        ends_.device->Write(bytes.data(), bytes.size(), &written);
    }
    // Zero interval and multiplier with a constant of timeoutMs make the device's read wait up to
    // timeoutMs in all; the string is then cut to the bytes that came.
    std::string PeerRead(std::size_t count, int timeoutMs) override {
        ends_.device->SetReadTimeouts(0, 0, static_cast<std::uint32_t>(timeoutMs));
        std::string out(count, '\0');
        std::size_t got = 0;
        ends_.device->Read(out.data(), count, &got);
        out.resize(got);
        return out;
    }
    // Closing the device end makes the host's reads go silent, not fail.
    void PeerHangUp() override { ends_.device->Close(); }
    bool HangUpIsAnError() const override { return false; }

private:
    LoopbackEnds ends_;
};

// The test holds the master side, and the stream under test is a CSerialPort opened on the slave's
// name.
class PtyHarness final : public StreamHarness {
public:
    PtyHarness() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            setupError_ = "no pseudo-terminal";
        } else if (!port_.Open(::ptsname(master_))) {
            setupError_ = "pty open failed: " + std::to_string(port_.LastError());
        }
    }
    // The port is closed before the master, unless PeerHangUp already closed the master.
    ~PtyHarness() override {
        port_.Close();
        if (master_ >= 0) ::close(master_);
    }
    ByteStream& Stream() override { return port_; }
    void PeerWrite(const std::string& bytes) override { WriteFd(master_, bytes); }
    std::string PeerRead(std::size_t count, int timeoutMs) override {
        return ReadFd(master_, count, timeoutMs);
    }
    // Setting -1 keeps the destructor from closing the descriptor a second time.
    void PeerHangUp() override {
        ::close(master_);
        master_ = -1;
    }
    bool HangUpIsAnError() const override { return true; }

private:
    int master_ = -1;
    CSerialPort port_;
};

// The zeroed address binds port 0, so the system picks a free port, which getsockname then reads
// back. Open connects before accept runs; the backlog of 1 holds the pending connection until
// accept takes it.
class TcpHarness final : public StreamHarness {
public:
    TcpHarness() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            setupError_ = "no listening socket";
        } else if (!stream_.Open(LocalTcpAddress(ntohs(address.sin_port)))) {
            setupError_ = "tcp open failed: " + std::to_string(stream_.LastError());
        } else if ((peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) < 0) {
            setupError_ = "accept failed";
        }
    }
    ~TcpHarness() override {
        stream_.Close();
        if (peer_ >= 0) ::close(peer_);
        if (listener_ >= 0) ::close(listener_);
    }
    ByteStream& Stream() override { return stream_; }
    void PeerWrite(const std::string& bytes) override { WriteFd(peer_, bytes); }
    std::string PeerRead(std::size_t count, int timeoutMs) override {
        return ReadFd(peer_, count, timeoutMs);
    }
    // Closing the accepted socket ends the connection, and -1 keeps the destructor from closing it
    // again.
    void PeerHangUp() override {
        ::close(peer_);
        peer_ = -1;
    }
    bool HangUpIsAnError() const override { return true; }

private:
    int listener_ = -1;
    int peer_ = -1;
    TcpClientStream stream_;
};

}  // namespace

// Each Transport value gets its own harness; the stream is already open once this returns, unless
// SetupError says otherwise.
std::unique_ptr<StreamHarness> MakeHarness(Transport transport) {
    switch (transport) {
        case Transport::kLoopback:
            return std::make_unique<LoopbackHarness>();
        case Transport::kPseudoTerminal:
            return std::make_unique<PtyHarness>();
        case Transport::kTcp:
            return std::make_unique<TcpHarness>();
    }
    return nullptr;
}

const char* TransportName(Transport transport) {
    switch (transport) {
        case Transport::kLoopback:
            return "Loopback";
        case Transport::kPseudoTerminal:
            return "PseudoTerminal";
        case Transport::kTcp:
            return "Tcp";
    }
    return "Unknown";
}

// Checks every millisecond for up to a second. A failing BytesQueued also ends the loop, and the
// result then rests on the last count it gave.
bool WaitForQueued(ByteStream& stream, std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::size_t queued = 0;
    while (stream.BytesQueued(&queued) && queued < count) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return queued >= count;
}

}  // namespace hydrel::platform::testing
