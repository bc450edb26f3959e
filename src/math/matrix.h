#pragma once
// Small dense matrices of doubles for the compass calibrations and the coordinate
// transformation (3 x 3 and 3 x 1 in practice).
//
// Copies share one representation and count their users; the first change through a shared
// copy gives it its own elements (copy on write). Storage is reused whenever a result has the
// shape the target already holds, so the per-record transformation does not allocate once its
// matrices have their shapes.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>

namespace hydrel::math {

// The only failure of the matrix arithmetic; the message is one of the texts below.
class matrix_error : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline constexpr const char* kIndexOutOfRange = "Matrix index out of range!";
inline constexpr const char* kInconsistentSizes = "Inconsistent matrix sizes in multiplication!";
inline constexpr const char* kNonSquareInversion = "Inversion of a non-square matrix";
inline constexpr const char* kSingularInversion = "Inversion of a singular matrix";

class Matrix {
public:
    Matrix() = default;  // 0 x 0
    // A rows x cols matrix of zeros.
    Matrix(std::size_t rows, std::size_t cols);
    // A rows x cols matrix filled row by row from `values`; elements beyond the values given
    // stay 0 and values beyond rows x cols are ignored.
    Matrix(std::size_t rows, std::size_t cols, std::span<const double> values);
    Matrix(std::size_t rows, std::size_t cols, std::initializer_list<double> values);

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }

    // A reference to one element; gives this matrix its own elements first. The reference is
    // valid until the matrix is next copied, assigned or reshaped.
    double& element(std::size_t row, std::size_t col);
    // Reads one element without unsharing.
    double element(std::size_t row, std::size_t col) const;

    // this = a copy of the elements of `other` in storage of its own, reusing the present
    // storage when it is unshared and of the same shape.
    void assign_elements(const Matrix& other);

    // Gives the matrix the shape rows x cols. Keeps the elements when the shape is unchanged,
    // otherwise all elements become 0.
    void resize(std::size_t rows, std::size_t cols);

    // Every element 0.
    void zero();
    // Square of size min(rows, cols) with ones on the diagonal and zeros elsewhere.
    void identity();

    // this = this * b.
    Matrix& operator*=(const Matrix& b);
    // this = a * b, reusing this matrix's elements when they are its own and of the right
    // shape. Either operand may be this matrix.
    void assign_product(const Matrix& a, const Matrix& b);

    // The inverse by Gauss-Jordan elimination with partial pivoting. The elimination runs on
    // a private copy, so this matrix is left as it is.
    Matrix inverse() const;
    // this = inverse of `a`. The elimination runs on the elements of `a` (given their own
    // storage first), which end reduced to the identity; on a failure both matrices hold
    // intermediate values. No allocation when both already have their own n x n elements.
    void assign_inverse(Matrix& a);

    friend bool operator==(const Matrix& a, const Matrix& b);

private:
    // Gives the matrix unshared storage of the shape rows x cols; the elements are kept only
    // when the matrix already owned storage of that shape.
    void own_shape(std::size_t rows, std::size_t cols);
    // Gives the matrix its own copy of its elements when they are shared.
    void unshare();
    void check_index(std::size_t row, std::size_t col) const;
    double* row_ptr(std::size_t row) { return data_.get() + row * cols_; }
    const double* row_ptr(std::size_t row) const { return data_.get() + row * cols_; }

    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::shared_ptr<double[]> data_;  // row by row; the use count is the reference count
};

// A new cols x rows matrix.
Matrix transpose(const Matrix& m);

// The product a * b as a new matrix.
Matrix operator*(const Matrix& a, const Matrix& b);

}  // namespace hydrel::math
