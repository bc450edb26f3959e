#include "platform/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/custom_baud.h"
#include "platform/latency_timer.h"
#include "platform/termios_settings.h"

namespace hydrel::platform {
namespace {

// Closes `fd` keeping the errno of the failure that made us give up on it.
std::uint32_t Abandon(int fd, int error) {
    ::close(fd);
    return static_cast<std::uint32_t>(error);
}

}  // namespace

CSerialPort::~CSerialPort() { Close(); }

std::uint32_t CSerialPort::OpenDevice(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return static_cast<std::uint32_t>(errno);
    // Only terminals: a settings file naming some other file must not get bytes written to it.
    if (::isatty(fd) == 0) return Abandon(fd, ENOTTY);
    // Nobody else may use the port while we talk to the instrument: TIOCEXCL refuses further
    // opens of the device, the lock refuses other programs that take it (and, unlike
    // TIOCEXCL, binds privileged ones too).
    if (::ioctl(fd, TIOCEXCL) != 0) return Abandon(fd, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return Abandon(fd, errno == EWOULDBLOCK ? EBUSY : errno);
    }
    Adopt(fd);
    return 0;
}

bool CSerialPort::CloseDevice() {
    // The device is free again for whoever opens it next.
    ::ioctl(Descriptor(), TIOCNXCL);
    return FdStream::CloseDevice();
}

bool CSerialPort::ApplyLineSettings(const LineSettings& settings) {
    termios tio{};
    if (::tcgetattr(Descriptor(), &tio) != 0) return false;
    if (!MakeRawTermios(&tio, settings)) return false;
    if (::tcsetattr(Descriptor(), TCSANOW, &tio) != 0) return false;
    if (!StandardSpeed(settings.baudRate)) {
        return SetCustomBaudRate(Descriptor(), settings.baudRate);
    }
    return true;
}

bool CSerialPort::PendingOutput(std::size_t* count) {
    int pending = 0;
    if (::ioctl(Descriptor(), TIOCOUTQ, &pending) != 0) return false;
    *count = pending > 0 ? static_cast<std::size_t>(pending) : 0;
    return true;
}

bool CSerialPort::DiscardInput() { return ::tcflush(Descriptor(), TCIFLUSH) == 0; }

bool CSerialPort::DiscardOutput() { return ::tcflush(Descriptor(), TCOFLUSH) == 0; }

bool CSerialPort::SetBreakState(bool on) {
    // Not tcsendbreak(): its duration is fixed by the driver, and the callers need their own.
    return ::ioctl(Descriptor(), on ? TIOCSBRK : TIOCCBRK) == 0;
}

bool CSerialPort::SetModemLine(ModemLine line, bool on) {
    const int bits = line == ModemLine::kDtr ? TIOCM_DTR : TIOCM_RTS;
    return ::ioctl(Descriptor(), on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

int CSerialPort::HangupError() const { return EIO; }

long CSerialPort::ZeroRead() {
    // Reads return at once (no minimum count), so 0 bytes is "nothing there" unless the line
    // has hung up (an unplugged adapter), which poll() reports.
    return HungUp() ? -1 : 0;
}

LatencyResult CSerialPort::WriteLatency(const std::string& name, int latencyMs) {
    return WriteLatencyTimer(name, latencyMs, sysfsRoot_);
}

}  // namespace hydrel::platform
