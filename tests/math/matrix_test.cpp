#include "math/matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace hydrel::math {
namespace {

// The text of the matrix_error thrown by `action`, or "" when none is thrown.
template <typename Action>
std::string ErrorOf(Action action) {
    try {
        action();
    } catch (const matrix_error& error) {
        return error.what();
    }
    return "";
}

TEST(Matrix, ConstructsZerosOrGivenValuesRowByRow) {
    const Matrix zeros(2, 3);
    EXPECT_EQ(zeros, Matrix(2, 3, {0, 0, 0, 0, 0, 0}));

    const Matrix m(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(m.rows(), 2u);
    EXPECT_EQ(m.cols(), 3u);
    EXPECT_EQ(m.element(0, 2), 3.0);
    EXPECT_EQ(m.element(1, 0), 4.0);

    // Too few values leave zeros behind; surplus values are ignored.
    EXPECT_EQ(Matrix(2, 2, {7}), Matrix(2, 2, {7, 0, 0, 0}));
    EXPECT_EQ(Matrix(1, 2, {1, 2, 3}), Matrix(1, 2, {1, 2}));
}

TEST(Matrix, IndexOutOfRangeThrows) {
    Matrix m(3, 3);
    const Matrix& constant = m;
    EXPECT_EQ(ErrorOf([&] { m.element(3, 0); }), "Matrix index out of range!");
    EXPECT_EQ(ErrorOf([&] { m.element(0, 3); }), "Matrix index out of range!");
    EXPECT_EQ(ErrorOf([&] { constant.element(3, 0); }), "Matrix index out of range!");
    EXPECT_EQ(ErrorOf([&] { m.element(2, 2); }), "");

    // A logic error for callers that catch the standard hierarchy.
    EXPECT_THROW(m.element(3, 0), std::logic_error);
}

TEST(Matrix, CopyOnWrite) {
    Matrix original(2, 2, {1, 2, 3, 4});
    Matrix copy = original;
    copy.element(0, 1) = 20;
    EXPECT_EQ(original, Matrix(2, 2, {1, 2, 3, 4}));
    EXPECT_EQ(copy, Matrix(2, 2, {1, 20, 3, 4}));

    // The other direction, and through assignment.
    Matrix assigned;
    assigned = original;
    original.element(1, 1) = 40;
    EXPECT_EQ(assigned, Matrix(2, 2, {1, 2, 3, 4}));

    // Whole-matrix changes unshare as well.
    Matrix zeroed = assigned;
    zeroed.zero();
    EXPECT_EQ(assigned, Matrix(2, 2, {1, 2, 3, 4}));
    Matrix unit = assigned;
    unit.identity();
    EXPECT_EQ(assigned, Matrix(2, 2, {1, 2, 3, 4}));
    Matrix scaled = assigned;
    scaled *= Matrix(2, 2, {2, 0, 0, 2});
    EXPECT_EQ(assigned, Matrix(2, 2, {1, 2, 3, 4}));
    EXPECT_EQ(scaled, Matrix(2, 2, {2, 4, 6, 8}));
}

TEST(Matrix, IdentityBecomesSquareOfTheSmallerSize) {
    Matrix wide(2, 3, {5, 5, 5, 5, 5, 5});
    wide.identity();
    EXPECT_EQ(wide, Matrix(2, 2, {1, 0, 0, 1}));

    Matrix tall(3, 1, {5, 5, 5});
    tall.identity();
    EXPECT_EQ(tall, Matrix(1, 1, {1}));
}

TEST(Matrix, ResizeKeepsElementsOnlyWhenTheShapeStays) {
    Matrix m(2, 2, {1, 2, 3, 4});
    m.resize(2, 2);
    EXPECT_EQ(m, Matrix(2, 2, {1, 2, 3, 4}));
    m.resize(3, 1);
    EXPECT_EQ(m, Matrix(3, 1));
}

TEST(Matrix, AssignElementsCopiesWithoutSharing) {
    const Matrix source(2, 2, {1, 2, 3, 4});
    Matrix target(3, 1);
    target.assign_elements(source);
    EXPECT_EQ(target, source);
    target.element(0, 0) = 9;
    EXPECT_EQ(source, Matrix(2, 2, {1, 2, 3, 4}));

    Matrix shared = source;
    shared.assign_elements(source);
    shared.element(1, 1) = 9;
    EXPECT_EQ(source, Matrix(2, 2, {1, 2, 3, 4}));
}

TEST(Matrix, Transpose) {
    const Matrix m(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(transpose(m), Matrix(3, 2, {1, 4, 2, 5, 3, 6}));
}

TEST(Matrix, ProductOfNonSquareShapes) {
    const Matrix a(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix b(3, 2, {7, 8, 9, 10, 11, 12});
    EXPECT_EQ(a * b, Matrix(2, 2, {58, 64, 139, 154}));
    EXPECT_EQ(b * a, Matrix(3, 3, {39, 54, 69, 49, 68, 87, 59, 82, 105}));

    // Multiply-assign changes the shape to rows x b.cols.
    Matrix c = a;
    c *= b;
    EXPECT_EQ(c, Matrix(2, 2, {58, 64, 139, 154}));
    Matrix column = Matrix(2, 2, {1, 2, 3, 4});
    column *= Matrix(2, 1, {1, -1});
    EXPECT_EQ(column, Matrix(2, 1, {-1, -1}));
}

TEST(Matrix, ProductWithItselfReadsTheOldElements) {
    Matrix m(2, 2, {1, 2, 3, 4});
    m *= m;
    EXPECT_EQ(m, Matrix(2, 2, {7, 10, 15, 22}));

    Matrix n(2, 2, {1, 2, 3, 4});
    n.assign_product(n, n);
    EXPECT_EQ(n, Matrix(2, 2, {7, 10, 15, 22}));

    Matrix p(2, 2, {1, 2, 3, 4});
    const Matrix shared = p;
    p.assign_product(shared, Matrix(2, 2, {0, 1, 1, 0}));
    EXPECT_EQ(p, Matrix(2, 2, {2, 1, 4, 3}));
    EXPECT_EQ(shared, Matrix(2, 2, {1, 2, 3, 4}));
}

TEST(Matrix, InconsistentSizesThrow) {
    Matrix a(3, 2);
    const Matrix b(3, 3);
    EXPECT_EQ(ErrorOf([&] { a *= b; }), "Inconsistent matrix sizes in multiplication!");
    EXPECT_EQ(ErrorOf([&] { (void)(a * b); }), "Inconsistent matrix sizes in multiplication!");
    EXPECT_EQ(a, Matrix(3, 2));  // left as it was
}

TEST(Matrix, InverseOfASwapNeedsARowSwapAndIsItself) {
    const Matrix swap(2, 2, {0, 1, 1, 0});
    EXPECT_EQ(swap.inverse(), swap);
}

TEST(Matrix, InverseOfAKnown3x3) {
    // Integer inverse: det = 1.
    const Matrix m(3, 3, {1, 2, 3, 0, 1, 4, 5, 6, 0});
    const Matrix expected(3, 3, {-24, 18, 5, 20, -15, -4, -5, 4, 1});
    const Matrix inverse = m.inverse();
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(inverse.element(i, j), expected.element(i, j), 1e-12) << i << "," << j;
        }
    }
    // inverse() leaves its operand alone.
    EXPECT_EQ(m, Matrix(3, 3, {1, 2, 3, 0, 1, 4, 5, 6, 0}));
}

TEST(Matrix, AssignInverseReducesTheOperandToTheIdentity) {
    Matrix operand(2, 2, {4, 7, 2, 6});
    Matrix result;
    result.assign_inverse(operand);
    EXPECT_EQ(operand, Matrix(2, 2, {1, 0, 0, 1}));
    EXPECT_NEAR(result.element(0, 0), 0.6, 1e-15);
    EXPECT_NEAR(result.element(0, 1), -0.7, 1e-15);
    EXPECT_NEAR(result.element(1, 0), -0.2, 1e-15);
    EXPECT_NEAR(result.element(1, 1), 0.4, 1e-15);

    // Inverting in place works on a copy of the old elements.
    Matrix self(2, 2, {0, 2, 4, 0});
    self.assign_inverse(self);
    EXPECT_EQ(self, Matrix(2, 2, {0, 0.25, 0.5, 0}));
}

TEST(Matrix, PivotingPicksTheLargestAndTheFirstOnATie) {
    // Column 0 holds -1, 2, -2: the pivot is row 1, the first of the two largest. With that
    // choice every intermediate value is exact and the integer inverse comes out exactly;
    // pivoting on row 0 (first non-zero) or on row 2 (last of the largest) leaves rounding
    // errors in every element.
    const Matrix m(3, 3, {-1, -4, 8, 2, 5, -8, -2, -3, 3});
    EXPECT_EQ(m.inverse(), Matrix(3, 3, {-9, -12, -8, 10, 13, 8, 4, 5, 3}));
}

TEST(Matrix, InversionFailures) {
    EXPECT_EQ(ErrorOf([] { (void)Matrix(2, 3).inverse(); }), "Inversion of a non-square matrix");
    const Matrix zero_column(3, 3, {1, 0, 2, 3, 0, 4, 5, 0, 6});
    EXPECT_EQ(ErrorOf([&] { (void)zero_column.inverse(); }), "Inversion of a singular matrix");
    // Dependent rows reach a zero pivot only during elimination.
    const Matrix dependent(2, 2, {1, 2, 2, 4});
    EXPECT_EQ(ErrorOf([&] { (void)dependent.inverse(); }), "Inversion of a singular matrix");
}

TEST(Matrix, EmptyMatrix) {
    const Matrix empty;
    EXPECT_EQ(empty.rows(), 0u);
    EXPECT_EQ(empty.inverse(), Matrix());
    EXPECT_EQ(Matrix(2, 0) * Matrix(0, 2), Matrix(2, 2));
    EXPECT_EQ(ErrorOf([&] { empty.element(0, 0); }), "Matrix index out of range!");
}

}  // namespace
}  // namespace hydrel::math
