// Fuzz target of the data file reader and the conversion: the first byte chooses a valid
// configuration head (a generated Hydrel head), a damaged one (its checksums broken) or none,
// and the file's type; the second byte the output capacity (full disk after that many bytes).
// The rest of the input follows as the file's data. The data is read from memory (with the
// repair offered and accepted), indexed, read record by record and converted with every
// output selected into memory outputs: the code of a conversion into files, without the disk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/ts_conf.h"
#include "files/conversion.h"
#include "files/memory_outputs.h"
#include "files/ts_file.h"

namespace {

using namespace hydrel;

constexpr const char* kExtensions[] = {".hyq", ".prf", ".swv", ".tqx", ".mcq", ".flq", ".lgp"};
constexpr std::size_t kSetupBytes = 2;
// Capacity steps of the second byte: 0 is unlimited, then 256-byte steps.
constexpr std::size_t kCapacityStep = 256;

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

const std::vector<std::uint8_t>& Head(bool damaged) {
    static const std::vector<std::uint8_t> good = ConfigHead(false);
    static const std::vector<std::uint8_t> bad = ConfigHead(true);
    return damaged ? bad : good;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSetupBytes) return 0;
    const std::uint8_t choice = data[0];
    const std::size_t capacity =
        data[1] == 0 ? SIZE_MAX : static_cast<std::size_t>(data[1]) * kCapacityStep;
    std::vector<std::uint8_t> bytes;
    if ((choice & 3) != 0) bytes = Head((choice & 3) == 2);
    bytes.insert(bytes.end(), data + kSetupBytes, data + size);
    const std::string name =
        std::string("fuzz/input") + kExtensions[(choice >> 2) % std::size(kExtensions)];

    Yes yes;
    CTsFile file(false, &yes);
    const bool verify = (choice & 0x80) == 0;
    if (!file.OpenMemory(name, std::move(bytes), verify, true)) return 0;
    MemoryOutputs outputs(capacity);
    ConversionRequest request;
    request.outputBase = "fuzz/out";
    request.sink = &outputs;
    request.selection = 0x1FFFF;
    request.burstFiles = (choice & 0x40) != 0;
    request.profileInterpolation = true;
    request.verifyChecksums = verify;
    ConversionCounters counters;
    std::string message;
    const bool converted = Convert(file, request, counters, message);
    // A run leaves every output committed or none, and never one half-open.
    if (outputs.Pending() != 0) __builtin_trap();
    if (!converted && !outputs.Committed().empty()) __builtin_trap();
    return 0;
}
