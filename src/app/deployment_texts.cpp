/*
 * Builds the user-facing texts of a deployment start from plain numbers: the name check, the
 * question asked when the recorder lacks space, the failure message and the time left until
 * recording begins. The functions share no state and can be called in any order. Each message uses
 * a lone carriage return as its line break and is formatted through the local snprintf wrapper.
 */
#include "app/deployment_texts.h"

#include <cmath>
#include <cstdio>

namespace hydrel::app {
namespace {

// This many recorder files or more count as a full file table.
constexpr int kFullFatFiles = 31;
// Half a second in days, added before flooring so the countdown rounds to the nearest second.
constexpr double kHalfSecondDays = 5.787037037037037e-6;
constexpr double kSecondsPerDay = 86400.0;

// Text beyond 511 characters is cut off; the arguments must match the format's conversions.
std::string Printf(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

bool ValidDeploymentName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\:*?\"<>| ") == std::string_view::npos;
}

std::string RecorderSpaceQuestion(std::uint64_t freeBytes, std::uint64_t requiredBytes,
                                  double plannedDays, bool wrapMode) {
    // An empty string means the plan fits and no question is asked; needed bytes equal to free
    // bytes still fit.
    if (requiredBytes <= freeBytes) return "";
    // Days the free space lasts, scaled from the plan: 30 days needing 1000 MB with 250 MB free
    // gives 7.5, printed as 7.
    const double days =
        static_cast<double>(freeBytes) * plannedDays / static_cast<double>(requiredBytes);
    const char* wrapText = wrapMode ? "File wrapping is enabled." : "File wrapping is disabled.";
    const auto free = static_cast<unsigned long long>(freeBytes);
    // Under a day, the time is shown as h:mm:ss: 0.25 day is 21600 s, which prints as "6:00:00".
    if (days < 1.0) {
        const auto seconds = static_cast<long long>(days * kSecondsPerDay);
        const std::string hours =
            Printf("%lld:%2.2lld:%2.2lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        return Printf(
            "The deployment is planned for %d day(s).\rRecorder free space is sufficient\rfor "
            "%s hours of operation (%llu Bytes).\r%s\r\rDo you want to continue?",
            static_cast<int>(plannedDays), hours.c_str(), free, wrapText);
    }
    return Printf(
        "The deployment is planned for %d day(s).\rRecorder free space is sufficient\rfor %d "
        "days of operation (%llu Bytes).\r%s\r\rDo you want to continue?",
        static_cast<int>(plannedDays), static_cast<int>(days), free, wrapText);
}

std::string DeploymentFailedText(std::uint64_t freeBytes, int recorderFiles) {
    std::string text = "Deployment failed!";
    // Zero free space is checked first, then the file count. When neither applies, the bare
    // headline is returned.
    if (freeBytes == 0)
        text +=
            "\r\rThe recorder is full or near its capacity.\rPlease erase the recorder and "
            "restart the deployment.";
    else if (recorderFiles >= kFullFatFiles)
        text +=
            "\r\rThe recorder FAT is full.\rPlease erase the recorder and restart the "
            "deployment.";
    return text;
}

std::string StartInText(double plannedStart, double instrumentTime) {
    const double difference = plannedStart - instrumentTime;
    // A start at or before the instrument clock means recording starts now.
    if (difference <= 0.0) return "Data recording will start immediately.\r\r";
    // Example: 1.5 days plus half a second is 129600.5 s, floored to 129600, giving 1 day, 12
    // hours and 0 minutes.
    const auto seconds =
        static_cast<long long>(std::floor((difference + kHalfSecondDays) * kSecondsPerDay));
    return Printf("Data recording will start in %d days,\r%d hours and %d minutes from now.\r\r",
                  static_cast<int>(seconds / 86400), static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60));
}

}  // namespace hydrel::app
