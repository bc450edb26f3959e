#include "link/record_decoder_setup.h"

#include <cstdint>

#include "config/ts_conf.h"
#include "data/current_data.h"
#include "data/sensor_data.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

// Bit of the mode word selecting the fine velocity scale, and the two scales.
constexpr std::uint16_t kFineVelocityBit = 1u << 4;
constexpr double kFineVelocityScale = 0.0001;
constexpr double kVelocityScale = 0.001;
// Bit of the mode word that is set when the sound speed is fixed instead of measured.
constexpr std::uint16_t kFixedSoundSpeedBit = 1u << 0;

}  // namespace

void SetUpRecordDecoders(const CTsComm& link, CCurrentData& current, CSensorData& sensor) {
    const CTsConf& conf = link.Conf();
    const int type = static_cast<int>(link.Type());
    const AnalogInputs analog = conf.DecodeAnalogInputs();
    current.InstrumentType = type;
    current.Beams = link.Beams();
    current.Cells = link.Cells();
    current.VelocityScale =
        (conf.ModeWord() & kFineVelocityBit) != 0 ? kFineVelocityScale : kVelocityScale;
    current.AnalogIn1Mode = analog.in1;
    current.AnalogIn2Mode = analog.in2;
    sensor.InstrumentType = type;
    sensor.AnalogIn1Mode = analog.in1;
    sensor.AnalogIn2Mode = analog.in2;
    sensor.SoundSpeedMode = (conf.ModeWord() & kFixedSoundSpeedBit) != 0 ? 1 : 0;
    sensor.FixedSoundSpeed = conf.FixedSoundSpeed();
    sensor.Salinity = conf.Salinity();
}

}  // namespace hydrel::link
