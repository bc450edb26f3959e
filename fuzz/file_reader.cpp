// Fuzz target of the data file reader and the conversion: the first byte chooses a valid
// configuration head (a generated Hydrel head), a damaged one (its checksums broken) or none,
// and the file's type; the rest of the input follows as the file's data. The file is opened
// (with the repair offered and accepted), indexed, read record by record and converted with
// every output selected into a temporary folder, which is emptied after each input.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/ts_conf.h"
#include "files/conversion.h"
#include "files/ts_file.h"

namespace {

using namespace hydrel;
namespace fs = std::filesystem;

constexpr const char* kExtensions[] = {".hyq", ".prf", ".swv", ".tqx", ".mcq", ".flq", ".lgp"};

class Yes : public TsFilePrompt {
public:
    void Show(const std::string&) override {}
    bool Confirm(const std::string&) override { return true; }
};

std::vector<std::uint8_t> ConfigHead(bool damaged) {
    CTsConf conf;
    conf.SetUserDefaults(InstrumentType::Hydrel, 45352.5);
    conf.UpdateChecksum(CTsConf::Record::User);
    conf.SetHeadDefaults("HYQ 0001", 2000, 3);
    auto set = conf.ConfigSet();
    std::vector<std::uint8_t> head(set.begin(), set.end());
    if (damaged) {
        // A byte inside the head record and one inside the user record: both checksums fail.
        head[100] ^= 0xFF;
        head[400] ^= 0xFF;
    }
    return head;
}

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path p =
            fs::temp_directory_path() / ("hydrel-fuzz-reader-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    std::vector<std::uint8_t> bytes;
    if ((choice & 3) != 0) bytes = ConfigHead((choice & 3) == 2);
    bytes.insert(bytes.end(), data + 1, data + size);
    const std::string path =
        (Folder() / (std::string("input") + kExtensions[(choice >> 2) % std::size(kExtensions)]))
            .string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    Yes yes;
    CTsFile file(false, &yes);
    if (file.Open(path, (choice & 0x80) == 0, true)) {
        ConversionRequest request;
        request.outputBase = (Folder() / "out").string();
        request.selection = 0x1FFFF;
        request.burstFiles = (choice & 0x40) != 0;
        request.profileInterpolation = true;
        request.verifyChecksums = (choice & 0x80) == 0;
        ConversionCounters counters;
        std::string message;
        Convert(file, request, counters, message);
    }
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Folder(), ignored)) fs::remove(entry, ignored);
    return 0;
}
