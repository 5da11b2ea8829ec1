#include "core/vector.h"

#include <list>
#include <numeric>

#include "core/unit_test.h"

namespace core {
namespace {
using Ints = std::vector<int64_t>;
using Reals = std::vector<double>;

// The list forms the vector forms must agree with.
double list_foldr(double (*f)(double, double), double start, const std::list<double>& l) {
  double acc = start;
  for (auto it = l.rbegin(); it != l.rend(); ++it) acc = f(*it, acc);
  return acc;
}
int64_t list_dot(const std::list<int64_t>& a, const std::list<int64_t>& b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), int64_t(0));
}
std::list<int64_t> list_diff(const std::list<int64_t>& l) {
  std::list<int64_t> r;
  std::adjacent_difference(l.begin(), l.end(), std::back_inserter(r));
  r.pop_front();
  return r;
}
double divide(double a, double b) {
  return a / b;
}
}  // namespace

void vector_register_selftests() {
  unit_test("vector-operations", "Vector operations", [] {
    return vector_scale(Ints{1, 2, 3, 4, 5}, int64_t(5)) == Ints{5, 10, 15, 20, 25} &&
           vector_offset(Ints{10, 20, 30, 40, 50}, int64_t(10)) == Ints{20, 30, 40, 50, 60} &&
           vector_sum(Ints{1, 2, 3, 4, 5, 6, 7, 8, 9}) == 45 &&
           vector_product(Ints{1, 2, 3, 4, 5}) == 120 && vector_mean(Ints{1, 2, 3, 4, 5}) == 3.0;
  });
  unit_test("vector-primitives", "Vector primitives", [] {
    const Ints products = vector_map(std::multiplies<int64_t>(), Ints{1, 2, 3}, Ints{9, 6, 3});
    return vector_map(std::plus<int64_t>(), Ints{1, 2, 3, 4}, Ints{4, 3, 2, 1}) ==
               Ints{5, 5, 5, 5} &&
           vector_foldr(divide, 1.0, Reals{2, 2}) == 1.0 && products == Ints{9, 12, 9} &&
           vector_foldr(divide, 5.0, Reals{4, 3, 2, 1}) == list_foldr(divide, 5.0, {4, 3, 2, 1});
  });
  unit_test("vector-dot", "Vector dot products", [] {
    return vector_dot(Ints{1, 2, 3, 4}, Ints{1, 2, 3, 4}) == 30 &&
           vector_dot(Ints{9, 3, 1, 4}, Ints{1, 8, 3, 4}) == list_dot({9, 3, 1, 4}, {1, 8, 3, 4});
  });
  unit_test("vector-diff", "Vector diff", [] {
    const std::list<int64_t> numbers{9, 3, 1, 4, 1, 8, 3, 4};
    const auto expected = list_diff(numbers);
    return vector_diff(Ints{1, 2, 3, 5}) == Ints{1, 1, 2} &&
           vector_diff(Ints(numbers.begin(), numbers.end())) ==
               Ints(expected.begin(), expected.end());
  });
}

}  // namespace core
