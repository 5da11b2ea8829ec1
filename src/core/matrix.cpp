/*
 * Checks the matrix templates against small worked examples and hands the checks to the self-test
 * registry. Each test function builds its own matrices, compares whole results with literal
 * expected values and answers with one bool, so the tests share no data. Entries are int64_t or
 * Rational, which lets every comparison be exact, with no tolerance.
 */
#include "core/matrix.h"

#include "core/unit_test.h"

namespace core {
namespace {

using M = Matrix<int64_t>;
using V = std::vector<int64_t>;
using R = Rational;

// Each test evaluates its checks in order and stops at the first that fails.
bool test_add() {
  return listlist_add(V{1, 2, 3}, V{4, 5, 6}) == V{5, 7, 9} &&
         listlist_add(M{{1, 2, 3}, {4, 5, 6}}, M{{1, 2, 3}, {4, 5, 6}}) ==
             M{{2, 4, 6}, {8, 10, 12}} &&
         listlist_add(V{1}, V{1}) == V{2} && listlist_add(M{{1}, {3}}, M{{1}, {3}}) == M{{2}, {6}};
}

bool test_subtract() {
  // The last check, 1 - 2 = -1, is the one that would notice swapped operands; the others subtract
  // equal values.
  return listlist_subtract(V{1, 2, 3}, V{1, 2, 3}) == V{0, 0, 0} &&
         listlist_subtract(M{{1, 2, 3}, {4, 5, 6}}, M{{1, 2, 3}, {4, 5, 6}}) ==
             M{{0, 0, 0}, {0, 0, 0}} &&
         listlist_subtract(V{9}, V{9}) == V{0} &&
         listlist_subtract(M{{1}, {1}}, M{{2}, {2}}) == M{{-1}, {-1}};
}

bool test_scale() {
  return listlist_scale(V{1, 2, 3}, int64_t{2}) == V{2, 4, 6} &&
         listlist_scale(V{1, 1, 1, 1, 1}, int64_t{5}) == V{5, 5, 5, 5, 5} &&
         listlist_scale(M{{1, 2, 3}}, int64_t{2}) == M{{2, 4, 6}} &&
         listlist_scale(M{{1, 0, -1}, {2, 2, 2}}, int64_t{-2}) == M{{-2, 0, 2}, {-4, -4, -4}};
}

bool test_multiply() {
  // The first entry is 1*7 + 2*9 + 3*11 = 58. The second and third checks multiply the same pair
  // in both orders, so a reversed product fails.
  return listlist_multiply(M{{1, 2, 3}, {4, 5, 6}}, M{{7, 8}, {9, 10}, {11, 12}}) ==
             M{{58, 64}, {139, 154}} &&
         listlist_multiply(M{{1, 2}, {3, 4}}, M{{2, 0}, {1, 2}}) == M{{4, 4}, {10, 8}} &&
         listlist_multiply(M{{2, 0}, {1, 2}}, M{{1, 2}, {3, 4}}) == M{{2, 4}, {7, 10}} &&
         listlist_multiply(M{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
                           M{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) ==
             M{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}} &&
         listlist_multiply(M{{1, 2}}, M{{3}, {4}}) == M{{11}};
}

bool test_determinant() {
  // Expanding along the first row gives 2 + 10 + 6 = 18. The 4 x 4 cases recurse through 3 x 3
  // minors down to the 2 x 2 formula.
  return listlist_determinant(M{{-2, 2, -3}, {-1, 1, 3}, {2, 0, -1}}) == 18 &&
         listlist_determinant(M{{3, 8}, {4, 6}}) == -14 &&
         listlist_determinant(M{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}) == 0 &&
         listlist_determinant(M{{1, 2, 3}, {1, 0, 2}, {1, 2, 1}}) == 4 &&
         listlist_determinant(M{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}) ==
             0 &&
         listlist_determinant(M{{1, 2, 3, 4}, {2, 1, 4, 3}, {3, 4, 1, 2}, {4, 3, 2, 1}}) == 0 &&
         listlist_determinant(M{{1, 2, 3, 0}, {2, 1, 4, 3}, {3, 4, 1, 2}, {0, 3, 2, 1}}) == 80;
}

bool test_inverse() {
  using Q = Matrix<Rational>;
  // The determinant is 4*6 - 7*2 = 10, so the entry 6/10 must arrive reduced to 3/5. Larger
  // matrices take the cofactor and transpose path instead of the 2 x 2 branch.
  return listlist_inverse(M{{4, 7}, {2, 6}}) == Q{{R(3, 5), R(-7, 10)}, {R(-1, 5), R(2, 5)}} &&
         listlist_inverse(M{{1, 3, 3}, {1, 4, 3}, {1, 3, 4}}) ==
             Q{{7, -3, -3}, {-1, 1, 0}, {-1, 0, 1}} &&
         listlist_inverse(M{{3, 0, 2}, {2, 0, -2}, {0, 1, 1}}) ==
             Q{{R(1, 5), R(1, 5), 0}, {R(-1, 5), R(3, 10), 1}, {R(1, 5), R(-3, 10), 0}} &&
         listlist_inverse(M{{1, 2, 0, 0}, {0, 0, 3, 0}, {4, 0, 5, 1}, {0, 5, 0, 0}}) ==
             Q{{1, 0, 0, R(-2, 5)},
               {0, 0, 0, R(1, 5)},
               {0, R(1, 3), 0, 0},
               {-4, R(-5, 3), 1, R(8, 5)}} &&
         listlist_inverse(M{{1, 1}, {1, 1}}) == std::nullopt;
}

bool test_ref() {
  return listlist_ref(M{{4, 7}, {2, 6}}, 0, 0) == 4 && listlist_ref(M{{4, 7}, {2, 6}}, 1, 1) == 6 &&
         listlist_ref(M{{1, 2, 3}}, 0, 1) == 2 &&
         listlist_ref(M{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0, 2) == 3 &&
         listlist_ref(M{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 2, 0) == 7;
}

bool test_set() {
  // listlist_set writes into its argument, so each check gets a matrix of its own.
  M a{{1, 2}, {3, 4}}, b{{1, 2}, {3, 4}}, c{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // The value must be an int64_t: a plain 5 would deduce a second, conflicting T and not compile.
  return listlist_set(a, 0, 0, int64_t{5}) == M{{5, 2}, {3, 4}} &&
         listlist_set(b, 1, 0, int64_t{5}) == M{{1, 2}, {5, 4}} &&
         listlist_set(c, 1, 1, int64_t{55}) == M{{1, 2, 3}, {4, 55, 6}, {7, 8, 9}};
}

}  // namespace

void matrix_register_selftests() {
  // A new test needs an entry here as well, since the test functions are local to this source file
  // and cannot be named from elsewhere.
  unit_test("listlist-add", "Matrix addition", test_add);
  unit_test("listlist-subtract", "Matrix subtraction", test_subtract);
  unit_test("listlist-scale", "Matrix scaling", test_scale);
  unit_test("listlist-multiply", "Matrix multiplication", test_multiply);
  unit_test("listlist-determinant", "Matrix determinant", test_determinant);
  unit_test("listlist-inverse", "Matrix inverse", test_inverse);
  unit_test("listlist-ref", "Matrix value lookup", test_ref);
  unit_test("listlist-set!", "Matrix value setting", test_set);
}

}  // namespace core
