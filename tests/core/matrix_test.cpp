/*
 * Exercises matrix arithmetic on rows of integers, doubles and exact rationals, from entry-wise
 * operations through transposition and minors to determinant and inverse. Rows may differ in
 * length, so many cases show which argument sets the size and when a short row throws
 * std::out_of_range. Determinant and inverse answer non-square input with an empty optional, and
 * inverse does so for a singular matrix too. The module's own self-tests are also registered and
 * run here by group name.
 */
#include "core/matrix.h"

#include <gtest/gtest.h>

#include "core/unit_test.h"

namespace {

using core::Matrix;
using core::Rational;
using M = Matrix<int64_t>;
using MD = Matrix<double>;
using MQ = Matrix<Rational>;
using V = std::vector<int64_t>;

TEST(Matrix, RegisteredSelfTestsPass) {
  // Registration comes first because unit_test is given nothing but a group name. Doing it here
  // keeps the test independent of the order in which others run.
  core::matrix_register_selftests();
  for (const char* group :
       {"listlist-add", "listlist-subtract", "listlist-scale", "listlist-multiply",
        "listlist-determinant", "listlist-inverse", "listlist-ref", "listlist-set!"}) {
    SCOPED_TRACE(group);
    EXPECT_TRUE(core::unit_test(group));
  }
}

TEST(Matrix, MapFlattenApplyKeepShapeAndOrder) {
  EXPECT_EQ(core::listlist_map([](int64_t x) { return 2 * x; }, M{{1, 2}, {3}}), (M{{2, 4}, {6}}));
  EXPECT_TRUE(core::listlist_map([](int64_t x) { return x; }, M{}).empty());
  V seen;
  // The function may have side effects, so the visiting order, row by row and left to right, is
  // part of the contract.
  core::listlist_map(
      [&seen](int64_t x) {
        seen.push_back(x);
        return x;
      },
      M{{1, 2}, {3, 4}});
  EXPECT_EQ(seen, (V{1, 2, 3, 4}));
  // The element type of the result follows what the function returns, here double from int64_t.
  EXPECT_EQ(core::listlist_map([](int64_t x) { return static_cast<double>(x) / 2.0; }, M{{1}}),
            (MD{{0.5}}));

  EXPECT_EQ(core::listlist_flatten(M{{1, 2}, {}, {3}}), (V{1, 2, 3}));
  auto add = [](const V& xs) { return core::sum(xs); };
  EXPECT_EQ(core::listlist_apply(add, M{{1, 2}, {3, 4}}), 10);
  EXPECT_EQ(core::listlist_apply(add, M{}), 0);
}

TEST(Matrix, TransposeFollowsTheFirstRow) {
  EXPECT_EQ(core::listlist_transpose(M{{1, 2, 3}, {4, 5, 6}}), (M{{1, 4}, {2, 5}, {3, 6}}));
  // The first row fixes the number of result rows: its two columns give two, and the surplus 5 is
  // dropped. A later row shorter than the first throws, and a matrix whose first row is empty has
  // no columns and gives no rows.
  EXPECT_EQ(core::listlist_transpose(M{{1, 2}, {3, 4, 5}}), (M{{1, 3}, {2, 4}}));
  EXPECT_TRUE(core::listlist_transpose(M{{}}).empty());
  EXPECT_TRUE(core::listlist_transpose(M{}).empty());
  EXPECT_THROW(core::listlist_transpose(M{{1, 2}, {3}}), std::out_of_range);
}

TEST(Matrix, EntryWiseArithmeticFollowsTheFirstArgument) {
  // The first argument sets the shape. Surplus rows or entries in the second are ignored, like the
  // 7 in the next case, but a second argument that is too small throws.
  EXPECT_EQ(core::listlist_add(M{{1, 2}}, M{{1, 2}, {3, 4}}), (M{{2, 4}}));
  EXPECT_EQ(core::listlist_add(V{1, 2, 3}, V{4, 5, 6, 7}), (V{5, 7, 9}));
  EXPECT_THROW(core::listlist_subtract(M{{1, 2}, {3, 4}}, M{{1, 2}}), std::out_of_range);
  EXPECT_THROW(core::listlist_add(V{1, 2}, V{1}), std::out_of_range);
  // The factor decides the element type: integers times 0.5 become doubles, while times
  // Rational(1, 2) they stay exact.
  EXPECT_EQ(core::listlist_scale(V{1, 2}, 0.5), (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(core::listlist_scale(V{1, 2}, Rational(1, 2)),
            (std::vector<Rational>{Rational(1, 2), 1}));
  EXPECT_EQ(core::listlist_multiply(2, M{{1, 2}}), (M{{2, 4}}));
  EXPECT_EQ(core::listlist_multiply(M{{1, 2}}, 2), (M{{2, 4}}));
  EXPECT_TRUE(core::listlist_multiply(M{}, M{{1, 2}}).empty());
  // 1/2 * 2 + 1 * 1/3 = 4/3.
  EXPECT_EQ(core::listlist_multiply(MQ{{Rational(1, 2), 1}}, MQ{{2}, {Rational(1, 3)}}),
            (MQ{{Rational(4, 3)}}));
  // Rows of m1 longer than the inner size are cut; shorter ones cannot be multiplied.
  EXPECT_EQ(core::listlist_multiply(M{{1, 2, 99}}, M{{3}, {4}}), (M{{11}}));
  EXPECT_THROW(core::listlist_multiply(M{{1}}, M{{3}, {4}}), std::out_of_range);
}

TEST(Matrix, RefAndSetByPosition) {
  M m{{1, 2}, {3, 4}};
  // Positions count from zero, and the returned reference is the argument itself, changed in
  // place.
  M& same = core::listlist_set(m, 1, 0, int64_t{5});
  EXPECT_EQ(&same, &m);
  EXPECT_EQ(m, (M{{1, 2}, {5, 4}}));
  core::listlist_set(m, 0, 7, int64_t{9});  // column out of range: nothing changes
  core::listlist_set(m, 0, -1, int64_t{9});
  EXPECT_EQ(m, (M{{1, 2}, {5, 4}}));
  // Unlike a bad column, a bad row throws, and the comparison after these two calls shows that the
  // matrix was left unchanged.
  EXPECT_THROW(core::listlist_set(m, 2, 0, int64_t{9}), std::out_of_range);
  EXPECT_THROW(core::listlist_set(m, -1, 0, int64_t{9}), std::out_of_range);
  EXPECT_EQ(m, (M{{1, 2}, {5, 4}}));
  // Reading is stricter than writing: a column out of range throws here, where listlist_set
  // ignored it.
  EXPECT_THROW(core::listlist_ref(m, 0, 2), std::out_of_range);
  EXPECT_THROW(core::listlist_ref(m, -1, 0), std::out_of_range);
}

TEST(Matrix, MinorsCountFromOne) {
  const M m{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // Removing row 2 and column 2 leaves the four corners. Row 5 in the next case does not exist, so
  // only the column goes; listlist_removecolumn in contrast throws for a column outside 1 to the
  // row length.
  EXPECT_EQ(core::listlist_deleterowcol(m, 2, 2), (M{{1, 3}, {7, 9}}));
  EXPECT_EQ(core::listlist_deleterowcol(m, 5, 1), (M{{2, 3}, {5, 6}, {8, 9}}));
  EXPECT_EQ(core::listlist_removecolumn(M{{1, 2, 3}, {4, 5, 6}}, 3), (M{{1, 2}, {4, 5}}));
  EXPECT_EQ(core::listlist_removecolumn(M{{1, 2, 3}, {4, 5, 6}}, 1), (M{{2, 3}, {5, 6}}));
  EXPECT_THROW(core::listlist_removecolumn(M{{1, 2, 3}}, 4), std::out_of_range);
  EXPECT_THROW(core::listlist_removecolumn(M{{1, 2, 3}}, 0), std::out_of_range);
}

TEST(Matrix, DeterminantIsExactAndFalseWhenNotSquare) {
  EXPECT_EQ(core::listlist_determinant(M{{1, 2}, {3, 4}}), -2);
  // 1.5 * 4 - 2 * 3 is 0. A singular square matrix thus has the determinant zero, which callers
  // must tell apart from the empty optional for one that is not square.
  EXPECT_EQ(core::listlist_determinant(MD{{1.5, 2}, {3, 4}}), 0.0);
  EXPECT_EQ(core::listlist_determinant(M{{1, 2, 3}, {4, 5, 6}}), std::nullopt);
  EXPECT_EQ(core::listlist_determinant(M{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}), 24);
  EXPECT_EQ(core::listlist_determinant(M{{7}}), 7);
  EXPECT_EQ(core::listlist_determinant(MQ{{Rational(1, 2), 1}, {1, Rational(1, 3)}}),
            Rational(-5, 6));
  // Three rows with a first row of three pass as square, so the short second row throws instead of
  // giving an empty optional.
  EXPECT_THROW(core::listlist_determinant(M{{1, 2, 3}, {4, 5}, {7, 8, 9}}), std::out_of_range);
}

TEST(Matrix, CofactorAndInverse) {
  // Cofactors keep their own positions and are not transposed: the entry at row 1, column 2 is -(0
  // * 6 - 5 * 1) = 5. Non-square input throws here, where the determinant returns an empty
  // optional.
  EXPECT_EQ(core::listlist_cofactor(M{{1, 2, 3}, {0, 4, 5}, {1, 0, 6}}),
            (M{{24, 5, -4}, {-12, 3, 2}, {-2, -5, 4}}));
  EXPECT_THROW(core::listlist_cofactor(M{{1, 2, 3}, {4, 5, 6}}), std::invalid_argument);

  // An integer matrix is inverted into rationals, as 1/2 has no integer form; doubles stay
  // doubles.
  EXPECT_EQ(core::listlist_inverse(M{{2, 0}, {0, 2}}),
            (MQ{{Rational(1, 2), 0}, {0, Rational(1, 2)}}));
  EXPECT_EQ(core::listlist_inverse(MD{{2.0, 0}, {0, 2}}), (MD{{0.5, 0}, {0, 0.5}}));
  EXPECT_EQ(core::listlist_inverse(M{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), std::nullopt);
  EXPECT_EQ(core::listlist_inverse(M{{1, 2, 3}, {4, 5, 6}}), std::nullopt);  // not square
  EXPECT_EQ(core::listlist_inverse(M{{4}}), (MQ{{Rational(1, 4)}}));
  // A tiny float determinant is still inverted.
  auto tiny = core::listlist_inverse(MD{{1e-100, 0}, {0, 1e-100}});
  // The determinant is about 1e-200, tiny but not zero, so comparing it with a tolerance would
  // wrongly reject this matrix.
  ASSERT_TRUE(tiny.has_value());
  EXPECT_DOUBLE_EQ((*tiny)[0][0], 1e100);
  // Product with the original is the identity, exactly.
  const M a{{3, 0, 2, 1}, {2, 0, -2, 4}, {0, 1, 1, 0}, {1, 1, 1, 2}};
  // The inverse holds rationals, so the original is converted to match, and the product can be
  // compared without a tolerance.
  const MQ aq = core::listlist_map([](int64_t x) { return Rational(x); }, a);
  const auto inv = core::listlist_inverse(a);
  ASSERT_TRUE(inv.has_value());
  EXPECT_EQ(core::listlist_multiply(aq, *inv),
            (MQ{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));
}

}  // namespace
