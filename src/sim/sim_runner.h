#pragma once
// Drives a simulated instrument over a transport: feeds it what the program sends and the
// breaks it makes, runs its timers, and puts its answers on the line, optionally paced at the
// real line rate. Where the transport shows the program's line speed and it differs from the
// instrument's, both directions turn into garbage, as on a real line, so the program's baud
// search has something to find.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sim/instrument.h"
#include "sim/sim_transport.h"

namespace hydrel::sim {

struct RunnerOptions {
    // Send and receive at the line rate: ten bits per byte (start bit, eight data bits, stop
    // bit).
    bool pace = false;
    // Garble the bytes when the program's line speed differs from the instrument's.
    bool garbleOnBaudMismatch = true;
};

class SimRunner {
public:
    SimRunner(Instrument& instrument, SimTransport& transport, RunnerOptions options = {});
    ~SimRunner();
    SimRunner(const SimRunner&) = delete;
    SimRunner& operator=(const SimRunner&) = delete;

    // Runs the loop in a thread of its own until Stop.
    void Start();
    void Stop();
    // One pass of the loop, waiting at most `waitMs` for bytes (for a caller's own loop).
    void RunOnce(int waitMs);

    // Calls `f` with the instrument while the loop keeps its hands off it.
    template <typename F>
    auto With(F&& f) {
        std::lock_guard lock(mutex_);
        return f(instrument_);
    }

    // Bit patterns a byte turns into when sender and receiver disagree on the rate.
    static std::uint8_t Garble(std::uint8_t byte);

private:
    // One direction of a paced line: when it is free to carry the next byte, in nanoseconds
    // of a steady clock (a byte at 115200 Bd lasts 86805.6 ns).
    class LinePace {
    public:
        // Bytes the line may take now, at most `maximum`; 0 while it is a slice ahead.
        std::size_t Budget(std::uint32_t rate, std::size_t maximum);
        // `bytes` went onto the line; `more` when bytes are still waiting for it.
        void Carried(std::size_t bytes, std::uint32_t rate, bool more);

    private:
        std::int64_t freeAtNs_ = 0;
        bool more_ = false;
    };

    bool RatesDiffer() const;

    Instrument& instrument_;
    SimTransport& transport_;
    RunnerOptions options_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::uint64_t breaksSeen_ = 0;
    // Pacing of the two directions: the instrument's answers, and the program's bytes, which
    // the line delivers no faster than its rate (a program that writes faster waits for its
    // output queue to drain).
    LinePace output_;
    LinePace input_;
};

}  // namespace hydrel::sim
