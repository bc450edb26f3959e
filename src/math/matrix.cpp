#include "math/matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace hydrel::math {

namespace {

// Rows up to this many columns are multiplied in a stack buffer; wider ones (which no
// calculation of the instrument software uses) take a heap buffer.
constexpr std::size_t kStackRowLength = 8;

std::shared_ptr<double[]> ZeroStorage(std::size_t count) {
    if (count == 0) return nullptr;
    return std::make_shared<double[]>(count);  // value-initialised: all 0.0
}

// out[j] = sum over k of row[k] * b(k, j), accumulated from k = 0 upward starting at 0.
void RowTimesMatrix(const double* row, const double* b, std::size_t inner, std::size_t cols,
                    double* out) {
    for (std::size_t j = 0; j < cols; ++j) {
        double sum = 0.0;
        for (std::size_t k = 0; k < inner; ++k) sum += row[k] * b[k * cols + j];
        out[j] = sum;
    }
}

}  // namespace

Matrix::Matrix(std::size_t rows, std::size_t cols)
    : rows_(rows), cols_(cols), data_(ZeroStorage(rows * cols)) {}

Matrix::Matrix(std::size_t rows, std::size_t cols, std::span<const double> values)
    : Matrix(rows, cols) {
    const std::size_t count = std::min(values.size(), rows * cols);
    std::copy_n(values.begin(), count, data_.get());
}

Matrix::Matrix(std::size_t rows, std::size_t cols, std::initializer_list<double> values)
    : Matrix(rows, cols, std::span<const double>(values.begin(), values.size())) {}

void Matrix::check_index(std::size_t row, std::size_t col) const {
    if (row >= rows_ || col >= cols_) throw matrix_error(kIndexOutOfRange);
}

double& Matrix::element(std::size_t row, std::size_t col) {
    check_index(row, col);
    unshare();
    return row_ptr(row)[col];
}

double Matrix::element(std::size_t row, std::size_t col) const {
    check_index(row, col);
    return row_ptr(row)[col];
}

void Matrix::unshare() {
    if (!data_ || data_.use_count() == 1) return;
    const std::size_t count = rows_ * cols_;
    auto own = std::make_shared_for_overwrite<double[]>(count);
    std::copy_n(data_.get(), count, own.get());
    data_ = std::move(own);
}

void Matrix::own_shape(std::size_t rows, std::size_t cols) {
    const bool owned = !data_ || data_.use_count() == 1;
    if (rows == rows_ && cols == cols_ && owned) return;
    rows_ = rows;
    cols_ = cols;
    data_ = ZeroStorage(rows * cols);
}

void Matrix::assign_elements(const Matrix& other) {
    if (&other == this) return;
    if (data_ && data_ == other.data_) {
        unshare();  // the elements are equal already; only the sharing has to end
        return;
    }
    own_shape(other.rows_, other.cols_);
    std::copy_n(other.data_.get(), rows_ * cols_, data_.get());
}

void Matrix::resize(std::size_t rows, std::size_t cols) {
    if (rows == rows_ && cols == cols_) return;
    own_shape(rows, cols);
}

void Matrix::zero() {
    if (data_ && data_.use_count() > 1) {
        data_ = ZeroStorage(rows_ * cols_);  // no point copying what is about to be cleared
        return;
    }
    std::fill_n(data_.get(), rows_ * cols_, 0.0);
}

void Matrix::identity() {
    const std::size_t n = std::min(rows_, cols_);
    own_shape(n, n);
    std::fill_n(data_.get(), n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) row_ptr(i)[i] = 1.0;
}

Matrix& Matrix::operator*=(const Matrix& b) {
    if (cols_ != b.rows_) throw matrix_error(kInconsistentSizes);
    if (&b == this) {
        const Matrix copy = b;  // the product reads the old elements while writing the new
        return *this *= copy;
    }
    if (b.cols_ != cols_) {
        assign_product(Matrix(*this), b);
        return *this;
    }
    // The shape stays: each new row depends only on the old values of the same row, so the
    // product is formed row by row in place. After unshare() b cannot share our elements.
    unshare();
    std::array<double, kStackRowLength> stack_row{};
    std::vector<double> heap_row;
    double* new_row = stack_row.data();
    if (cols_ > kStackRowLength) {
        heap_row.resize(cols_);
        new_row = heap_row.data();
    }
    for (std::size_t i = 0; i < rows_; ++i) {
        RowTimesMatrix(row_ptr(i), b.data_.get(), b.rows_, cols_, new_row);
        std::copy_n(new_row, cols_, row_ptr(i));
    }
    return *this;
}

void Matrix::assign_product(const Matrix& a, const Matrix& b) {
    if (a.cols_ != b.rows_) throw matrix_error(kInconsistentSizes);
    if (data_ && (data_ == a.data_ || data_ == b.data_)) {
        // Writing into an operand's elements would change it while it is read.
        Matrix result;
        result.assign_product(a, b);
        *this = std::move(result);
        return;
    }
    own_shape(a.rows_, b.cols_);
    for (std::size_t i = 0; i < rows_; ++i) {
        RowTimesMatrix(a.row_ptr(i), b.data_.get(), a.cols_, cols_, row_ptr(i));
    }
}

Matrix Matrix::inverse() const {
    Matrix work = *this;  // shares until the elimination unshares it
    Matrix result;
    result.assign_inverse(work);
    return result;
}

void Matrix::assign_inverse(Matrix& a) {
    if (a.rows_ != a.cols_) throw matrix_error(kNonSquareInversion);
    if (&a == this) {
        Matrix work = a;
        assign_inverse(work);
        return;
    }
    const std::size_t n = a.rows_;
    a.unshare();
    own_shape(n, n);
    identity();

    for (std::size_t i = 0; i < n; ++i) {
        // Partial pivoting: the largest magnitude in column i from row i down; the first row
        // wins a tie.
        std::size_t pivot_row = i;
        double largest = std::fabs(a.row_ptr(i)[i]);
        for (std::size_t r = i + 1; r < n; ++r) {
            const double magnitude = std::fabs(a.row_ptr(r)[i]);
            if (magnitude > largest) {
                largest = magnitude;
                pivot_row = r;
            }
        }
        if (largest == 0.0) throw matrix_error(kSingularInversion);
        if (pivot_row != i) {
            std::swap_ranges(a.row_ptr(i), a.row_ptr(i) + n, a.row_ptr(pivot_row));
            std::swap_ranges(row_ptr(i), row_ptr(i) + n, row_ptr(pivot_row));
        }

        const double pivot = a.row_ptr(i)[i];
        double* a_i = a.row_ptr(i);
        double* r_i = row_ptr(i);
        for (std::size_t k = 0; k < n; ++k) {
            a_i[k] /= pivot;
            r_i[k] /= pivot;
        }

        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            double* a_j = a.row_ptr(j);
            double* r_j = row_ptr(j);
            const double factor = a_j[i];
            for (std::size_t k = 0; k < n; ++k) {
                a_j[k] -= factor * a_i[k];
                r_j[k] -= factor * r_i[k];
            }
        }
    }
}

bool operator==(const Matrix& a, const Matrix& b) {
    if (a.rows_ != b.rows_ || a.cols_ != b.cols_) return false;
    return std::equal(a.data_.get(), a.data_.get() + a.rows_ * a.cols_, b.data_.get());
}

Matrix transpose(const Matrix& m) {
    Matrix t(m.cols(), m.rows());
    for (std::size_t i = 0; i < m.rows(); ++i) {
        for (std::size_t j = 0; j < m.cols(); ++j) t.element(j, i) = m.element(i, j);
    }
    return t;
}

Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix product;
    product.assign_product(a, b);
    return product;
}

}  // namespace hydrel::math
