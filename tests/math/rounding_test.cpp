/*
 * Checks how doubles become integers: half-way values move away from zero, NaN and the infinities
 * map to fixed results, and the word form holds results within 0..65535.
 */
#include "math/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hydrel::math {
namespace {

TEST(RoundHalfAway, HalvesMoveAwayFromZero) {
    struct Case {
        double value;
        long long expected;
    };
    // 16383.99 lies less than a half below 16384, so it rounds up to 16384, and -2.51 goes to -3
    // just as -2.5 does.
    const Case cases[] = {{0.0, 0},   {0.49, 0},  {0.5, 1},   {1.5, 2},    {2.5, 3},
                          {-0.49, 0}, {-0.5, -1}, {-2.5, -3}, {-2.51, -3}, {16383.99, 16384}};
    for (const Case& c : cases) EXPECT_EQ(RoundHalfAway(c.value), c.expected) << c.value;
}

TEST(RoundHalfAway, NonFiniteValuesHaveDefinedResults) {
    // NaN gives 0, and the infinities saturate to the extremes of long long.
    EXPECT_EQ(RoundHalfAway(std::nan("")), 0);
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::infinity()),
              std::numeric_limits<long long>::max());
    EXPECT_EQ(RoundHalfAway(-std::numeric_limits<double>::infinity()),
              std::numeric_limits<long long>::min());
}

TEST(RoundToWord, HoldsValuesAtTheWordLimits) {
    // 65534.5 rounds half away to 65535, the largest word; 70000 is held at that value, while
    // negative values and NaN go to 0.
    EXPECT_EQ(RoundToWord(65534.5), 65535);
    EXPECT_EQ(RoundToWord(70000.0), 65535);
    EXPECT_EQ(RoundToWord(-3.0), 0);
    EXPECT_EQ(RoundToWord(std::nan("")), 0);
    EXPECT_EQ(RoundToWord(349.5), 350);
}

}  // namespace
}  // namespace hydrel::math
