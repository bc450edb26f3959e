#pragma once
// The value rules of the serial CT sensor set-up: the two sensor models, how many samples
// each may average, the rates offered and the texts shown before data arrive.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace hydrel::link {

enum class CtSensorModel : int {
    kSi = 0,  // "SBE 37-SI"
    kSm = 1,  // "SBE 37-SM"
};

inline constexpr std::array<std::string_view, 2> kCtSensorNames{"SBE 37-SI", "SBE 37-SM"};

inline constexpr int kMinimumAveraging = 1;
// The SI averages up to 50 samples, the SM up to 10.
inline constexpr int kMaximumAveragingSi = 50;
inline constexpr int kMaximumAveragingSm = 10;

inline constexpr std::array<std::uint32_t, 10> kCtSensorBaudRates{
    300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Texts of the value fields before the first sample.
inline constexpr std::string_view kNoConductivityText = "0.00000";
inline constexpr std::string_view kNoTemperatureText = "0.0000";
inline constexpr std::string_view kNoSalinityText = "0.0000";

constexpr std::string_view CtSensorName(CtSensorModel model) {
    return kCtSensorNames[model == CtSensorModel::kSm ? 1 : 0];
}

constexpr int MaximumAveraging(CtSensorModel model) {
    return model == CtSensorModel::kSm ? kMaximumAveragingSm : kMaximumAveragingSi;
}

// The averaging count as the form shows it: clamped to the model's range.
constexpr int ClampAveraging(CtSensorModel model, int samples) {
    if (samples < kMinimumAveraging) return kMinimumAveraging;
    const int most = MaximumAveraging(model);
    return samples > most ? most : samples;
}

// The model of a stored setting (0 SI, 1 SM); other values are none.
constexpr std::optional<CtSensorModel> CtSensorModelFromSetting(int setting) {
    if (setting == static_cast<int>(CtSensorModel::kSi)) return CtSensorModel::kSi;
    if (setting == static_cast<int>(CtSensorModel::kSm)) return CtSensorModel::kSm;
    return std::nullopt;
}

}  // namespace hydrel::link
