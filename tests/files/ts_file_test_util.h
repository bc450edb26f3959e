#pragma once
// Byte builders and a scratch folder for the data file tests.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/system_time.h"
#include "files/ts_file_prompt.h"
#include "sim/data_file_writer.h"

namespace hydrel::test {

using Bytes = std::vector<std::uint8_t>;

// A velocity record (0x01) of three beams at `time`, with velocities of `v` counts.
inline Bytes VelocityRecord(const CSystemTime& time, std::int16_t v = 100, std::uint8_t id = 0x01) {
    Bytes r(42, 0);
    r[0] = 0xA5;
    r[1] = id;
    WriteU16(r.data() + 2, 21);
    const ClockBytes clock = EncodeClock(time);
    std::copy(clock.begin(), clock.end(), r.begin() + 4);
    WriteU16(r.data() + 14, 120);    // battery 12.0 V
    WriteU16(r.data() + 16, 15000);  // sound speed 1500.0 m/s
    WriteI16(r.data() + 28, 1000);   // 10.00 degrees
    for (int b = 0; b < 3; ++b) WriteI16(r.data() + 30 + 2 * b, static_cast<std::int16_t>(v + b));
    for (int b = 0; b < 3; ++b) r[36 + b] = static_cast<std::uint8_t>(50 + b);
    StoreChecksum(r.data(), r.size());
    return r;
}

inline CSystemTime At(int second, int minute = 0) {
    return CSystemTime(2024, 3, 1, 12, static_cast<std::uint16_t>(minute),
                       static_cast<std::uint16_t>(second));
}

inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// The configuration head of a generated Hydrel file.
inline Bytes ConfigHead() {
    sim::DataFileOptions options;
    options.records = 0;
    return sim::BuildDataFile(options);
}

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("hydrel-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Folder() const { return path_; }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string p = Path(name);
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names of the files in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// Records the texts a reader shows and answers its questions with `answer`.
class RecordingPrompt : public TsFilePrompt {
public:
    explicit RecordingPrompt(bool answer) : answer_(answer) {}
    void Show(const std::string& text) override { shown.push_back(text); }
    bool Confirm(const std::string& text) override {
        asked.push_back(text);
        return answer_;
    }
    std::vector<std::string> shown;
    std::vector<std::string> asked;

private:
    bool answer_;
};

}  // namespace hydrel::test
