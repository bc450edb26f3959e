// Fuzz target of the deployment file (".dep") reader and of what a loaded plan goes through:
// the first byte chooses the options, the rest is the file's content. On request the content
// is made a deployment file (the right length, a Hydrel plan, the format mark and the
// checksum), so that arbitrary settings reach the planning model: a loaded plan is
// recomputed, every setting shown as the command line shows it, exported to the instrument's
// configuration and saved; the saved image must load again.

#include "config/deployment_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/plan_fields.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"

namespace {

using namespace hydrel;

constexpr std::uint8_t kKeepHardwareMode = 0x01;
constexpr std::uint8_t kMakeDeploymentFile = 0x02;

void MakeDeploymentFile(std::vector<std::uint8_t>& bytes) {
    bytes.resize(plan::kImageBytes);
    WriteI32(bytes.data() + plan::kType.offset, static_cast<std::int32_t>(InstrumentType::Hydrel));
    WriteU16(bytes.data() + plan::kFormatMark.offset, plan::kFormatMarkValue);
    WriteU16(bytes.data() + plan::kChecksum.offset,
             RecordChecksum(bytes.data(), plan::kChecksumWords));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((options & kMakeDeploymentFile) != 0) MakeDeploymentFile(bytes);

    CConfig plan;
    DeploymentLoadOptions load;
    load.keepHardwareMode = (options & kKeepHardwareMode) != 0;
    const DeploymentFileResult loaded = LoadDeploymentImage(bytes, plan, load, "fuzz.dep");
    if (!loaded.ok()) return 0;

    const int result = plan.Recompute();
    (void)result;
    std::size_t shown = 0;
    for (const PlanField& field : PlanFields()) {
        shown += field.format(plan).size() + field.json(plan).size() + field.locked(plan).size();
    }
    (void)shown;
    CTsConf conf;
    plan.ExportToInstrument(conf);

    const CConfig::Image image = PrepareDeploymentImage(plan);
    CConfig again;
    const DeploymentFileResult reloaded =
        LoadDeploymentImage(image, again, {.keepHardwareMode = true}, "fuzz.dep");
    // What this program saves, it loads as its own.
    if (reloaded.status != DeploymentFileStatus::Loaded) __builtin_trap();
    return 0;
}
