#pragma once
// Matrices as vectors of rows, generic over the number type (integers, double, Rational):
// entry-wise arithmetic (also on flat vectors), products, transposes, access by position,
// minors, determinants by cofactor expansion, cofactor matrices and exact inverses.  Pure
// functions over values, any thread; listlist_set changes its argument in place.  Positions out
// of range and shapes the operation cannot combine throw std::out_of_range; integer overflow
// throws std::overflow_error.  Results are new matrices.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "core/list_stats.h"
#include "core/rational.h"

namespace core {

template <typename T>
using Matrix = std::vector<std::vector<T>>;

// A new matrix of the same shape (rows keep their own lengths) holding m of each entry,
// called row by row, first entry to last.
template <typename F, typename T>
auto listlist_map(F m, const Matrix<T>& ll) {
  using R = std::invoke_result_t<F&, const T&>;
  Matrix<R> out;
  out.reserve(ll.size());
  for (const auto& row : ll) {
    std::vector<R> r;
    r.reserve(row.size());
    for (const T& x : row) r.push_back(m(x));
    out.push_back(std::move(r));
  }
  return out;
}

// The entries row by row.
template <typename T>
std::vector<T> listlist_flatten(const Matrix<T>& tree) {
  std::vector<T> out;
  for (const auto& row : tree) out.insert(out.end(), row.begin(), row.end());
  return out;
}

// f called once with every entry, row by row, as one flat vector.
template <typename F, typename T>
auto listlist_apply(F f, const Matrix<T>& ll) {
  return f(listlist_flatten(ll));
}

// As many rows as the first row has entries; entries of later rows beyond that are dropped,
// and a later row shorter than the first throws.  The empty matrix transposes to itself.
template <typename T>
Matrix<T> listlist_transpose(const Matrix<T>& m) {
  if (m.empty()) return {};
  const size_t cols = m[0].size();
  Matrix<T> out(cols);
  for (size_t c = 0; c < cols; ++c) {
    out[c].reserve(m.size());
    for (const auto& row : m) {
      if (row.size() <= c)
        throw std::out_of_range("listlist_transpose: row shorter than the first");
      out[c].push_back(row[c]);
    }
  }
  return out;
}

namespace matrix_detail {
// Entry-wise a op b following the shape of a; b may be longer (the rest is ignored), not shorter.
template <typename T, typename Op>
std::vector<T> combine(const std::vector<T>& a, const std::vector<T>& b, Op op) {
  if (b.size() < a.size()) throw std::out_of_range("listlist: second operand too short");
  std::vector<T> out;
  out.reserve(a.size());
  for (size_t i = 0; i < a.size(); ++i) out.push_back(op(a[i], b[i]));
  return out;
}
template <typename T, typename Op>
Matrix<T> combine(const Matrix<T>& a, const Matrix<T>& b, Op op) {
  if (b.size() < a.size()) throw std::out_of_range("listlist: second operand too short");
  Matrix<T> out;
  out.reserve(a.size());
  for (size_t i = 0; i < a.size(); ++i) out.push_back(combine(a[i], b[i], op));
  return out;
}
}  // namespace matrix_detail

// Entry-wise sum and difference m1 - m2 of two matrices or two flat vectors; the shape follows m1.
template <Numeric T>
Matrix<T> listlist_add(const Matrix<T>& m1, const Matrix<T>& m2) {
  return matrix_detail::combine(m1, m2, checked_add<T>);
}
template <Numeric T>
std::vector<T> listlist_add(const std::vector<T>& m1, const std::vector<T>& m2) {
  return matrix_detail::combine(m1, m2, checked_add<T>);
}
template <Numeric T>
Matrix<T> listlist_subtract(const Matrix<T>& m1, const Matrix<T>& m2) {
  return matrix_detail::combine(m1, m2, checked_sub<T>);
}
template <Numeric T>
std::vector<T> listlist_subtract(const std::vector<T>& m1, const std::vector<T>& m2) {
  return matrix_detail::combine(m1, m2, checked_sub<T>);
}

// Every entry x becomes x * n, in the common type of entry and n.
template <Numeric T, Numeric N>
std::vector<number_common_t<T, N>> listlist_scale(const std::vector<T>& m, N n) {
  return scale(m, n);
}
template <Numeric T, Numeric N>
Matrix<number_common_t<T, N>> listlist_scale(const Matrix<T>& m, N n) {
  Matrix<number_common_t<T, N>> out;
  out.reserve(m.size());
  for (const auto& row : m) out.push_back(scale(row, n));
  return out;
}

// The matrix product m1 m2: entry (i, j) is list_dot of column j of m2 with row i of m1.  The
// inner size is the number of rows of m2; a row of m1 shorter than that throws, longer rows
// are cut.  With a number on either side, the matrix scaled by it.
template <Numeric T>
Matrix<T> listlist_multiply(const Matrix<T>& m1, const Matrix<T>& m2) {
  if (m1.empty()) return {};
  if (m2.empty() || m2[0].empty())
    throw std::out_of_range("listlist_multiply: second matrix has no columns");
  const Matrix<T> columns = listlist_transpose(m2);
  Matrix<T> out(m1.size());
  for (size_t i = 0; i < m1.size(); ++i) {
    out[i].reserve(columns.size());
    for (const auto& column : columns) out[i].push_back(list_dot(column, m1[i]));
  }
  return out;
}
template <Numeric T, Numeric N>
Matrix<number_common_t<T, N>> listlist_multiply(N m1, const Matrix<T>& m2) {
  return listlist_scale(m2, m1);
}
template <Numeric T, Numeric N>
Matrix<number_common_t<T, N>> listlist_multiply(const Matrix<T>& m1, N m2) {
  return listlist_scale(m1, m2);
}

// The entry at row, column (from 0); out of range throws std::out_of_range.
template <typename T>
const T& listlist_ref(const Matrix<T>& m, int64_t row, int64_t col) {
  if (row < 0 || col < 0) throw std::out_of_range("listlist_ref: negative position");
  return m.at(static_cast<size_t>(row)).at(static_cast<size_t>(col));
}

// Replaces the entry at row, column (from 0) in place and returns m itself.  A row out of range
// throws and changes nothing; a column out of range changes nothing and is not reported.
template <typename T>
Matrix<T>& listlist_set(Matrix<T>& m, int64_t row, int64_t col, T val) {
  if (row < 0) throw std::out_of_range("listlist_set: negative row");
  auto& r = m.at(static_cast<size_t>(row));
  if (col >= 0 && static_cast<size_t>(col) < r.size()) r[static_cast<size_t>(col)] = std::move(val);
  return m;
}

// Every row without its entry in column n (from 1, at most the row length; otherwise throws).
template <typename T>
Matrix<T> listlist_removecolumn(const Matrix<T>& m, int64_t n) {
  Matrix<T> out;
  out.reserve(m.size());
  for (const auto& row : m) {
    if (n < 1 || static_cast<size_t>(n) > row.size())
      throw std::out_of_range("listlist_removecolumn: no such column");
    std::vector<T> r(row.begin(), row.begin() + (n - 1));
    r.insert(r.end(), row.begin() + n, row.end());
    out.push_back(std::move(r));
  }
  return out;
}

// The minor: m without row `row` and column `col` (both from 1).  A row number outside the
// matrix removes no row, only the column.
template <typename T>
Matrix<T> listlist_deleterowcol(const Matrix<T>& m, int64_t row, int64_t col) {
  Matrix<T> kept;
  kept.reserve(m.size());
  for (size_t i = 1; i <= m.size(); ++i)
    if (static_cast<int64_t>(i) != row) kept.push_back(m[i - 1]);
  return listlist_removecolumn(kept, col);
}

// The determinant by cofactor expansion along the first row (a d - b c for 2 x 2), exact for
// exact entries; std::nullopt when the number of rows differs from the length of the first row.
// A 1 x 1 matrix gives its entry and the empty matrix 1.  The cost grows with the factorial of
// the size.
template <Numeric T>
std::optional<T> listlist_determinant(const Matrix<T>& m) {
  if (m.empty()) return T(1);
  if (m.size() != m[0].size()) return std::nullopt;
  if (m.size() == 2) {
    const auto &r0 = m[0], &r1 = m.at(1);
    return checked_sub(checked_mul(r0.at(0), r1.at(1)), checked_mul(r0.at(1), r1.at(0)));
  }
  if (m.size() == 1) return m[0][0];
  const Matrix<T> rest(m.begin() + 1, m.end());
  T total = T(0);
  for (size_t i = 1; i <= m.size(); ++i) {
    const T s = (i % 2 == 1) ? T(1) : T(-1);
    std::optional<T> minor =
        listlist_determinant(listlist_removecolumn(rest, static_cast<int64_t>(i)));
    if (!minor) throw std::out_of_range("listlist_determinant: row shorter than the first");
    total = checked_add(total, checked_mul(checked_mul(m[0][i - 1], s), *minor));
  }
  return total;
}

// The matrix of cofactors (-1)^(r+c) det(minor r c); the matrix must be square.
template <Numeric T>
Matrix<T> listlist_cofactor(const Matrix<T>& m) {
  Matrix<T> out;
  if (m.empty()) return out;
  out.reserve(m.size());
  for (size_t r = 1; r <= m.size(); ++r) {
    std::vector<T> row;
    row.reserve(m[0].size());
    for (size_t c = 1; c <= m[0].size(); ++c) {
      const T s = ((r + c) % 2 == 0) ? T(1) : T(-1);
      std::optional<T> minor = listlist_determinant(
          listlist_deleterowcol(m, static_cast<int64_t>(r), static_cast<int64_t>(c)));
      if (!minor) throw std::invalid_argument("listlist_cofactor: matrix is not square");
      row.push_back(checked_mul(s, *minor));
    }
    out.push_back(std::move(row));
  }
  return out;
}

// The inverse: the adjugate times 1 / det, exact for exact entries (integers give Rationals in
// lowest terms).  std::nullopt when the matrix is not square or its determinant is zero (a
// merely small float determinant is still inverted).
template <Numeric T>
std::optional<Matrix<quotient_t<T>>> listlist_inverse(const Matrix<T>& m) {
  using Q = quotient_t<T>;
  std::optional<T> d = listlist_determinant(m);
  if (!d || *d == T(0)) return std::nullopt;
  Matrix<T> adjugate;
  if (m.size() == 2) {
    const T a = m[0].at(0), b = m[0].at(1), c = m[1].at(0), dd = m[1].at(1);
    adjugate = {{dd, checked_mul(b, T(-1))}, {checked_mul(c, T(-1)), a}};
  } else {
    adjugate = listlist_transpose(listlist_cofactor(m));
  }
  const Q reciprocal = inverse(*d);
  Matrix<Q> out;
  out.reserve(adjugate.size());
  for (const auto& row : adjugate) {
    std::vector<Q> r;
    r.reserve(row.size());
    for (const T& x : row) r.push_back(number_cast<Q>(x) * reciprocal);
    out.push_back(std::move(r));
  }
  return out;
}

// Registers the matrix library's built-in self-tests with the self-test registry (eight
// groups, from "listlist-add" to "listlist-set!").  Called once at core start-up.
void matrix_register_selftests();

}  // namespace core
