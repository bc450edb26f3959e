/*
 * Drives a CtSensor from a background thread. Each pass reads up to 1024 bytes with a short wait,
 * replays any new line breaks, feeds the bytes to the sensor and writes back what it produced. The
 * mutex keeps these passes and With calls from overlapping.
 */
#include "sim/ct_sensor_runner.h"

#include <vector>

namespace hydrel::sim {
namespace {

// Longest wait for bytes before the loop looks at the line's breaks again.
constexpr int kIdleWaitMs = 10;
constexpr std::size_t kReadChunk = 1024;

}  // namespace

// breaksSeen_ starts at the transport's current count, so breaks from before the runner existed
// are not replayed to the sensor.
CtSensorRunner::CtSensorRunner(CtSensor& sensor, SimTransport& transport)
    : sensor_(sensor), transport_(transport), breaksSeen_(transport.BreaksReceived()) {}

CtSensorRunner::~CtSensorRunner() { Stop(); }

void CtSensorRunner::Start() {
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] {
        while (running_) RunOnce();
    });
}

void CtSensorRunner::Stop() {
    if (!running_.exchange(false)) return;
    transport_.Wake();
    if (thread_.joinable()) thread_.join();
}

void CtSensorRunner::RunOnce() {
    std::uint8_t buffer[kReadChunk];
    const std::size_t n = transport_.Read(buffer, sizeof buffer, kIdleWaitMs);
    std::vector<std::uint8_t> out;
    {
        std::lock_guard lock(mutex_);
        // A break is seen before the bytes that follow it.
        for (const std::uint64_t breaks = transport_.BreaksReceived(); breaksSeen_ < breaks;
             ++breaksSeen_)
            sensor_.LineBreak();
        if (n > 0) sensor_.Receive(buffer, n);
        out = sensor_.TakeOutput();
    }
    // The write happens after the lock is released, so With callers can reach the sensor while the
    // transport sends.
    if (!out.empty()) transport_.Write(out.data(), out.size());
}

InProcessCtSensor::InProcessCtSensor(CtSensorOptions options) : sensor_(options) {
    platform::LoopbackEnds ends = platform::MakeLoopbackPair();
    host_ = std::move(ends.host);
    transport_ = std::make_unique<LoopbackTransport>(std::move(ends.device));
    runner_ = std::make_unique<CtSensorRunner>(sensor_, *transport_);
    runner_->Start();
}

// The runner thread is stopped first, so it no longer touches sensor_ or the transport while the
// members are destroyed.
InProcessCtSensor::~InProcessCtSensor() { runner_->Stop(); }

}  // namespace hydrel::sim
