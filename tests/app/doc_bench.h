#pragma once
// A document on the in-process simulated instrument, with a scripted interface, views that
// record their updates, settings in memory and a fresh data folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/deploy_doc.h"
#include "app/scripted_document_ui.h"
#include "app/settings_store.h"
#include "link/link_test_support.h"
#include "sim/in_process_instrument.h"

namespace hydrel::app::test {

using link::test::QuietInstrument;
using link::test::ShortSleep;

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("hydrel_app_" + std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct DocBench {
    explicit DocBench(sim::InstrumentOptions options = QuietInstrument(),
                      CCmdLineInfo switches = {}, sim::FaultPlan faults = {})
        : instrument(std::move(options), std::move(faults)) {
        CDeployDoc::Services services{store, ui};
        services.views = &views;
        services.dataFolder = folder.Path();
        services.port = instrument.TakeHostEnd();
        doc = std::make_unique<CDeployDoc>(std::move(services), std::move(switches));
        doc->Link().SetSleeper(ShortSleep);
        doc->Link().SetHighRatesAvailable(false);
        doc->SetClock([] { return CSystemTime(2024, 5, 6, 7, 8, 30); });
    }
    std::vector<std::string> Commands() { return instrument.Log().Commands(); }
    bool Sent(std::string_view command) {
        const auto commands = Commands();
        return std::any_of(commands.begin(), commands.end(),
                           [command](const std::string& c) { return c.rfind(command, 0) == 0; });
    }
    // Whether the instrument has received `command`: a command the link sends without waiting
    // for its acknowledge reaches the instrument's log a moment later.
    bool Received(std::string_view command) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Sent(command) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Sent(command);
    }
    std::vector<std::string> Messages() const { return ui.MessageTexts(); }

    TempFolder folder;
    sim::InProcessInstrument instrument;
    MemorySettingsStore store;
    ScriptedDocumentUi ui;
    RecordingViews views;
    std::unique_ptr<CDeployDoc> doc;
};

}  // namespace hydrel::app::test
