// Throughput of the whole online path of the Hydrel current meter: the acquisition parser
// cutting received blocks into records, the record objects, the disk recording (binary: the
// stream up to each record's end; ASCII: a text line per record) to files, and the document's
// ProcessRecord and CheckDiskRecording for every record the link announces.
//
// 1,250,000 Bd carry 125,000 bytes/s: 2976 velocity records of 42 bytes per second. The share
// of one core the online path needs is that rate divided by the "records" rate printed here.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/deploy_doc.h"
#include "app/settings_store.h"
#include "link/message_sink.h"
#include "sim/instrument_config.h"
#include "sim/instrument_options.h"
#include "velocity_stream.h"

namespace {

using namespace hydrel;

// Blocks as the port hands them over.
constexpr std::size_t kBlockBytes = 4096;

// A document's interface with nobody in front of it: nothing shown, every dialog cancelled.
class NobodyUi final : public app::DocumentUserInterface {
public:
    link::MessageAnswer MessageBox(std::string_view, link::MessageButtons) override {
        return link::MessageAnswer::kYes;
    }
    void ShowProgress(std::string_view) override {}
    bool ProgressShown() const override { return false; }
    void SetProgressText(std::string_view) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressStep(int) override {}
    void SetProgressPosition(int) override {}
    int ProgressPosition() const override { return 0; }
    void StepProgress() override {}
    void FillProgress() override {}
    bool CancelPressed() override { return false; }
    void WaitForOk() override {}
    void CloseProgress() override {}
    void SetWaitCursor(bool) override {}
    void SetStatusPane(int, std::string_view) override {}
    void SetStatusPane(int, std::string_view, app::PaneColours) override {}
    void PostCommand(int) override {}
    std::optional<std::string> ChooseFile(const app::FileDialogRequest&) override { return {}; }
    bool EditDeployment(app::DeploymentDialog&) override { return false; }
    bool Confirm(app::ConfirmDialog&) override { return false; }
    bool EditClock(app::SetClockDialog&) override { return false; }
    bool EditRetrieval(app::RetrievalDialog&) override { return false; }
    bool EditDiskRecording(app::DiskRecordingDialog&) override { return false; }
    bool EditStartWithRecorder(app::StartWithRecorderDialog&) override { return false; }
    bool EditSerialPort(app::SerialPortDialog&) override { return false; }
    bool EditSerialCtSensor(app::SerialCtSensorDialog&) override { return false; }
};

// The main window's queue: the record announcements the document then processes.
class AnnouncedRecords final : public link::MessageSink {
public:
    void Post(link::WindowMessage message) override {
        if (message.id == link::kWmDataRecord)
            ids.push_back(static_cast<std::uint8_t>(message.wParam));
    }
    void Send(link::WindowMessage) override {}
    std::vector<std::uint8_t> ids;
};

void OnlinePathWithDiskRecording(benchmark::State& state) {
    const bool binary = (state.range(0) & 1) != 0;
    const bool ascii = (state.range(0) & 2) != 0;
    const std::vector<std::uint8_t> stream = bench::VelocityStream();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("hydrel_bench_online_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    app::MemorySettingsStore store;
    NobodyUi ui;
    app::CDeployDoc::Services services(store, ui);
    services.dataFolder = folder;
    auto doc = std::make_unique<app::CDeployDoc>(std::move(services));
    link::CTsComm& link = doc->Link();
    AnnouncedRecords announced;
    link.SetMessageSink(&announced);
    link.Conf() = sim::BuildInstrumentConfig(sim::InstrumentOptions{}, 45000.0);
    link.Online().PrepareRecordObjects();
    app::DocumentSettings& settings = doc->Settings();
    settings.diskFile = (folder / "live").string();
    settings.binaryFormat = binary ? 1 : 0;
    settings.asciiFormat = ascii ? 1 : 0;
    const bool recording = binary || ascii;
    if (recording && !doc->StartDiskRecording()) {
        state.SkipWithError("the recording files cannot be created");
        return;
    }
    const auto received = std::chrono::system_clock::now();
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += kBlockBytes) {
            const std::size_t size = std::min(kBlockBytes, stream.size() - at);
            link.Online().ProcessBlock(stream.data() + at, size, received);
            for (const std::uint8_t id : announced.ids) doc->ProcessRecord(id);
            announced.ids.clear();
        }
    }
    if (recording) doc->StopDiskRecording();
    doc.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const auto records = static_cast<double>(state.iterations()) * bench::kRecords;
    state.counters["records"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
}
// 0: no recording, 1: binary, 2: ASCII, 3: both.
BENCHMARK(OnlinePathWithDiskRecording)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
