#include "core/compress.h"

#include <algorithm>
#include <memory>
#include <random>

#include "core/fastlz.h"
#include "core/log.h"
#include "core/unit_test.h"

namespace core {

u8vector u8vector_compress(std::span<const uint8_t> v) {
  const std::size_t n = v.size();
  if (n < 16) {
    u8vector out(n + 1);
    out[0] = 0;
    std::copy(v.begin(), v.end(), out.begin() + 1);
    return out;
  }
  u8vector out(1 + fastlz_compress_bound(n));
  out[0] = 1;
  const std::size_t k = fastlz_compress(v.data(), n, out.data() + 1);
  out.resize(k + 1);
  return out;
}

std::optional<u8vector> u8vector_decompress(std::span<const uint8_t> data, std::size_t max_size) {
  const std::size_t n = data.size();
  if (n == 0) return std::nullopt;
  if (data[0] == 0) return u8vector(data.begin() + 1, data.end());
  // Each attempt decodes into a fresh, uninitialised buffer: the decoder reads only bytes it
  // has written.  The successful one is copied once into an exactly sized result.
  std::size_t capacity = 0;
  for (std::size_t factor : {5, 50, 500, 5000}) {
    const std::size_t wanted = n > max_size / factor ? max_size : n * factor;
    if (wanted <= capacity) break;  // the cap was reached on an earlier attempt
    capacity = wanted;
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    const std::size_t r = fastlz_decompress(data.data() + 1, n - 1, buffer.get(), capacity);
    if (r > 0) return u8vector(buffer.get(), buffer.get() + r);
  }
  log_error("fastlz: decompression failed");
  return std::nullopt;
}

namespace {

// 1,000 round trips of vectors of random length below 100,000, filled by fill.
template <typename Fill>
bool round_trips(Fill fill) {
  std::mt19937_64 rng(std::random_device{}());
  std::uniform_int_distribution<std::size_t> length(0, 99999);
  u8vector v;
  for (int i = 0; i < 1000; ++i) {
    v.resize(length(rng));
    fill(v, rng);
    const auto back = u8vector_decompress(u8vector_compress(v));
    if (!back || *back != v) return false;
  }
  return true;
}

}  // namespace

void compress_register_selftests() {
  unit_test("u8vector-compress", "1000 random vectors (min compression)", [] {
    return round_trips([](u8vector& v, std::mt19937_64& rng) {
      std::size_t i = 0;
      for (; i + 8 <= v.size(); i += 8) {
        const uint64_t word = rng();
        for (int k = 0; k < 8; ++k) v[i + k] = uint8_t(word >> (8 * k));
      }
      for (; i < v.size(); ++i) v[i] = uint8_t(rng());
    });
  });
  unit_test("u8vector-compress", "1000 empty vectors (max compression)", [] {
    return round_trips([](u8vector& v, std::mt19937_64&) { std::fill(v.begin(), v.end(), 7); });
  });
}

}  // namespace core
