#include "config/analog_input.h"

#include <gtest/gtest.h>

namespace hydrel {
namespace {

CAnalogInput Percent() {
    CAnalogInput input;
    input.unitMin = 0.0;
    input.unitMax = 100.0;
    return input;
}

TEST(AnalogInput, DefaultsShowTheCount) {
    const CAnalogInput input;
    for (const double count : {0.0, 1.0, 32768.0, 65535.0}) {
        EXPECT_NEAR(input.ScaledValue(20.0, 35.0, count), count, 1e-9);
    }
}

TEST(AnalogInput, MapsTheSensorRangeLinearlyThenAddsTheOffset) {
    CAnalogInput input = Percent();
    EXPECT_NEAR(input.ScaledValue(0, 0, 65535), 100.0, 1e-12);
    EXPECT_NEAR(input.ScaledValue(0, 0, 0), 0.0, 1e-12);

    // 1-4 V onto -2..+10: 1 V (13107 counts) is -2, 2.5 V is 4, 4 V is 10; beyond extrapolates.
    input.sensorMin = 1.0;
    input.sensorMax = 4.0;
    input.unitMin = -2.0;
    input.unitMax = 10.0;
    EXPECT_NEAR(input.ScaledValue(0, 0, 13107), -2.0, 1e-9);
    EXPECT_NEAR(input.ScaledValue(0, 0, 32767.5), 4.0, 1e-9);
    EXPECT_NEAR(input.ScaledValue(0, 0, 52428), 10.0, 1e-9);
    EXPECT_NEAR(input.ScaledValue(0, 0, 0), -6.0, 1e-9);
    input.offset = 0.5;
    EXPECT_NEAR(input.ScaledValue(0, 0, 13107), -1.5, 1e-9);
}

TEST(AnalogInput, ZeroWidthSensorRangeReturnsTheRawCount) {
    CAnalogInput input = Percent();
    input.sensorMin = 2.5;
    input.sensorMax = 2.5;
    input.offset = 7.0;
    input.conversion = kConversionDissolvedOxygen;
    EXPECT_EQ(input.ScaledValue(20.0, 0.0, 1234.0), 1234.0);
}

TEST(AnalogInput, DissolvedOxygenFromPercentSaturation) {
    EXPECT_NEAR(OxygenSolubility(20.0, 0.0), 6.35, 0.03);
    CAnalogInput input = Percent();
    input.conversion = kConversionDissolvedOxygen;
    const double fresh = input.ScaledValue(20.0, 0.0, 65535);
    EXPECT_NEAR(fresh, 9.07, 0.02);
    // Sea water and warmer water hold less oxygen.
    EXPECT_LT(input.ScaledValue(20.0, 35.0, 65535), fresh);
    EXPECT_LT(input.ScaledValue(25.0, 0.0, 65535), fresh);
    EXPECT_NEAR(input.ScaledValue(20.0, 0.0, 65535 / 2.0), fresh / 2, 1e-9);

    input.offset = 1.0;
    EXPECT_NEAR(input.ScaledValue(20.0, 0.0, 65535), fresh + 1.0, 1e-9);
    // At or below absolute zero the conversion gives 0, and the offset still applies.
    EXPECT_EQ(input.ScaledValue(-273.16, 0.0, 65535), 1.0);
    EXPECT_EQ(input.ScaledValue(-300.0, 0.0, 65535), 1.0);
}

TEST(AnalogInput, UnknownConversionScalesOnly) {
    CAnalogInput input = Percent();
    input.conversion = 7;
    EXPECT_NEAR(input.ScaledValue(20.0, 0.0, 65535), 100.0, 1e-12);
}

TEST(AnalogInput, DisplaySpanIsTheUnitRangeOrTheConvertedEnds) {
    CAnalogInput input = Percent();
    input.unitMin = -5.0;
    // Without a conversion the offset stays out of the span: it is the unit range as set.
    input.offset = 3.0;
    AnalogSpan span = DisplaySpan(input, 35.0);
    EXPECT_EQ(span.low, -5.0);
    EXPECT_EQ(span.high, 100.0);

    // With the oxygen conversion: counts 0 and 65535 converted at 20 degrees C.
    input = Percent();
    input.conversion = kConversionDissolvedOxygen;
    span = DisplaySpan(input, 0.0);
    EXPECT_NEAR(span.low, 0.0, 1e-12);
    EXPECT_NEAR(span.high, 9.07, 0.02);
    EXPECT_NEAR(span.high, input.ScaledValue(20.0, 0.0, 65535.0), 1e-12);
    // The plan's salinity takes part.
    EXPECT_LT(DisplaySpan(input, 35.0).high, span.high);
}

}  // namespace
}  // namespace hydrel
