#include "math/salinity.h"

#include <gtest/gtest.h>

#include <limits>

namespace hydrel::seawater {
namespace {

TEST(PracticalSalinity, StandardSeaWaterIsThirtyFive) {
    // The definition of the scale: water of conductivity 42.914 mS/cm at 15 C and the surface.
    EXPECT_NEAR(PracticalSalinity(42.914, 15.0, 0.0), 35.0, 1e-6);
}

TEST(PracticalSalinity, UnescoCheckValues) {
    // Check values of UNESCO Technical Paper 44 (1983), given as conductivity ratios.
    struct Case {
        double ratio, temperature, pressure, salinity;
    };
    const Case cases[] = {
        {1.0, 15.0, 0.0, 35.000000},
        {1.2, 20.0, 2000.0, 37.245628},
        {0.65, 5.0, 1500.0, 27.995347},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PracticalSalinityFromRatio(c.ratio, c.temperature, c.pressure), c.salinity,
                    2e-6)
            << c.ratio;
        EXPECT_NEAR(PracticalSalinity(c.ratio * kStandardConductivity, c.temperature, c.pressure),
                    c.salinity, 2e-6)
            << c.ratio;
    }
}

TEST(PracticalSalinity, NoConductivityGivesZero) {
    EXPECT_EQ(PracticalSalinity(0.0, 15.0, 0.0), 0.0);
    EXPECT_EQ(PracticalSalinity(-3.0, 15.0, 0.0), 0.0);
    EXPECT_EQ(PracticalSalinity(std::numeric_limits<double>::quiet_NaN(), 15.0, 0.0), 0.0);
}

}  // namespace
}  // namespace hydrel::seawater
