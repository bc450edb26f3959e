#pragma once
// Recorder benches: the simulated instrument's recorder filled with files of known bytes, and a
// recorder object working on the link under test.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "link/link_errors.h"
#include "link/link_test_support.h"
#include "link/recorder.h"
#include "sim/instrument.h"

namespace hydrel::link::test {

// Bytes that differ at every offset of a file, so a shifted or repeated block shows.
inline Bytes Pattern(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

inline Bytes ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder removed at the end of the test.
struct TempFolder {
    TempFolder() {
        path = std::filesystem::temp_directory_path() /
               ("hydrel-recorder-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// A link on the simulated instrument, in command mode, with a recorder object.
struct RecorderBench : SimBench {
    explicit RecorderBench(sim::InstrumentOptions options = QuietInstrument(),
                           sim::FaultPlan faults = {})
        : SimBench(std::move(options), std::move(faults)) {}

    // Adds a recorder file of `data` with the instrument's configuration.
    void AddFile(const std::string& name, const Bytes& data, bool wrap = false) {
        const bool started = instrument.With([&](sim::Instrument& i) {
            sim::Recorder& r = i.RecorderMemory();
            if (!r.StartFile(name, sim::Recorder::kTypeHydrel, i.Config().ConfigSet(), wrap))
                return false;
            r.Append(data.data(), data.size());
            r.CloseFile();
            return true;
        });
        ASSERT_TRUE(started);
    }
    Bytes RecorderBytes(std::uint64_t from, std::size_t size) {
        Bytes out(size);
        instrument.With([&](sim::Instrument& i) {
            i.RecorderMemory().Read(from, size, out.data());
            return 0;
        });
        return out;
    }
    config::ConfigSetBytes InstrumentConfig() {
        return instrument.With([](sim::Instrument& i) { return i.Config().ConfigSet(); });
    }

    CRecorder recorder{link};
};

}  // namespace hydrel::link::test
