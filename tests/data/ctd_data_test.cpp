#include "data/ctd_data.h"

#include <gtest/gtest.h>

namespace hydrel {
namespace {

TEST(CTDData, SalinityFromConductivityInSiemensPerMetre) {
    CCTDData d;
    EXPECT_FALSE(d.Valid);
    d.Update(CSystemTime(2024, 1, 2, 3, 4, 5), 4.2914, 15.0);
    EXPECT_TRUE(d.Valid);
    EXPECT_NEAR(d.Salinity(), 35.0, 1e-6);  // 42.914 mS/cm at 15 C: standard sea water
    d.Update(CSystemTime(2024, 1, 2, 3, 4, 6), 0.0, 15.0);
    EXPECT_EQ(d.Salinity(), 0.0);
}

}  // namespace
}  // namespace hydrel
