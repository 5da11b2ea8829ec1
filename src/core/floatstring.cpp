/*
 * Turns doubles into text in two ways. number_to_string lays out the shortest round-trip digits,
 * and the rounding and zero-padding forms build on its text. The chopped forms instead cut "%f"
 * output at a character position, working in one static buffer.
 */
#include "core/floatstring.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/string.h"

namespace core {
namespace {

// Shortest round-trip digits of a positive finite x and k with x = 0.D x 10^k.
void shortest_digits(double x, std::string& digits, int& k) {
  // For 12.5 the text is "1.25e+01", which gives digits "125" and k = 2, that is 0.125 x 10^2.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));  // "d.ddde+XX"
  auto e = text.find('e');
  digits.clear();
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  auto exp_text = text.substr(e + 1);
  // from_chars accepts a minus sign but no leading plus, so the plus has to go first.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  k = exponent + 1;
}

}  // namespace

std::string number_to_string(double x) {
  if (std::isnan(x)) return "+nan.0";
  if (std::isinf(x)) return x > 0 ? "+inf.0" : "-inf.0";
  // signbit also sees the sign of negative zero, which x < 0 would miss.
  std::string out = std::signbit(x) ? "-" : "";
  if (x == 0) return out + "0.";
  std::string d;
  int k = 0;
  shortest_digits(std::fabs(x), d, k);
  const int n = static_cast<int>(d.size());
  // k is the place of the point within the digits: 12.5 (k = 2) splits them, while 1500 has digits
  // "15" and k = 4, so two zeros are added to give "1500.".
  if (k >= 0 && k <= 10) {
    if (k == 0) {
      out += '.';
      out += d;
    } else if (k < n) {
      out.append(d, 0, k);
      out += '.';
      out.append(d, k);
    } else {
      out += d;
      out.append(k - n, '0');
      out += '.';
    }
    return out;
  }
  // Here -k zeros follow the point: 0.05 has k = -1 and gives ".05".
  if (k == -1 || k == -2) {
    out += '.';
    out.append(-k, '0');
    out += d;
    return out;
  }
  out += d[0];
  if (n > 1) {
    out += '.';
    out.append(d, 1);
  }
  out += 'e';
  // One digit now stands before the point, so the exponent is one less than k: 1e10 has k = 11.
  out += std::to_string(k - 1);
  return out;
}

std::string float_to_string(double x, int p) {
  const int q = p < 10 ? p : 10;
  // 10^q as a float: exact for 0..10, the nearest float to 10^q below that.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  double e = 0;
  // A negative p rounds to the left of the point: 1234 with p = -2 becomes 12.34, floors to 12 and
  // comes back as 1200.
  if (q >= 0) {
    e = kPowers[q];
  } else {
    char power[16];
    std::snprintf(power, sizeof power, "1e%d", q);
    e = std::strtod(power, nullptr);
  }
  const volatile double product = x * e;  // rounded to a float before 0.5 is added
  const volatile double shifted = product + 0.5;
  // The floor sends ties upward for both signs: with p = 0, 2.5 gives 3 and -2.5 gives -2.
  const double v = std::floor(shifted) / e;
  std::string s = number_to_string(v);
  std::string out = s.front() == '.' ? "0" : "";
  if (s.back() == '.') s.pop_back();
  return out + s;
}

std::string float_to_zeropaddedstring(double x, int p) {
  std::string s = float_to_string(x, p);
  auto pieces = string_split(s, '.');
  const bool has_decimals = pieces.size() == 2;
  // The padding counts against p itself, not the capped 10, so 0.5 with p = 12 gets eleven zeros.
  const long long missing =
      static_cast<long long>(p) - (has_decimals ? static_cast<long long>(pieces[1].size()) : 0);
  if (!has_decimals) s += ".";
  if (missing > 0) s += std::string(static_cast<std::size_t>(missing), '0');
  return s;
}

const char* double_to_choppedstring(double x, int n) {
  static char buffer[16];
  // Zeros behind a short text keep the look at buffer[k - 1] defined when the cut lies past its
  // end.
  std::memset(buffer, 0, sizeof buffer);
  std::snprintf(buffer, sizeof buffer, "%f", x);
  // The wider type keeps n + 1 from overflowing at the largest int.
  const long long k = static_cast<long long>(n) + (x < 0 ? 1 : 0);
  if (k < 1) {
    buffer[0] = '\0';
  } else if (k < 16) {
    buffer[k] = '\0';
    if (buffer[k - 1] == '.') buffer[k - 1] = '\0';
  }
  return buffer;
}

std::string float_to_choppedstring(double x, int p) {
  // The returned string copies the shared buffer, so later calls do not change it.
  return double_to_choppedstring(x, p);
}

}  // namespace core
