// The "User setup" block of the instrument types other than the Hydrel current meter: the
// velocimeters (Swivo, Microla) and the profilers (Cirrova, Wavo, Flowa, Longra). Their values
// come from the user configuration words; lengths go through the planning model's count
// conversions at the head's frequency. A setting that the configuration does not carry in a
// known word prints N/A.

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "files/header_file_text.h"
#include "math/rounding.h"

namespace hydrel::header {
namespace {

namespace user = config::user;

constexpr double kMillimetresPerCm = 10.0;
constexpr double kCmPerMetre = 100.0;

// The velocimeters count their average interval in ticks of the sampling clock: 512 per second
// on the Swivo, 50000 per second on the Microla.
constexpr double kSwivoTicksPerSecond = 512.0;
constexpr double kMicrolaTicksPerSecond = 50000.0;

constexpr int kVelocimeterInputFast = 1;
constexpr int kVelocimeterInputSlow = 2;

const char* VelocimeterInputText(int mode) {
    if (mode == kVelocimeterInputFast) return "FAST";
    if (mode == kVelocimeterInputSlow) return "SLOW";
    return "NONE";
}

// A length of the model's count conversions in millimetres; N/A without a head frequency.
void LengthLine(HeaderText& text, const char* label, const CConfig& plan, double cm) {
    if (plan.Frequency() > 0.0) {
        text.Line(label, "%.1lf mm\n", cm * kMillimetresPerCm);
    } else {
        text.LabelText(label, "N/A");
    }
}

// A velocimeter's set-up; T5 holds the samples of one burst.
void WriteVelocimeterBlock(HeaderText& text, const CConfig& plan, const CTsConf& conf) {
    const bool microla = conf.Type() == InstrumentType::Microla;
    const std::uint16_t ticks = conf.AverageInterval();
    if (ticks == 0) {
        text.LabelText("Sampling rate", "N/A");
    } else {
        const double ticksPerSecond = microla ? kMicrolaTicksPerSecond : kSwivoTicksPerSecond;
        text.Line("Sampling rate", "%d Hz\n",
                  static_cast<int>(math::RoundHalfAway(ticksPerSecond / ticks)));
    }
    text.LabelText("Nominal velocity range", "N/A");
    const bool continuous = (conf.TimingControl() & user::kProfileContinuous) != 0;
    if (continuous) {
        text.LabelText("Burst interval", "CONTINUOUS");
        text.LabelText("Samples per burst", "N/A");
    } else {
        text.Line("Burst interval", "%d sec\n", conf.MeasurementInterval());
        text.Line("Samples per burst", "%d\n", conf.T5());
    }
    // The sampling volume is the stretch the receive window covers.
    LengthLine(text, "Sampling volume", plan, plan.ReceiveCm(conf.T3()));
    LengthLine(text, "Transmit length", plan, plan.TransmitCm(conf.T1()));
    LengthLine(text, "Receive length", plan, plan.ReceiveCm(conf.T3()));
    // The velocimeters sample an analog input with every velocity sample (1) or with the
    // slower sensor data (2).
    const AnalogInputs inputs = DecodeAnalogInputWord(conf.Type(), conf.AnalogInputWord());
    text.LabelText("Analog input 1", VelocimeterInputText(inputs.in1));
    text.LabelText("Analog input 2", VelocimeterInputText(inputs.in2));
    // The mode word's bit 4 selects the fine velocity scaling of the velocimeters.
    text.LabelText("Velocity scaling",
                   (conf.ModeWord() & user::kModeBit4) != 0 ? "0.1 mm/s" : "1 mm/s");
}

// A profiler's profile set-up. The wave burst profilers name their interval after both.
void WriteProfilerBlock(HeaderText& text, const CConfig& plan, const CTsConf& conf) {
    const bool wave = conf.Type() == InstrumentType::Wavo;
    text.Line(wave ? "Measurement/Burst interval" : "Profile interval", "%d sec\n",
              conf.MeasurementInterval());
    text.Line("Cell size", "%d cm\n",
              static_cast<int>(math::RoundHalfAway(plan.Get(plan::kCellSize) * kCmPerMetre)));
    text.Line("Number of cells", "%d\n", conf.Cells());
    text.Line("Average interval", "%d sec\n", conf.AverageInterval());
    text.Line("Blanking distance", "%.3lf m\n", plan.Get(plan::kBlanking) * kMetresPerCm);
    text.Line("Measurement load", "%d %%\n",
              CConfig::LoadFromPings(conf.Pings(), conf.Beams(), false));
    text.Line("Compass update rate", "%d sec\n", conf.CompassUpdateRate());
}

}  // namespace

void WriteOtherTypeBlock(HeaderText& text, const CConfig& plan, const CTsConf& conf) {
    if (IsVelocimeter(conf.Type())) {
        WriteVelocimeterBlock(text, plan, conf);
    } else {
        WriteProfilerBlock(text, plan, conf);
    }
}

}  // namespace hydrel::header
