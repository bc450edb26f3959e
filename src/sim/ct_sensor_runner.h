#pragma once
// Runs a simulated CT sensor on a line: over any transport (a pseudo-terminal for the
// command-line tool), or in-process on the device end of a loopback pair for the link's tests.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/loopback_stream.h"
#include "sim/ct_sensor.h"
#include "sim/loopback_transport.h"
#include "sim/sim_transport.h"

namespace hydrel::sim {

class CtSensorRunner {
public:
    CtSensorRunner(CtSensor& sensor, SimTransport& transport);
    ~CtSensorRunner();
    CtSensorRunner(const CtSensorRunner&) = delete;
    CtSensorRunner& operator=(const CtSensorRunner&) = delete;

    void Start();
    void Stop();

    // Calls `f` with the sensor while the loop keeps its hands off it.
    template <typename F>
    auto With(F&& f) {
        std::lock_guard lock(mutex_);
        return f(sensor_);
    }

private:
    void RunOnce();

    CtSensor& sensor_;
    SimTransport& transport_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::uint64_t breaksSeen_ = 0;
};

// A simulated CT sensor in a thread of the test process; the link takes the host end.
class InProcessCtSensor {
public:
    explicit InProcessCtSensor(CtSensorOptions options = {});
    ~InProcessCtSensor();
    InProcessCtSensor(const InProcessCtSensor&) = delete;
    InProcessCtSensor& operator=(const InProcessCtSensor&) = delete;

    // The program's end of the line, closed. Only the first call gets it.
    std::unique_ptr<platform::LoopbackEnd> TakeHostEnd() { return std::move(host_); }

    template <typename F>
    auto With(F&& f) {
        return runner_->With(std::forward<F>(f));
    }

private:
    CtSensor sensor_;
    std::unique_ptr<platform::LoopbackEnd> host_;
    std::unique_ptr<LoopbackTransport> transport_;
    std::unique_ptr<CtSensorRunner> runner_;
};

}  // namespace hydrel::sim
