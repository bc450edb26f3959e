/*
 * Checks the deployment dialog texts against exact strings: which names pass, the free-space
 * question built from free and needed bytes over the planned days, the failure text picked by its
 * two numbers, and the start-delay text from two clock values counted in days.
 */
#include "app/deployment_texts.h"

#include <gtest/gtest.h>

namespace hydrel::app {
namespace {

constexpr std::uint64_t kMb = 1048576;

TEST(DeploymentTexts, DeploymentNames) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"DEP01", true}, {"AB CD", false}, {"A:1", false}, {"", false},
                 {"a/b", false},  {"a\\b", false},  {"x*", false},  {"q?", false},
                 {"\"", false},   {"<>|", false},   {"..", true}};
    // Each failing case prints its name, so the rejected character shows at once; only "DEP01" and
    // ".." pass.
    for (const auto& c : cases) EXPECT_EQ(ValidDeploymentName(c.name), c.valid) << c.name;
}

TEST(DeploymentTexts, RecorderSpaceInDaysOrHours) {
    // Free space equal to the need gives no question at all.
    EXPECT_EQ(RecorderSpaceQuestion(2000 * kMb, 2000 * kMb, 60.0, false), "");
    // 500 of 2000 MB over 60 days leaves 500 / 2000 × 60 = 15 days, shown in whole days; the byte
    // count is 500 × 1048576.
    EXPECT_EQ(RecorderSpaceQuestion(500 * kMb, 2000 * kMb, 60.0, false),
              "The deployment is planned for 60 day(s).\rRecorder free space is sufficient\rfor "
              "15 days of operation (524288000 Bytes).\rFile wrapping is disabled.\r\rDo you "
              "want to continue?");
    // 10 MB of 2000 MB over 60 days: 0.3 days, 7 h 12 min.
    EXPECT_EQ(RecorderSpaceQuestion(10 * kMb, 2000 * kMb, 60.0, true),
              "The deployment is planned for 60 day(s).\rRecorder free space is sufficient\rfor "
              "7:12:00 hours of operation (10485760 Bytes).\rFile wrapping is enabled.\r\rDo you "
              "want to continue?");
}

TEST(DeploymentTexts, FailureNamesTheFullRecorderOrTheFullTable) {
    // With 31 as second value, 0 gives the full-recorder text and 1000 the full-FAT text; with 30
    // only the headline remains.
    EXPECT_EQ(DeploymentFailedText(0, 31),
              "Deployment failed!\r\rThe recorder is full or near its capacity.\rPlease erase the "
              "recorder and restart the deployment.");
    EXPECT_EQ(DeploymentFailedText(1000, 31),
              "Deployment failed!\r\rThe recorder FAT is full.\rPlease erase the recorder and "
              "restart the deployment.");
    EXPECT_EQ(DeploymentFailedText(1000, 30), "Deployment failed!");
}

TEST(DeploymentTexts, StartInDaysHoursAndMinutes) {
    const double clock = 45000.5;
    // The clock counts days, so one day, two hours and three minutes are added as 1 + 2/24 +
    // 3/1440.
    const double later = clock + 1.0 + 2.0 / 24 + 3.0 / 1440;
    EXPECT_EQ(StartInText(later, clock),
              "Data recording will start in 1 days,\r2 hours and 3 minutes from now.\r\r");
    // A start 20 s in the past is reported as immediate.
    EXPECT_EQ(StartInText(clock - 20.0 / 86400, clock),
              "Data recording will start immediately.\r\r");
    // 59.6 s rounds to the next minute by the half second.
    EXPECT_EQ(StartInText(clock + 59.6 / 86400, clock),
              "Data recording will start in 0 days,\r0 hours and 1 minutes from now.\r\r");
}

}  // namespace
}  // namespace hydrel::app
