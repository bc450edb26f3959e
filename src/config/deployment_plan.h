#pragma once
// The deployment planning model: the user-level description of a deployment (intervals,
// measurement load, blanking, sound speed, diagnostics, external inputs, battery, duration),
// the instrument timing derived from it, the validation of the plan and the power and memory
// budget. The model is held as the exact byte image of a deployment file, so that the fields
// of the other instruments' planning branches survive a load and a save byte for byte; typed
// accessors read and write the fields this program interprets.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/deployment_plan_layout.h"
#include "config/instrument_type.h"

namespace hydrel {

class CTsConf;

// Results of Recompute: the plan is valid, valid with a warning, or has an error.
inline constexpr int kPlanValid = 0;
inline constexpr int kPlanWarning = 1;
inline constexpr int kPlanError = -1;

// Power levels of the transmitter.
inline constexpr int kPowerHigh = 0;
inline constexpr int kPowerLow = 3;

class CConfig {
public:
    using Image = std::array<std::uint8_t, plan::kImageBytes>;

    // Conversions take a frequency in Hz; this value (any negative one) means the model's own.
    static constexpr double kModelFrequency = -1.0;

    // A new model: a zero image, then Init.
    CConfig();

    // Resets the flags of every planning branch and builds the defaults of each instrument
    // type in turn, ending with the deep-water Hydrel at 2 MHz with three beams.
    void Init();
    // Writes the defaults of `type` at `frequency` Hz with `beams` beams, derives the timing
    // and recomputes. The deep-water Hydrel defaults do not depend on `variant`.
    void SetDefaults(double frequency, int beams, int type, int variant);

    // Derivation, validation and budget. Returns kPlanValid, a positive value (warning) or a
    // negative value (error); ValidationMessage() holds the text of the warning or error.
    int Recompute();
    const std::string& ValidationMessage() const { return validation_message_; }
    void ClearValidationMessage() { validation_message_.clear(); }
    // Notices of the last Recompute that the planning pages show at once (a correction of
    // the intervals for the inductive modem or the serial CT sensor).
    const std::vector<std::string>& Notices() const { return notices_; }

    // Fills the model from an instrument's configuration set and recomputes; `hardwareMode`
    // is left in the model afterwards and returned.
    int ImportFromInstrument(const CTsConf& conf, int hardwareMode);
    // Rewrites the user record of `conf` from the model (without its checksum).
    void ExportToInstrument(CTsConf& conf) const;

    // --- Unit conversions (frequency in Hz; negative: the model's frequency) ---------------
    std::uint16_t TransmitCounts(double cm, double frequency = kModelFrequency) const;
    std::uint16_t BlankingCounts(double blankingCm, double transmitCm,
                                 double frequency = kModelFrequency) const;
    std::uint16_t ReceiveCounts(double cm, double frequency = kModelFrequency) const;
    std::uint16_t PingIntervalCounts(double cm, double frequency = kModelFrequency) const;
    double TransmitCm(unsigned t1, double frequency = kModelFrequency) const;
    double BlankingCm(unsigned t1, unsigned t2, double frequency = kModelFrequency) const;
    double ReceiveCm(unsigned t3, double frequency = kModelFrequency) const;
    double PingIntervalCm(unsigned t4, double frequency = kModelFrequency) const;

    // Pings per sample for an average interval or a measurement load, and the load that a
    // number of pings gives, for `beams` beams.
    std::uint16_t PingsFromInterval(unsigned averageInterval, unsigned beams, bool fourHz) const;
    std::uint16_t PingsFromLoad(unsigned load, unsigned beams, bool fourHz) const;
    static std::uint16_t LoadFromPings(unsigned pings, unsigned beams, bool fourHz);
    // The longest default average interval of the model's instrument.
    std::uint16_t CapAverageInterval(unsigned seconds) const;

    // --- Typed field access ----------------------------------------------------------------
    std::uint16_t Get(plan::U16Field field) const;
    // Values outside 0..65535 are held at the nearer limit, never wrapped.
    void Set(plan::U16Field field, long long value);
    std::int32_t Get(plan::I32Field field) const;
    void Set(plan::I32Field field, std::int32_t value);
    double Get(plan::F64Field field) const;
    void Set(plan::F64Field field, double value);
    // The text up to its NUL, never more than capacity - 1 characters.
    std::string Get(plan::TextField field) const;
    // Cut to capacity - 1 characters and NUL-padded.
    void Set(plan::TextField field, std::string_view text);

    bool IsOn(plan::I32Field field) const { return Get(field) != 0; }
    bool IsOn(plan::U16Field field) const { return Get(field) != 0; }
    void SetOn(plan::I32Field field, bool on) { Set(field, on ? 1 : 0); }
    void SetOn(plan::U16Field field, bool on) { Set(field, on ? 1 : 0); }

    InstrumentType Type() const { return static_cast<InstrumentType>(Get(plan::kType)); }
    double Frequency() const { return Get(plan::kFrequency); }

    // The whole image, as a deployment file holds it.
    const Image& Bytes() const { return image_; }
    void SetBytes(const Image& image) { image_ = image; }

private:
    double ResolveFrequency(double frequency) const;
    void SetHydrelDefaults();
    void DeriveHardware();
    void DeriveFromHardware();
    int Validate();
    void RunBudget();
    void ImportHydrelFields(const CTsConf& conf);

    Image image_{};
    std::string validation_message_;
    std::vector<std::string> notices_;
};

}  // namespace hydrel
