#pragma once
// A serial port of this computer (a UART or a USB serial adapter, or a pseudo-terminal) as a
// byte stream. Opened for exclusive use in raw binary mode; the name is the device path.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/fd_stream.h"

namespace hydrel::platform {

class CSerialPort final : public FdStream {
public:
    CSerialPort() = default;
    ~CSerialPort() override;

    // Where the device tree is read and written; tests point it at a folder of their own.
    void SetSysfsRoot(std::filesystem::path root) { sysfsRoot_ = std::move(root); }

protected:
    std::uint32_t OpenDevice(const std::string& name) override;
    bool CloseDevice() override;
    bool ApplyLineSettings(const LineSettings& settings) override;
    bool PendingOutput(std::size_t* count) override;
    bool DiscardInput() override;
    bool DiscardOutput() override;
    bool DeviceSupportsBreak() const override { return true; }
    bool SetBreakState(bool on) override;
    bool SetModemLine(ModemLine line, bool on) override;
    // The USB serial adapter (FTDI kind) behind the device, through its sysfs file.
    LatencyResult WriteLatency(const std::string& name, int latencyMs) override;
    int HangupError() const override;
    long ZeroRead() override;

private:
    std::filesystem::path sysfsRoot_ = "/sys";
};

}  // namespace hydrel::platform
