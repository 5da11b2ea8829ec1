/*
 * Turns one seed into four state words, from which next() draws 64-bit values; both random methods
 * build on it.
 */
#include "game/world/random.h"

namespace game {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

SeededRng::SeededRng(std::uint64_t seed) {
  // Each call advances the local seed, so the words differ.
  for (auto& s : s_) s = splitmix64(seed);
}

std::uint64_t SeededRng::next() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

double SeededRng::random_real() {
  // Keeps the top 53 bits, giving multiples of 2^-53 from 0 up to but excluding 1.
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::int64_t SeededRng::random_integer(std::int64_t n) {
  // Returns without drawing, leaving the sequence unmoved.
  if (n <= 0) return 0;
  // Rejection keeps every value equally likely.
  const auto range = static_cast<std::uint64_t>(n);
  // The largest multiple of range within reach; for 10, the top six values are redrawn.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  std::uint64_t v;
  do v = next();
  while (v >= limit);
  return static_cast<std::int64_t>(v % range);
}

}  // namespace game
