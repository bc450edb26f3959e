#include "calib/compass_calib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "data/coord_trans.h"
#include "sim/magnetometer_model.h"

namespace hydrel::calib {
namespace {

constexpr CompassWords kIdentityWords = {0x7FFF, 0, 0, 0, 0x7FFF, 0, 0, 0, 0x7FFF, 0, 0, 0};

// Feeds one slow rotation of the simulated magnetometer: `samples` triples over 360 degrees,
// the Y and Z of Z-down records negated back as the link's compass feed does.
void Rotate(CCompassCalib& calib, const sim::MagnetometerSetup& setup, int samples = 800,
            unsigned seed = 7) {
    const sim::MagnetometerModel model(setup);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < samples; ++i) {
        auto t =
            model.RecordTriple(360.0 * i / samples, {unit(random), unit(random), unit(random)});
        if (setup.zDown) {
            t[1] = static_cast<std::int16_t>(-t[1]);
            t[2] = static_cast<std::int16_t>(-t[2]);
        }
        calib.AddSample(t[0], t[1], t[2], setup.zDown);
    }
}

// A circle of `radius` counts around (cx, cy), `samples` points.
void Circle(CCompassCalib& calib, double cx, double cy, double radius, int samples,
            double xStretch = 1.0) {
    for (int i = 0; i < samples; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / samples;
        calib.AddSample(
            static_cast<std::int16_t>(std::lround(cx + xStretch * radius * std::cos(a))),
            static_cast<std::int16_t>(std::lround(cy + radius * std::sin(a))), 0, false);
    }
}

TEST(CompassCalib, NeedsFiveGroupsOfEightSamples) {
    CCompassCalib calib;
    calib.StartRun(CalibrationStage::kCompass, false, kIdentityWords);
    Circle(calib, 0, 0, 100, 39);
    EXPECT_FALSE(calib.Compute());
    EXPECT_FALSE(calib.LastError().empty());
    calib.StartRun(CalibrationStage::kCompass, false, kIdentityWords);
    Circle(calib, 0, 0, 100, 40);
    EXPECT_TRUE(calib.Compute()) << calib.LastError();
}

TEST(CompassCalib, OneRotationFindsTheCircleCentre) {
    CCompassCalib calib;
    calib.StartRun(CalibrationStage::kCompass, false, kIdentityWords);
    Circle(calib, 50, -20, 100, 800);
    ASSERT_TRUE(calib.Compute()) << calib.LastError();
    EXPECT_NEAR(calib.K()[9], 0.5, 0.01);
    EXPECT_NEAR(calib.K()[10], -0.2, 0.01);
    EXPECT_NEAR(calib.EstimatedMaxError(), 0.0, 0.1);
    EXPECT_EQ(calib.DisplayedMaxError(), 1.0);
}

TEST(CompassCalib, EllipseGivesTheEstimatedHeadingError) {
    CCompassCalib calib;
    calib.StartRun(CalibrationStage::kCompass, false, kIdentityWords);
    Circle(calib, 0, 0, 2000, 8 * 360, 1.1);
    ASSERT_TRUE(calib.Compute());
    EXPECT_NEAR(calib.EstimatedMaxError(), 2.54, 0.01);
}

// Stage 10 against the simulated instrument: the hard-iron offset is recovered within
// 0.05 (5 counts) whether level and quiet, noisy, or turned upside down.
TEST(CompassCalib, OneRotationRecoversTheHardIronOffset) {
    struct Case {
        const char* what;
        bool zDown;
        double noise;
        double expectedY;  // counts / 100, in the instrument's frame
    };
    const Case cases[] = {
        {"level", false, 0.0, -2.10},
        {"noisy", false, 15.0, -2.10},
        {"upside down", true, 5.0, 2.10},
    };
    for (const auto& c : cases) {
        sim::MagnetometerSetup setup;
        setup.hardIron = {340.0, -210.0, 120.0};
        setup.noise = c.noise;
        setup.zDown = c.zDown;
        CCompassCalib calib;
        calib.StartRun(CalibrationStage::kCompass, false, kIdentityWords);
        Rotate(calib, setup);
        ASSERT_TRUE(calib.Compute()) << c.what << ": " << calib.LastError();
        EXPECT_NEAR(calib.K()[9], 3.40, 0.05) << c.what;
        EXPECT_NEAR(calib.K()[10], c.expectedY, 0.05) << c.what;
    }
}

// A tilted instrument with the tilt compensation on: the offset found is the hard iron
// rotated level with the same pitch and roll.
TEST(CompassCalib, TiltCompensatedRotationRecoversTheLevelledOffset) {
    sim::MagnetometerSetup setup;
    setup.hardIron = {300.0, 150.0, -200.0};
    setup.pitch = 12.0;
    setup.roll = -7.0;
    setup.noise = 5.0;
    const HeadMatrixWords head = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    CCoordTrans trans;
    const sim::MagnetometerModel model(setup);
    CCompassCalib calib;
    calib.StartRun(CalibrationStage::kCompass, false, kIdentityWords);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 800; ++i) {
        const auto t = model.RecordTriple(0.45 * i, {unit(random), unit(random), unit(random)});
        const auto level =
            trans.TiltCompensateCompass(head, false, setup.pitch, setup.roll, t[0], t[1], t[2]);
        ASSERT_TRUE(level);
        calib.AddSample(static_cast<std::int16_t>((*level)[0]),
                        static_cast<std::int16_t>((*level)[1]),
                        static_cast<std::int16_t>((*level)[2]), false);
    }
    ASSERT_TRUE(calib.Compute()) << calib.LastError();
    const auto offset =
        trans.TiltCompensateCompass(head, false, setup.pitch, setup.roll, 300, 150, -200);
    ASSERT_TRUE(offset);
    EXPECT_NEAR(calib.K()[9], (*offset)[0] / 100.0, 0.05);
    EXPECT_NEAR(calib.K()[10], (*offset)[1] / 100.0, 0.05);
}

TEST(CompassCalib, StageTenSaveSubtractsTheResidualFromTheStoredOffsets) {
    CCompassCalib calib;
    CompassWords stored = kIdentityWords;
    stored[9] = 120;
    stored[10] = -40;
    stored[11] = 9;
    calib.StartRun(CalibrationStage::kCompass, false, stored);
    Circle(calib, 50, -20, 1000, 800);
    ASSERT_TRUE(calib.Compute());
    const auto words = calib.SaveToHead(stored);
    ASSERT_TRUE(words) << calib.LastError();
    EXPECT_EQ((*words)[9], 70);
    EXPECT_EQ((*words)[10], -20);
    EXPECT_EQ((*words)[11], 9) << "the Z offset is left as it is";
    EXPECT_EQ((*words)[0], 0x7FFF) << "the matrix is kept without axis scaling";
}

TEST(CompassCalib, StageTenSaveRefusesAnOffsetBeyondItsWord) {
    CCompassCalib calib;
    CompassWords stored = kIdentityWords;
    stored[9] = -32000;
    calib.StartRun(CalibrationStage::kCompass, false, stored);
    Circle(calib, 2000, 0, 1000, 800);
    ASSERT_TRUE(calib.Compute());
    EXPECT_FALSE(calib.SaveToHead(stored)) << "-32000 - 2000 does not fit a word";
    EXPECT_FALSE(calib.LastError().empty());
}

TEST(CompassCalib, AxisScalingEqualisesTheLongerAxis) {
    CCompassCalib calib;
    calib.StartRun(CalibrationStage::kCompass, true, kIdentityWords);
    Circle(calib, 0, 0, 2000, 8 * 360, 1.25);
    ASSERT_TRUE(calib.Compute()) << calib.LastError();
    EXPECT_NEAR(calib.K()[0], 0.8, 0.005);
    const auto words = calib.SaveToHead(kIdentityWords);
    ASSERT_TRUE(words);
    EXPECT_NEAR((*words)[0], 0.8 * 32767, 170);
    EXPECT_EQ((*words)[4], 0x7FFF);
}

// Both rotations of the magnetometer calibration: Z axis down, then up.
void TwoRotations(CCompassCalib& calib, sim::MagnetometerSetup setup) {
    setup.zDown = true;
    calib.StartRun(CalibrationStage::kZDown, false, kIdentityWords);
    Rotate(calib, setup);
    ASSERT_TRUE(calib.Compute()) << calib.LastError();
    setup.zDown = false;
    calib.StartRun(CalibrationStage::kZUp, false, kIdentityWords);
    Rotate(calib, setup, 800, 11);
    ASSERT_TRUE(calib.Compute()) << calib.LastError();
}

// Two rotations against a housing with hard iron, unequal X/Y gain and X-Z, Y-Z coupling:
// the coupling and the gain ratio come back within 1 %, and the corrected horizontal field of
// both rotations is a circle around 0 within 1 % of its radius.
TEST(CompassCalib, TwoRotationsRecoverTheMatrixAndHardIron) {
    sim::MagnetometerSetup setup;
    setup.hardIron = {250.0, -180.0, 90.0};
    setup.softIron = {0.95, 0, 0.06, 0, 1.05, -0.04, 0, 0, 1.0};
    for (const double noise : {0.0, 10.0}) {
        setup.noise = noise;
        CCompassCalib calib;
        ASSERT_NO_FATAL_FAILURE(TwoRotations(calib, setup));

        const auto& k = calib.K();
        EXPECT_DOUBLE_EQ(k[0], 1.0);
        EXPECT_NEAR(k[2], -0.06, 0.01) << "noise " << noise;
        EXPECT_NEAR(k[4], 0.95 / 1.05, 0.01);
        EXPECT_NEAR(k[5], 0.04, 0.01);
        EXPECT_EQ(k[11], 0.0);

        const auto words = calib.SaveToHead(kIdentityWords);
        ASSERT_TRUE(words) << calib.LastError();
        EXPECT_EQ((*words)[9], -std::lround(k[9] * 100));
        // The instrument's correction: matrix times reading plus the offset words.
        const double radius = 0.95 * setup.horizontalField;
        for (const bool down : {true, false}) {
            setup.zDown = down;
            setup.noise = 0.0;
            const sim::MagnetometerModel model(setup);
            for (int deg = 0; deg < 360; deg += 15) {
                auto t = model.RecordTriple(deg, {0.5, 0.5, 0.5});
                if (down) {
                    t[1] = static_cast<std::int16_t>(-t[1]);
                    t[2] = static_cast<std::int16_t>(-t[2]);
                }
                const double x = k[0] * t[0] + k[1] * t[1] + k[2] * t[2] - k[9] * 100;
                const double y = k[3] * t[0] + k[4] * t[1] + k[5] * t[2] - k[10] * 100;
                EXPECT_NEAR(std::hypot(x, y), radius, 0.01 * radius)
                    << (down ? "down " : "up ") << deg << " noise " << noise;
            }
        }
    }
}

// A housing that reads X stronger than Y: the matrix is scaled so that its largest element is
// 1 (a matrix word holds no more), and the instrument's correction still gives a circle.
TEST(CompassCalib, TwoRotationsOfAStrongerXAxisFitTheMatrixWords) {
    sim::MagnetometerSetup setup;
    setup.hardIron = {250.0, -180.0, 90.0};
    setup.softIron = {1.05, 0, 0.02, 0, 0.95, -0.02, 0, 0, 1.0};
    CCompassCalib calib;
    ASSERT_NO_FATAL_FAILURE(TwoRotations(calib, setup));

    const auto& k = calib.K();
    EXPECT_NEAR(k[0], 0.95 / 1.05, 0.01);
    EXPECT_DOUBLE_EQ(k[4], 1.0);
    const auto words = calib.SaveToHead(kIdentityWords);
    ASSERT_TRUE(words) << calib.LastError();
    EXPECT_EQ((*words)[4], 0x7FFF);
    const double radius = 0.95 * setup.horizontalField;
    const sim::MagnetometerModel model(setup);
    for (int deg = 0; deg < 360; deg += 15) {
        const auto t = model.RecordTriple(deg, {0.5, 0.5, 0.5});
        const double x = k[0] * t[0] + k[1] * t[1] + k[2] * t[2] - k[9] * 100;
        const double y = k[3] * t[0] + k[4] * t[1] + k[5] * t[2] - k[10] * 100;
        EXPECT_NEAR(std::hypot(x, y), radius, 0.02 * radius) << deg;
    }
}

TEST(CompassCalib, SecondRotationWithoutTheFirstFails) {
    CCompassCalib calib;
    calib.StartRun(CalibrationStage::kZUp, false, kIdentityWords);
    Rotate(calib, sim::MagnetometerSetup{});
    EXPECT_FALSE(calib.Compute());
}

// Degenerate data never becomes a calibration: the results keep their previous values.
TEST(CompassCalib, DegenerateSamplesFailAndKeepTheResults) {
    CCompassCalib calib;
    calib.StartRun(CalibrationStage::kCompass, false, kIdentityWords);
    for (int i = 0; i < 80; ++i) calib.AddSample(100, 100, 100, false);  // not rotated at all
    EXPECT_FALSE(calib.Compute());
    EXPECT_EQ(calib.K()[9], 0.0);

    // A first rotation with no Z change between the two rotations: zero denominator.
    CCompassCalib flat;
    flat.StartRun(CalibrationStage::kZDown, false, kIdentityWords);
    Circle(flat, 0, 0, 1000, 400);
    ASSERT_TRUE(flat.Compute());
    flat.StartRun(CalibrationStage::kZUp, false, kIdentityWords);
    Circle(flat, 0, 0, 1000, 400);
    EXPECT_FALSE(flat.Compute());
    EXPECT_EQ(flat.K()[2], 0.0);

    // A singular stored matrix with axis scaling: the centre cannot be taken through it.
    CCompassCalib singular;
    CompassWords zero{};
    singular.StartRun(CalibrationStage::kCompass, true, zero);
    Circle(singular, 10, 10, 1000, 400);
    EXPECT_FALSE(singular.Compute());

    // A matrix whose X scale is not positive cannot be normalised.
    CCompassCalib negative;
    CompassWords flipped = kIdentityWords;
    flipped[0] = -0x7FFF;
    negative.StartRun(CalibrationStage::kZDown, false, flipped);
    Circle(negative, 0, 0, 1000, 400);
    EXPECT_FALSE(negative.Compute());
}

TEST(CompassCalib, AxisStagesCountBadSamples) {
    CCompassCalib calib;
    calib.StartRun(CalibrationStage::kYAxis, false, kIdentityWords);
    calib.AddSample(1000, 50, 0, false);   // y is 5 % of the field
    calib.AddSample(1000, 200, 0, false);  // y is 20 %
    EXPECT_EQ(calib.BadSampleCount(), 1);
    calib.StartRun(CalibrationStage::kCompass, false, kIdentityWords);
    calib.AddSample(0, 1000, 0, false);
    EXPECT_EQ(calib.BadSampleCount(), 0);
}

TEST(CompassCalib, HeadWordsRoundTrip) {
    config::HeadRecord head{};
    CompassWords words = {1, -2, 3, -4, 5, -6, 7, -8, 9, 120, -130, 140};
    WriteCompassWords(head, words);
    EXPECT_EQ(head[150], 1);
    EXPECT_EQ(head[168], 120);
    EXPECT_EQ(ReadCompassWords(head), words);
    EXPECT_EQ(ResetCompassWords(), kIdentityWords);
}

}  // namespace
}  // namespace hydrel::calib
