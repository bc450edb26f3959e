#pragma once
// The simulated instrument behind a pseudo-terminal: the program opens the slave device as if
// it were a serial port. The instrument keeps the slave open itself, so the master never sees
// a hang-up between two connections of the program, and reads the slave's line settings
// through the master to learn the rate the program set. Breaks cannot cross a
// pseudo-terminal: the program has to use the soft break.

#include <string>

#include "sim/sim_transport.h"

namespace hydrel::sim {

class PtyTransport final : public SimTransport {
public:
    PtyTransport();
    ~PtyTransport() override;
    PtyTransport(const PtyTransport&) = delete;
    PtyTransport& operator=(const PtyTransport&) = delete;

    // False with the reason in Error() when no pseudo-terminal could be made.
    bool Ok() const { return master_ >= 0; }
    const std::string& Error() const { return error_; }
    // The device the program opens, such as /dev/pts/3.
    const std::string& DevicePath() const { return path_; }

    std::size_t Read(std::uint8_t* buffer, std::size_t maximum, int timeoutMs) override;
    bool Write(const std::uint8_t* data, std::size_t size) override;
    std::optional<std::uint32_t> ProgramBaud() const override;
    std::uint64_t BreaksReceived() const override { return 0; }
    void Wake() override;

private:
    int master_ = -1;
    int slave_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::string path_;
    std::string error_;
};

}  // namespace hydrel::sim
