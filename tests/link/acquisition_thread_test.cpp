// The acquisition thread reading a live line: records in order, a pause that leaves the line to
// a command while the instrument goes on sending, a resume that loses nothing (also when a
// full driver queue arrives at once), a stop that ends the thread; and a start and stop against
// the simulated instrument.

#include <gtest/gtest.h>

#include <cmath>

#include "data/record_builder.h"
#include "link/link_test_support.h"
#include "link/online_stream.h"
#include "sim/instrument_config.h"

namespace hydrel::link::test {
namespace {

using namespace std::chrono_literals;

// A link whose acquisition loop feeds an online stream of the test.
class StreamingLink final : public CTsComm {
public:
    ~StreamingLink() override { StopAcquisition(); }  // before the stream goes
    COnlineStream stream{*this};

protected:
    void ProcessBlock(const std::uint8_t* data, std::size_t size,
                      std::chrono::system_clock::time_point received) override {
        stream.ProcessBlock(data, size, received);
    }
};

// Sensor records numbered through their heading field.
Bytes Sensor(int n) {
    return hydrel::test::RecordBuilder(0x02, 32).I16(6, static_cast<std::int16_t>(n)).Build();
}
Bytes Sensors(int from, int to) {
    Bytes all;
    for (int n = from; n < to; ++n) all = Cat(all, Sensor(n));
    return all;
}

struct LineBench {
    LineBench() {
        auto ends = platform::MakeLoopbackPair();
        device = std::move(ends.device);
        link.SetPort(std::move(ends.host));
        EXPECT_TRUE(link.Port()->Open("host"));
        EXPECT_TRUE(device->Open("device"));
        for (platform::ByteStream* end :
             {link.Port(), static_cast<platform::ByteStream*>(device.get())})
            end->Configure(115200, 8, platform::kParityNone, platform::kStopBitsOne,
                           platform::kFlowNone, 1000, 1000);
        link.Conf() = sim::BuildInstrumentConfig(sim::InstrumentOptions{}, 45000.0);
        link.SetMessageSink(&sink);
        link.stream.SetSensorListener([this](const CSensorData& s) {
            std::lock_guard lock(mutex);
            numbers.push_back(static_cast<int>(std::lround(s.Heading * 10)));
        });
    }
    void Send(const Bytes& bytes) {
        std::size_t written = 0;
        ASSERT_TRUE(device->Write(bytes.data(), bytes.size(), &written));
        ASSERT_EQ(written, bytes.size());
    }
    std::size_t Taken() {
        std::lock_guard lock(mutex);
        return numbers.size();
    }
    // Waits (boundedly) until `count` records were taken.
    bool WaitFor(std::size_t count) {
        for (int i = 0; i < 500 && Taken() < count; ++i) std::this_thread::sleep_for(10ms);
        return Taken() == count;
    }
    // The loop purges the line when it starts; what comes after that is read.
    void LetTheLoopStart() { std::this_thread::sleep_for(300ms); }
    std::vector<int> Numbers() {
        std::lock_guard lock(mutex);
        return numbers;
    }

    std::unique_ptr<platform::LoopbackEnd> device;
    QueuedMessageSink sink;
    StreamingLink link;
    std::mutex mutex;
    std::vector<int> numbers;
};

std::vector<int> Sequence(int count) {
    std::vector<int> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = i;
    return v;
}

TEST(AcquisitionThread, PauseLeavesTheLineAndResumeLosesNothing) {
    LineBench bench;
    bench.link.SetMode(kModeMeasurement);  // listening to a measuring instrument: nothing sent
    ASSERT_TRUE(bench.link.stream.StartMeasurement(kStartListen)) << bench.link.ErrorText();
    ASSERT_TRUE(bench.link.AcquisitionRunning());
    bench.LetTheLoopStart();
    bench.Send(Sensors(0, 10));
    ASSERT_TRUE(bench.WaitFor(10));
    {
        AcquisitionPause pause(bench.link);
        ASSERT_TRUE(pause.LineFree());
        // The instrument goes on sending: almost a full driver queue while the loop is paused.
        bench.Send(Sensors(10, 2010));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(bench.Taken(), 10u);  // a paused loop does not read
    }
    ASSERT_TRUE(bench.WaitFor(2010));
    bench.Send(Sensors(2010, 2020));
    ASSERT_TRUE(bench.WaitFor(2020));
    EXPECT_EQ(bench.Numbers(), Sequence(2020));
    for (const WindowMessage& m : bench.sink.TakeAll()) EXPECT_NE(m.id, kWmLinkError);
    bench.link.StopAcquisition();
    EXPECT_FALSE(bench.link.AcquisitionRunning());
}

TEST(AcquisitionThread, StopEndsAThreadWaitingOnASilentLine) {
    LineBench bench;
    bench.link.SetMode(kModeMeasurement);
    ASSERT_TRUE(bench.link.stream.StartMeasurement(kStartListen));
    bench.link.StopAcquisition();
    EXPECT_FALSE(bench.link.AcquisitionRunning());
    // A new run starts afresh.
    ASSERT_TRUE(bench.link.stream.StartMeasurement(kStartListen));
    bench.LetTheLoopStart();
    bench.Send(Sensors(0, 3));
    EXPECT_TRUE(bench.WaitFor(3));
}

// The simulated instrument streams its sensor records four times a second in sensors-only
// mode; the stop brings it back into command mode.
class SimStreamingBench {
public:
    SimStreamingBench() : instrument(QuietInstrument()) {
        link.SetPort(instrument.TakeHostEnd());
        link.SetPortName("sim");
        link.SetUserInterface(&ui);
        link.SetMessageSink(&sink);
        link.SetSleeper(ShortSleep);
        link.SetHighRatesAvailable(false);
        link.Port()->Configure(9600, 8, platform::kParityNone, platform::kStopBitsOne,
                               platform::kFlowNone, 1000, 1000);
    }
    sim::InProcessInstrument instrument;
    ScriptedUserInterface ui;
    QueuedMessageSink sink;
    StreamingLink link;
};

TEST(AcquisitionThread, SimulatedInstrumentStreamsAndStopsInCommandMode) {
    SimStreamingBench bench;
    ASSERT_TRUE(bench.link.Connect(false)) << bench.link.ErrorText();
    ASSERT_TRUE(bench.link.SetCommandMode()) << bench.link.ErrorText();
    ASSERT_TRUE(bench.link.stream.StartMeasurement(kStartSensorsOnly)) << bench.link.ErrorText();
    int records = 0;
    for (int i = 0; i < 50 && records < 3; ++i) {
        const auto m = bench.sink.Take(200ms);
        if (m && m->id == kWmDataRecord && m->wParam == 0x02) ++records;
    }
    EXPECT_EQ(records, 3);
    ASSERT_TRUE(bench.link.stream.StopMeasurement()) << bench.link.ErrorText();
    EXPECT_FALSE(bench.link.AcquisitionRunning());
    EXPECT_EQ(bench.instrument.With([](sim::Instrument& i) { return i.CurrentMode(); }),
              protocol::Mode::kCommand);
    EXPECT_TRUE(bench.link.stream.StopRequested());
}

TEST(AcquisitionThread, ListeningStartSendsNoCommand) {
    SimStreamingBench bench;
    ASSERT_TRUE(bench.link.Connect(false)) << bench.link.ErrorText();
    const std::size_t before = bench.instrument.Log().Commands().size();
    bench.link.SetMode(kModeCommand);
    ASSERT_TRUE(bench.link.stream.StartMeasurement(kStartListen));
    bench.link.StopAcquisition();
    EXPECT_EQ(bench.instrument.Log().Commands().size(), before);
}

}  // namespace
}  // namespace hydrel::link::test
