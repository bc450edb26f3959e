/*
 * Assembles the simulated instrument's three configuration records from its options. The hardware
 * record is built byte by byte here, the head record starts from the head defaults and then gets
 * its sensor word and pressure calibration, and the user record takes defaults from the deployment
 * date. Each checksum is updated only after that record's last field is written, so a field
 * written later would leave it stale. Classify runs last, on the finished records.
 */
#include "sim/instrument_config.h"

#include <algorithm>
#include <cstring>

#include "config/config_records.h"
#include "data/byte_order.h"

namespace hydrel::sim {
namespace {

using namespace config;

// Factory values of a current hardware revision; revision 1 boards had the weak clock battery.
constexpr std::uint16_t kHardwareRevision = 2;
// Logger board identification and firmware of the SD-card data logger.
constexpr std::uint16_t kLoggerBoardId = 1207;
constexpr const char* kLoggerFirmware = "1.05";
// Sensors of every deep-water head: pressure and tilt; the compass is optional.
constexpr std::uint16_t kHeadSensors = head::kPressureSensor | head::kTiltSensor;
// Pressure sensor calibration words of a 6000 dbar sensor (carried, not interpreted).
constexpr std::uint16_t kPressureCalibration[4] = {6000, 0, 1024, 0};

// Zeroes all width bytes, then copies at most width characters, so shorter text is zero-padded and
// longer text is cut with no terminator; "3.37" in a width of 4 fills the field with no zero byte.
void WriteText(std::uint8_t* field, std::size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

void BuildHardware(const InstrumentOptions& options, HardwareRecord& hw) {
    // Clearing first leaves every field not written below at zero.
    hw.fill(0);
    WriteRecordHeader(hw.data(), kHardwareId, kHardwareBytes);
    WriteText(hw.data() + hw::kSerial, hw::kSerialWidth, options.serial);
    std::uint16_t configWord = 0;
    std::uint16_t status = hw::kPowerBattery;
    std::uint16_t recorderWord = options.recorderUnits;
    if (options.inductiveModem) configWord |= hw::kImmFitted;
    if (options.sdLogger) {
        configWord |= hw::kRecorderExtensionValid | hw::kSdSupported | hw::kSdInserted |
                      hw::kSdReady | hw::kSdIsSdhc;
        // The SD size is split in two: the low 16 bits go into the recorder-size word and bits 16
        // to 19 go into the status word at the extension shift. The default 32768 gives word 32768
        // and extension 0, 65536 gives word 0 and extension 1, and higher bits are dropped.
        recorderWord = static_cast<std::uint16_t>(options.sdCardUnits & 0xFFFF);
        const unsigned extension = (options.sdCardUnits >> 16) & 0xF;
        status = static_cast<std::uint16_t>(status | (extension << hw::kRecorderExtensionShift));
        WriteU16(hw.data() + hw::kLoggerBoardId, kLoggerBoardId);
        WriteText(hw.data() + hw::kLoggerFirmware, hw::kLoggerFirmwareWidth, kLoggerFirmware);
    }
    WriteU16(hw.data() + hw::kConfigWord, configWord);
    WriteU16(hw.data() + hw::kRevision, kHardwareRevision);
    WriteU16(hw.data() + hw::kRecorderSize, recorderWord);
    WriteU16(hw.data() + hw::kStatus, status);
    hw[hw::kSyncDataOutDelay] = hw::kDelayNotSet;
    hw[hw::kSyncPowerDownDelay] = hw::kDelayNotSet;
    WriteText(hw.data() + hw::kFirmware, hw::kFirmwareWidth, options.firmware);
}

void FitHeadSensors(const InstrumentOptions& options, HeadRecord& head) {
    std::uint16_t word = kHeadSensors;
    if (options.compass) word |= head::kCompass;
    WriteU16(head.data() + head::kConfigWord, word);
    for (std::size_t i = 0; i < 4; ++i)
        WriteU16(head.data() + head::kPressureCalibration + 2 * i, kPressureCalibration[i]);
}

}  // namespace

CTsConf BuildInstrumentConfig(const InstrumentOptions& options, double deploymentDate) {
    CTsConf conf;
    BuildHardware(options, conf.Hardware());
    conf.UpdateChecksum(CTsConf::Record::Hardware);
    conf.SetType(InstrumentType::Hydrel);
    conf.SetHeadDefaults(options.headSerial, options.frequencyKhz, options.beams);
    FitHeadSensors(options, conf.Head());
    // The bench fitting comes before the head checksum, so that checksum covers its changes.
    if (options.bench) FitBenchHead(conf.Head());
    conf.UpdateChecksum(CTsConf::Record::Head);
    conf.SetUserDefaults(InstrumentType::Hydrel, deploymentDate);
    conf.UpdateChecksum(CTsConf::Record::User);
    conf.Classify();
    return conf;
}

}  // namespace hydrel::sim
