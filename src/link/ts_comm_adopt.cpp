// Taking a planned configuration set: checked against the connected instrument's own set, then
// its user record becomes the link's.

#include <algorithm>

#include "config/config_records.h"
#include "link/link_errors.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

using namespace config;

// Hardware configuration word bit 2: the instrument samples fast enough for the high-rate
// modes.
constexpr std::uint16_t kHardwareHighRate = 1u << 2;
// Burst interval (user word 12) of the 4 Hz mode, and the limit of the 1 Hz-only heads.
constexpr std::uint16_t kBurstInterval4Hz = 128;
constexpr std::uint16_t kBurstIntervalOneHertz = 512;
// Coordinate systems of the user record.
constexpr std::uint16_t kCoordinatesEnu = 0;
constexpr std::uint16_t kCoordinatesXyz = 1;
// Wavo wave settings word (user offset 436): SUV sampling at 2 Hz, and the bit that allows it.
constexpr std::size_t kWaveSettingsWord = user::kOtherTypeSettings;
constexpr std::uint16_t kSuvWaveBits = 0x10 | 0x01;
constexpr std::uint16_t kSuvWaveAllowed = 0x40;
// Microla: temperature sensor word and sampling limit of the hardware record.
constexpr std::size_t kTemperatureSensorWord = 32;
constexpr std::size_t kHighRateMarkWord = 36;
constexpr std::uint16_t kHighRateMark = hw::kMicrolaProbeMark;
constexpr int kMicrolaRateBase = 50000;
constexpr int kMicrolaMaxRate = 25;
constexpr std::uint16_t kMicrolaSafeAverage = 2000;
// Microla head word 198 above this marks a long probe.
constexpr std::size_t kProbeLengthWord = 198;
constexpr std::uint16_t kLongProbeMin = 100;
// Cirrova firmware before this velocity on four beams needs the mode-test flag.
constexpr double kFourBeamFirmware = 2.0;
constexpr std::uint16_t kFourBeams = 4;
constexpr std::uint16_t kModeTestFourBeams = 1u << 8;
constexpr int kMaxBeamsUsual = 3;

}  // namespace

bool CTsComm::AdoptConfiguration(CTsConf& planned, int plannedFrequencyKhz) {
    if (configLoaded_ && !CheckAdoption(planned, plannedFrequencyKhz)) return false;

    planned.UpdateChecksum(CTsConf::Record::User);
    const UserRecord& user = planned.User();
    if (!HasRecordHeader(user, kUserId, kUserBytes)) return false;
    conf_.User() = user;
    TakeRecordGeometry(planned);
    return true;
}

void CTsComm::TakeRecordGeometry(const CTsConf& conf) {
    const bool moreBeams =
        type_ == InstrumentType::Microla || type_ == InstrumentType::Wavo ||
        (type_ == InstrumentType::Cirrova && (conf.ModeTestWord() & kModeTestFourBeams) == 0);
    // A record without beams or cells (a damaged or foreign user record) keeps the last ones.
    if (conf.Beams() > 0)
        beams_ = moreBeams ? conf.Beams() : std::min<int>(conf.Beams(), kMaxBeamsUsual);
    if (conf.Cells() > 0) cells_ = conf.Cells();
    PrepareRecordObjects();
}

bool CTsComm::CheckAdoption(CTsConf& planned, int plannedFrequencyKhz) {
    UserInterface& ui = Ui();
    // Refusals and notes that appear only while errors are shown.
    const auto note = [this, &ui](std::string_view text) {
        if (ShowErrors()) ui.MessageBox(text, MessageButtons::kOk);
    };
    const auto refuse = [&ui](std::string_view text) {
        ui.MessageBox(text, MessageButtons::kOk);
        return false;
    };

    if (conf_.HeadWordAt(head::kFrequency) == head::kStoredFrequency200)
        conf_.SetHeadFrequency(head::kActualFrequency190);
    const int frequency = conf_.HeadWordAt(head::kFrequency);
    if (frequency != plannedFrequencyKhz)
        return refuse(FormatReason(kErrHeadFrequency, frequency, plannedFrequencyKhz));

    const bool highRate = (conf_.HardwareConfigWord() & kHardwareHighRate) != 0;
    if (!highRate && planned.Type() == InstrumentType::Hydrel &&
        planned.T5() == kBurstInterval4Hz && conf_.HasCompass())
        return refuse(ErrorReason(kErrCompassHighRate));

    if (planned.CoordinateSystem() == kCoordinatesEnu && !conf_.HasCompass()) {
        note(ErrorReason(kErrNoCompassEnu));
        planned.SetCoordinateSystem(kCoordinatesXyz);
    }

    if (type_ == InstrumentType::Wavo) {
        const std::uint16_t wave = planned.UserWordAt(kWaveSettingsWord);
        if ((wave & kSuvWaveBits) == kSuvWaveBits && (wave & kSuvWaveAllowed) == 0 && !highRate) {
            note(ErrorReason(kErrSuvWaveSampling));
            return false;
        }
    }

    if (type_ == InstrumentType::Cirrova && conf_.HasCompass() &&
        conf_.VariantCode() == hw::kVariantHighResolution &&
        planned.T5() < kBurstIntervalOneHertz && !highRate) {
        note(ErrorReason(kErrOneHertzOnly));
        return false;
    }

    if (type_ == InstrumentType::Microla) {
        if (conf_.HardwareWordAt(kTemperatureSensorWord) == 0 &&
            (planned.ModeWord() & user::kModeFixedSoundSpeed) == 0)
            return refuse(kTextNoTemperatureSensor);
        // An average interval of 0 gives no rate to check (and must not divide).
        const int average = planned.AverageInterval();
        const int rate = average > 0 ? kMicrolaRateBase / average : 0;
        if (conf_.HardwareWordAt(kHighRateMarkWord) != kHighRateMark && rate > kMicrolaMaxRate) {
            note(FormatReason(kErrSamplingRate, rate, kMicrolaMaxRate));
            planned.SetAverageInterval(kMicrolaSafeAverage);
        }
    }

    const bool longProbe =
        type_ == InstrumentType::Microla && conf_.HeadWordAt(kProbeLengthWord) > kLongProbeMin;
    if (longProbe != (planned.ProbeFlag() != 0)) return refuse(ErrorReason(kErrProbeTypeMismatch));

    if (type_ == InstrumentType::Cirrova && conf_.FirmwareVersion() < kFourBeamFirmware &&
        planned.Beams() == kFourBeams && (planned.ModeTestWord() & kModeTestFourBeams) == 0)
        return refuse(kTextFourBeamsNotAllowed);
    return true;
}

}  // namespace hydrel::link
