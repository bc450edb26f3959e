#include "math/seawater.h"

#include <gtest/gtest.h>

namespace hydrel::seawater {
namespace {

struct SoundSpeedCase {
    double salinity;
    double temperature;
    double pressure_dbar;
    double expected;
    double tolerance;
};

class SoundSpeedTest : public ::testing::TestWithParam<SoundSpeedCase> {};

TEST_P(SoundSpeedTest, MatchesReferenceValue) {
    const SoundSpeedCase& c = GetParam();
    EXPECT_NEAR(SoundSpeed(c.salinity, c.temperature, c.pressure_dbar), c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Reference, SoundSpeedTest,
                         ::testing::Values(
                             // Check value of the UNESCO 1983 algorithms (Technical Paper 44).
                             SoundSpeedCase{40.0, 40.0, 10000.0, 1731.995, 0.0005},
                             // Surface values of Chen and Millero's tables.
                             SoundSpeedCase{35.0, 10.0, 0.0, 1489.82, 0.01},
                             SoundSpeedCase{35.0, 0.0, 0.0, 1449.14, 0.02},
                             SoundSpeedCase{0.0, 0.0, 0.0, 1402.388, 0.0005},
                             SoundSpeedCase{0.0, 20.0, 0.0, 1482.34, 0.05}));

TEST(SoundSpeed, PressureIsTakenInDecibar) {
    // 1000 dbar is 100 bar: about 16-17 m/s faster than at the surface at 35 ppt, 10 C.
    const double surface = SoundSpeed(35.0, 10.0, 0.0);
    const double deep = SoundSpeed(35.0, 10.0, 1000.0);
    EXPECT_GT(deep - surface, 15.0);
    EXPECT_LT(deep - surface, 18.0);
}

}  // namespace
}  // namespace hydrel::seawater
