#pragma once
// Benches for the link tests: a link on the in-process simulated instrument, and a scripted
// peer on a bare loopback pair for byte-exact protocol cases the instrument would never send.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/scripted_user_interface.h"
#include "link/short_sleep.h"
#include "link/ts_comm.h"
#include "platform/loopback_stream.h"
#include "sim/in_process_instrument.h"

namespace hydrel::link::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes B(std::string_view text) { return {text.begin(), text.end()}; }
inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes Ack() { return {0x06, 0x06}; }
inline Bytes Nak() { return {0x15, 0x15}; }

// Instrument options for repeatable runs: a fixed clock start and no idle sleep.
inline sim::InstrumentOptions QuietInstrument() {
    sim::InstrumentOptions o;
    o.clockStart = CSystemTime(2024, 5, 6, 7, 8, 9);
    o.sleepAfterMs = 0;
    return o;
}

// A link talking to the in-process simulated instrument at `linkBaud`.
struct SimBench {
    // The link's port starts closed at 9600 Bd, as Connect finds it.
    explicit SimBench(sim::InstrumentOptions options = QuietInstrument(),
                      sim::FaultPlan faults = {})
        : instrument(std::move(options), std::move(faults)) {
        link.SetPort(instrument.TakeHostEnd());
        link.SetPortName("sim");
        link.SetUserInterface(&ui);
        link.SetMessageSink(&sink);
        link.SetSleeper(ShortSleep);
        link.SetHighRatesAvailable(false);
    }
    // Short waits for the cases where the instrument does not answer.
    void Impatient() {
        if (!link.PortOpen()) link.Port()->Open("sim");
        link.SetCommTimeout(300);
        link.Port()->SetReadTimeouts(0, link.Port()->GetReadTimeouts().multiplier, 100);
    }
    std::vector<std::string> Commands() { return instrument.Log().Commands(); }
    bool Sent(std::string_view command) {
        const auto commands = Commands();
        return std::any_of(commands.begin(), commands.end(),
                           [command](const std::string& c) { return c.rfind(command, 0) == 0; });
    }
    // Connected and in command mode, as every command sequence starts.
    void ConnectInCommandMode() {
        ASSERT_TRUE(link.Connect(false)) << link.ErrorText();
        ASSERT_TRUE(link.SetCommandMode()) << link.ErrorText();
    }

    sim::InProcessInstrument instrument;
    ScriptedUserInterface ui;
    QueuedMessageSink sink;
    CTsComm link;
};

// The instrument's end of a bare loopback pair, answering from a script: each rule waits for
// the bytes the program has sent to end with `after` and then sends `answer`. Everything the
// program sent is kept, in the chunks in which it arrived.
class ScriptedPeer {
public:
    struct Rule {
        Bytes after;
        Bytes answer;
        int times = 1;  // how often the rule fires
    };

    ScriptedPeer() {
        platform::LoopbackEnds ends = platform::MakeLoopbackPair();
        host_ = std::move(ends.host);
        device_ = std::move(ends.device);
        device_->Open("device");
        device_->Configure(9600, 8, platform::kParityNone, platform::kStopBitsOne,
                           platform::kFlowNone, 1000, 1000);
        device_->SetReadTimeouts(0, 0, 20);
    }
    ~ScriptedPeer() { Stop(); }

    std::unique_ptr<platform::LoopbackEnd> TakeHostEnd() { return std::move(host_); }
    void On(Bytes after, Bytes answer, int times = 1) {
        std::lock_guard lock(mutex_);
        rules_.push_back({std::move(after), std::move(answer), times});
    }
    // Answers `answer` whenever a hardware break arrives.
    void OnBreak(Bytes answer) {
        std::lock_guard lock(mutex_);
        breakAnswer_ = std::move(answer);
    }
    void Start() {
        running_ = true;
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    // Waits (a few seconds at most) until the program has sent `count` bytes.
    void WaitForBytes(std::size_t count) const {
        for (int i = 0; i < 300 && Received().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Bytes Received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<Bytes> Chunks() const {
        std::lock_guard lock(mutex_);
        return chunks_;
    }
    // How often `text` occurs in what the program sent.
    int Count(std::string_view text) const {
        const Bytes all = Received();
        int n = 0;
        for (auto it = all.begin();
             (it = std::search(it, all.end(), text.begin(), text.end())) != all.end(); ++it)
            ++n;
        return n;
    }

private:
    void Run() {
        std::uint64_t breaks = device_->BreaksReceived();
        while (running_) {
            std::uint8_t buffer[512];
            std::size_t got = 0;
            device_->Read(buffer, sizeof buffer, &got);
            Bytes answer;
            {
                std::lock_guard lock(mutex_);
                if (got) {
                    received_.insert(received_.end(), buffer, buffer + got);
                    chunks_.emplace_back(buffer, buffer + got);
                    pending_.insert(pending_.end(), buffer, buffer + got);
                }
                for (Rule& rule : rules_) {
                    if (rule.times == 0 || pending_.size() < rule.after.size()) continue;
                    if (!std::equal(rule.after.rbegin(), rule.after.rend(), pending_.rbegin()))
                        continue;
                    --rule.times;
                    answer = rule.answer;
                    pending_.clear();
                    break;
                }
                if (device_->BreaksReceived() != breaks) {
                    breaks = device_->BreaksReceived();
                    answer = Cat(answer, breakAnswer_);
                }
            }
            std::size_t written = 0;
            if (!answer.empty()) device_->Write(answer.data(), answer.size(), &written);
        }
    }

    std::unique_ptr<platform::LoopbackEnd> host_;
    std::unique_ptr<platform::LoopbackEnd> device_;
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    Bytes breakAnswer_;
    Bytes received_;
    Bytes pending_;
    std::vector<Bytes> chunks_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// A link talking to a scripted peer at 9600 Bd with a short command time-out.
struct PeerBench {
    PeerBench() {
        link.SetPort(peer.TakeHostEnd());
        link.SetUserInterface(&ui);
        link.SetSleeper(ShortSleep);
        link.SetHighRatesAvailable(false);
        link.Port()->Open("host");
        link.Port()->Configure(9600, 8, platform::kParityNone, platform::kStopBitsOne,
                               platform::kFlowNone, 100, 100);
        link.SetCommTimeout(200);
        link.SetMode(kModeCommand);
    }
    ~PeerBench() { peer.Stop(); }

    ScriptedPeer peer;
    ScriptedUserInterface ui;
    CTsComm link;
};

}  // namespace hydrel::link::test
