#pragma once
// The time base of the simulated instrument. Every timer of the instrument (wake-up latency,
// measurement interval, delayed answers, its real-time clock) reads this clock, so a test can
// drive the instrument through hours of measurement without sleeping.

#include <chrono>
#include <cstdint>

namespace hydrel::sim {

class SimClock {
public:
    virtual ~SimClock() = default;
    // Milliseconds on a monotonic scale; only differences matter.
    virtual std::int64_t NowMs() const = 0;
};

// Real time, for the instrument behind a pseudo-terminal or a TCP port.
class SteadyClock final : public SimClock {
public:
    std::int64_t NowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Time that moves only when told to, for deterministic tests.
class ManualClock final : public SimClock {
public:
    std::int64_t NowMs() const override { return now_; }
    void Advance(std::int64_t ms) { now_ += ms; }
    void Set(std::int64_t ms) { now_ = ms; }

private:
    std::int64_t now_ = 0;
};

}  // namespace hydrel::sim
