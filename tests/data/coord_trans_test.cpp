/*
 * Tests CCoordTrans, which maps three-component triples between the BEAM, XYZ and ENU systems.
 * SetupFromHead builds the matrices from nine head-matrix words, where 4096 reads as 1, and a
 * down-looking flag; SetAttitude then adds heading, pitch and roll, which change the result only
 * when ENU is one end. Transform applies the result matrix, and on failure returns false and sets
 * LastError. The tests check exact matrices, traced vectors, round trips, in-place use, failure
 * reporting and recovery, and the compass tilt compensation that rounds to integers.
 */
#include "data/coord_trans.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace hydrel {
namespace {

using math::Matrix;
using Triple = std::array<double, 3>;

// Each diagonal word reads as 1, so the beam matrix is the identity and BEAM and XYZ coincide; any
// change in the output then comes from orientation or attitude alone.
constexpr HeadMatrixWords kIdentityHead = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};

// The default Hydrel head matrix words 0x0B50, 0x0B50, 0, 0xF4B0, 2896, 0, 0xF4B0, 0xF4B0,
// 5792: a = 2896 / 4096 = 0.70703125, T = [a, a, 0; -a, a, 0; -a, -a, 2a].
constexpr HeadMatrixWords kHydrelHead = {2896, 2896, 0, -2896, 2896, 0, -2896, -2896, 5792};
// 2896 / 4096 is an exact binary fraction, so the beam matrices below can be compared with
// EXPECT_EQ without rounding trouble.
constexpr double kA = 0.70703125;

const Matrix kIdentity(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});

// A failed Transform is reported together with LastError, but the test goes on with the
// zero-initialised output rather than stopping.
Triple Apply(CCoordTrans& trans, const Triple& input) {
    Triple output{};
    EXPECT_TRUE(trans.Transform(input, output)) << trans.LastError();
    return output;
}

// For results that pass through sines and cosines, where exact equality fails on residues near
// 1e-16; the default tolerance is 1e-12.
void ExpectNear(const Triple& actual, const Triple& expected, double tolerance = 1e-12) {
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }
}

// Without SetAttitude the heading is 0, which is not the identity but a quarter turn: (1, 0, 0)
// lands on (0, 1, 0). The comparison is exact, so the built matrix carries no rounding residue.
TEST(CoordTrans, HeadingZeroIsAnExactQuarterTurn) {
    CCoordTrans trans;
    ASSERT_TRUE(
        trans.SetupFromHead(CoordinateSystem::XYZ, CoordinateSystem::ENU, kIdentityHead, false));
    EXPECT_EQ(trans.HeadingMatrix(), Matrix(3, 3, {0, -1, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Apply(trans, {1, 0, 0}), (Triple{0, 1, 0}));
}

// Heading 90 gives the identity, so heading is measured a quarter turn away from the XYZ x axis;
// any triple passes through unchanged.
TEST(CoordTrans, HeadingNinetyIsTheIdentity) {
    CCoordTrans trans;
    ASSERT_TRUE(
        trans.SetupFromHead(CoordinateSystem::XYZ, CoordinateSystem::ENU, kIdentityHead, false));
    ASSERT_TRUE(trans.SetAttitude(90, 0, 0));
    EXPECT_EQ(trans.HeadingMatrix(), kIdentity);
    EXPECT_EQ(Apply(trans, {1.5, -2.25, 3}), (Triple{1.5, -2.25, 3}));
}

// BEAM to XYZ uses the head matrix as given for either flag. With the identity head, the
// down-looking form would negate Y and Z, so the unchanged output shows that form is not used on
// this path and that attitude has no effect.
TEST(CoordTrans, BeamToXyzWithIdentityHeadIgnoresOrientationAndAttitude) {
    for (const bool down : {false, true}) {
        CCoordTrans trans;
        ASSERT_TRUE(trans.SetupFromHead(CoordinateSystem::BEAM, CoordinateSystem::XYZ,
                                        kIdentityHead, down));
        ASSERT_TRUE(trans.SetAttitude(123.4, 10, -20));
        EXPECT_EQ(Apply(trans, {0.25, -1, 7}), (Triple{0.25, -1, 7})) << "down " << down;
        // Neither system is ENU: heading and tilt matrices are not built.
        EXPECT_EQ(trans.HeadingMatrix(), Matrix(3, 3));
    }
}

// Down-looking multiplies the heading-0 quarter turn by diag(1, -1, -1), negating its Y and Z
// columns: (0, 1, 0) now goes to (1, 0, 0) instead of (-1, 0, 0), and Z points down.
TEST(CoordTrans, XyzToEnuDownLookingNegatesYAndZColumns) {
    CCoordTrans trans;
    ASSERT_TRUE(
        trans.SetupFromHead(CoordinateSystem::XYZ, CoordinateSystem::ENU, kIdentityHead, true));
    EXPECT_EQ(trans.ResultMatrix(), Matrix(3, 3, {0, 1, 0, 1, 0, 0, 0, 0, -1}));
    EXPECT_EQ(Apply(trans, {0, 1, 0}), (Triple{1, 0, 0}));
    EXPECT_EQ(Apply(trans, {0, 0, 1}), (Triple{0, 0, -1}));
}

// Equal end systems give the identity even with a non-identity head, the down flag set and a
// non-zero attitude.
TEST(CoordTrans, SameSystemIsTheIdentity) {
    CCoordTrans trans;
    ASSERT_TRUE(
        trans.SetupFromHead(CoordinateSystem::ENU, CoordinateSystem::ENU, kHydrelHead, true));
    ASSERT_TRUE(trans.SetAttitude(200, 5, 5));
    EXPECT_EQ(trans.ResultMatrix(), kIdentity);
}

// BeamMatrix is the head words divided by 4096. BeamMatrixDown is the same matrix with its second
// and third rows negated.
TEST(CoordTrans, HydrelHeadBeamMatrixAndItsDownLookingForm) {
    CCoordTrans trans;
    ASSERT_TRUE(
        trans.SetupFromHead(CoordinateSystem::BEAM, CoordinateSystem::XYZ, kHydrelHead, true));
    EXPECT_EQ(trans.BeamMatrix(), Matrix(3, 3, {kA, kA, 0, -kA, kA, 0, -kA, -kA, 2 * kA}));
    EXPECT_EQ(trans.BeamMatrixDown(), Matrix(3, 3, {kA, kA, 0, kA, -kA, 0, kA, kA, -2 * kA}));
}

// Beams (1, 2, 3) through the Hydrel head: T v = (3a, a, 3a), Tdown v = (3a, -a, -3a).
// Heading 180 turns (x, y, z) into (y, -x, z); roll 90 at heading 90 turns it into (x, -z, y).
TEST(CoordTrans, BeamToEnuWithTheHydrelHead) {
    struct Case {
        double heading, pitch, roll;
        bool down;
        Triple enu;
    };
    const Case cases[] = {
        {180, 0, 0, false, {kA, -3 * kA, 3 * kA}},
        {180, 0, 0, true, {-kA, -3 * kA, -3 * kA}},
        {90, 0, 90, false, {3 * kA, -3 * kA, kA}},
        {90, 0, 90, true, {3 * kA, 3 * kA, -kA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "heading " << c.heading << " roll " << c.roll << " down " << c.down);
        CCoordTrans trans;
        // A fresh object for each case, so no attitude or orientation carries over from the case
        // before.
        ASSERT_TRUE(trans.SetupFromHead(CoordinateSystem::BEAM, CoordinateSystem::ENU, kHydrelHead,
                                        c.down));
        ASSERT_TRUE(trans.SetAttitude(c.heading, c.pitch, c.roll));
        // Tolerant comparison, because the rotation at 180 and 90 degrees leaves tiny sine
        // residues in the zero terms.
        ExpectNear(Apply(trans, {1, 2, 3}), c.enu);
    }
}

// At heading 90 only the pitch acts: a positive pitch of 90 raises x to up, (1, 0, 0) to (0, 0,
// 1), and tips z back to (-1, 0, 0).
TEST(CoordTrans, PitchTiltsXTowardsUp) {
    CCoordTrans trans;
    ASSERT_TRUE(
        trans.SetupFromHead(CoordinateSystem::XYZ, CoordinateSystem::ENU, kIdentityHead, false));
    ASSERT_TRUE(trans.SetAttitude(90, 90, 0));
    ExpectNear(Apply(trans, {1, 0, 0}), {0, 0, 1});
    ExpectNear(Apply(trans, {0, 0, 1}), {-1, 0, 0});
}

TEST(CoordTrans, RoundTripsAtAnArbitraryAttitude) {
    const Triple original = {0.31, -1.7, 0.05};
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "down" : "up");
        CCoordTrans forward;
        CCoordTrans backward;
        ASSERT_TRUE(
            forward.SetupFromHead(CoordinateSystem::XYZ, CoordinateSystem::ENU, kHydrelHead, down));
        ASSERT_TRUE(backward.SetupFromHead(CoordinateSystem::ENU, CoordinateSystem::XYZ,
                                           kHydrelHead, down));
        // Both objects take the same attitude, so the ENU to XYZ object must undo the forward one
        // to within 1e-12.
        ASSERT_TRUE(forward.SetAttitude(237.5, 12.3, -8.7));
        ASSERT_TRUE(backward.SetAttitude(237.5, 12.3, -8.7));
        const Triple enu = Apply(forward, original);
        ExpectNear(Apply(backward, enu), original);

        // The attitude really moved the triple somewhere else.
        EXPECT_GT(std::abs(enu[0] - original[0]) + std::abs(enu[1] - original[1]), 0.1);

        // The same through the beams.
        ASSERT_TRUE(forward.SetupFromHead(CoordinateSystem::BEAM, CoordinateSystem::ENU,
                                          kHydrelHead, down));
        ASSERT_TRUE(backward.SetupFromHead(CoordinateSystem::ENU, CoordinateSystem::BEAM,
                                           kHydrelHead, down));
        ASSERT_TRUE(forward.SetAttitude(237.5, 12.3, -8.7));
        ASSERT_TRUE(backward.SetAttitude(237.5, 12.3, -8.7));
        ExpectNear(Apply(backward, Apply(forward, original)), original);
    }
}

// Input and output are the same array, so Transform must read all three inputs before writing any
// of them: (1, 2, 3) through the heading-0 quarter turn gives (-2, 1, 3).
TEST(CoordTrans, TransformMayWorkInPlace) {
    CCoordTrans trans;
    ASSERT_TRUE(
        trans.SetupFromHead(CoordinateSystem::XYZ, CoordinateSystem::ENU, kIdentityHead, false));
    Triple values = {1, 2, 3};
    ASSERT_TRUE(trans.Transform(values, values));
    EXPECT_EQ(values, (Triple{-2, 1, 3}));
}

TEST(CoordTrans, SingularHeadFailsWithTheMatrixErrorText) {
    // Third row equals the first: no inverse.
    constexpr HeadMatrixWords kSingularHead = {4096, 0, 0, 0, 4096, 0, 4096, 0, 0};
    // Both directions into BEAM need the inverse of the head matrix, so both fail with the matrix
    // error text.
    for (const CoordinateSystem to_beam_from : {CoordinateSystem::XYZ, CoordinateSystem::ENU}) {
        CCoordTrans trans;
        EXPECT_FALSE(
            trans.SetupFromHead(to_beam_from, CoordinateSystem::BEAM, kSingularHead, false));
        EXPECT_EQ(trans.LastError(), "Inversion of a singular matrix");
        // No half-finished matrix is applied afterwards.
        Triple output = {9, 9, 9};
        // The failed setup leaves no matrix in use: Transform refuses and writes nothing, so the
        // nines stay.
        EXPECT_FALSE(trans.Transform(Triple{1, 2, 3}, output));
        EXPECT_EQ(output, (Triple{9, 9, 9}));
    }
    // The other direction needs no inverse.
    CCoordTrans trans;
    // BEAM to XYZ only multiplies by the head matrix, so a singular head is accepted there.
    EXPECT_TRUE(
        trans.SetupFromHead(CoordinateSystem::BEAM, CoordinateSystem::XYZ, kSingularHead, false));
}

TEST(CoordTrans, FailureStatesAreReported) {
    CCoordTrans trans;
    Triple output{};
    EXPECT_FALSE(trans.Transform(Triple{1, 2, 3}, output));  // nothing set up yet

    // Setup checks the shape of a given matrix: a 2x3 matrix is refused with the index error from
    // the matrix code.
    EXPECT_FALSE(trans.Setup(CoordinateSystem::BEAM, CoordinateSystem::XYZ, Matrix(2, 3), false));
    EXPECT_EQ(trans.LastError(), "Matrix index out of range!");

    // A 4x4 matrix is accepted at setup, and the mismatch only shows when it meets the 3-component
    // triple in Transform.
    EXPECT_TRUE(trans.Setup(CoordinateSystem::BEAM, CoordinateSystem::XYZ, Matrix(4, 4), false));
    EXPECT_FALSE(trans.Transform(Triple{1, 2, 3}, output));
    EXPECT_EQ(trans.LastError(), "Inconsistent matrix sizes in multiplication!");

    // 3 is outside the named systems, so setup fails with its own error text.
    EXPECT_FALSE(trans.SetupFromHead(static_cast<CoordinateSystem>(3), CoordinateSystem::XYZ,
                                     kIdentityHead, false));
    EXPECT_EQ(trans.LastError(), "Unknown coordinate system");

    // A good setup brings the object back.
    EXPECT_TRUE(
        trans.SetupFromHead(CoordinateSystem::BEAM, CoordinateSystem::XYZ, kIdentityHead, false));
    // Errors do not latch: one good setup makes Transform succeed again.
    EXPECT_TRUE(trans.Transform(Triple{1, 2, 3}, output));
}

TEST(CoordTrans, CompassTiltCompensation) {
    struct Case {
        bool down;
        double pitch, roll;
        std::int16_t x, y, z;
        std::array<int, 3> expected;
    };
    const Case cases[] = {
        {false, 0, 0, 100, -200, 300, {100, -200, 300}},  // level: unchanged
        {true, 0, 0, 100, 200, 300, {100, -200, -300}},   // down-looking: Y and Z reversed
        {false, 0, 90, 10, 20, 30, {10, -30, 20}},        // rolled on its side
        {false, 0, 45, 0, 100, 0, {0, 71, 71}},           // 70.71 rounds to 71
        {false, 0, 45, 0, -100, 0, {0, -71, -71}},        // and -70.71 to -71
        {false, 90, 0, 0, 0, 32767, {-32767, 0, 0}},      // full scale stays in range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pitch " << c.pitch << " roll " << c.roll << " down " << c.down);
        CCoordTrans trans;
        // The compensated X, Y and Z come back as an optional triple of ints rounded to the
        // nearest value, so -70.71 gives -71 rather than truncating to -70; an empty optional
        // means failure, with the reason in LastError.
        const auto level =
            trans.TiltCompensateCompass(kHydrelHead, c.down, c.pitch, c.roll, c.x, c.y, c.z);
        ASSERT_TRUE(level.has_value()) << trans.LastError();
        EXPECT_EQ(*level, c.expected);
    }
}

TEST(CoordTrans, CompassTiltCompensationRepeatsOnOneObject) {
    // The online stream keeps one object and calls it for every sensor record.
    CCoordTrans trans;
    for (int i = 0; i < 3; ++i) {
        // Odd passes are down-looking and reverse Y and Z, giving (1, -2, -3); even passes are
        // level and up-looking and return (1, 2, 3). Each result depends only on its own
        // arguments, not on the call before.
        const auto level = trans.TiltCompensateCompass(kHydrelHead, i % 2 == 1, 0, 0, 1, 2, 3);
        ASSERT_TRUE(level.has_value());
        EXPECT_EQ(*level,
                  i % 2 == 1 ? (std::array<int, 3>{1, -2, -3}) : (std::array<int, 3>{1, 2, 3}));
    }
}

}  // namespace
}  // namespace hydrel
