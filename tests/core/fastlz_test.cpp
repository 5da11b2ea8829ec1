#include "core/fastlz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

Bytes compress(int level, const Bytes& in) {
  Bytes out(core::fastlz_compress_bound(in.size()));
  const std::size_t k = level == 0
                            ? core::fastlz_compress(in.data(), in.size(), out.data())
                            : core::fastlz_compress_level(level, in.data(), in.size(), out.data());
  EXPECT_LE(k, out.size());
  out.resize(k);
  return out;
}

// Decodes into a buffer of exactly capacity bytes (so that AddressSanitizer sees any write
// past it); nullopt-like empty result with ok = false on failure.
std::size_t decode(const Bytes& block, std::size_t capacity, Bytes* out = nullptr) {
  // An exact-size copy, so that reading past the block is caught as well.
  Bytes in(block);
  Bytes buf(capacity);
  const std::size_t r = core::fastlz_decompress(in.data(), in.size(), buf.data(), buf.size());
  EXPECT_LE(r, capacity);
  if (out) out->assign(buf.begin(), buf.begin() + std::ptrdiff_t(r));
  return r;
}

Bytes random_bytes(std::size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  Bytes v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

// Words from a small vocabulary: compressible like text, with matches of every length.
Bytes text_bytes(std::size_t n, uint64_t seed) {
  static const char* kWords[] = {"the ",  "arena ",   "bone ", "dust ", "skull ", "of ",   "a ",
                                 "turn ", "monster ", "gate ", "eye ",  "and ",   "chips "};
  std::mt19937_64 rng(seed);
  Bytes v;
  while (v.size() < n) {
    const char* w = kWords[rng() % std::size(kWords)];
    v.insert(v.end(), w, w + std::strlen(w));
  }
  v.resize(n);
  return v;
}

// Random 64-byte segments, each repeated at one of the given distances, over zero filler, so
// that matches sit exactly at the window limits of both levels.
Bytes far_repeats() {
  const std::vector<std::size_t> distances = {100, 8191, 8192, 8193, 20000, 65536, 73724, 73727};
  Bytes v;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    const Bytes segment = random_bytes(64, 100 + i);
    const std::size_t at = v.size() + 50;
    v.resize(at + distances[i] + 64 + 50, 0);
    std::copy(segment.begin(), segment.end(), v.begin() + std::ptrdiff_t(at));
    std::copy(segment.begin(), segment.end(), v.begin() + std::ptrdiff_t(at + distances[i]));
  }
  return v;
}

TEST(FastLZ, RoundTripsAtBothLevelsWithExactCapacity) {
  const std::vector<std::size_t> lengths = {1,    2,    3,    4,     5,     15,    16,
                                            17,   31,   32,   33,    100,   1000,  4096,
                                            8191, 8192, 8193, 65535, 65536, 100000};
  struct Source {
    const char* name;
    Bytes (*make)(std::size_t);
  };
  const Source sources[] = {
      {"random", [](std::size_t n) { return random_bytes(n, n); }},
      {"constant", [](std::size_t n) { return Bytes(n, 7); }},
      {"text", [](std::size_t n) { return text_bytes(n, n); }},
  };
  for (const auto& source : sources) {
    for (std::size_t n : lengths) {
      const Bytes in = source.make(n);
      for (int level : {0, 1, 2}) {
        SCOPED_TRACE(std::string(source.name) + " n=" + std::to_string(n) +
                     " level=" + std::to_string(level));
        const Bytes block = compress(level, in);
        const int expected_level = level ? level : (n < 65536 ? 1 : 2);
        ASSERT_FALSE(block.empty());
        EXPECT_EQ(block[0] >> 5, expected_level - 1);
        Bytes out;
        ASSERT_EQ(decode(block, n, &out), n);
        EXPECT_EQ(out, in);
        EXPECT_EQ(decode(block, n - 1), 0u);
      }
    }
  }
}

TEST(FastLZ, FarMatchesAtTheWindowLimitsRoundTrip) {
  const Bytes in = far_repeats();
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    const Bytes block = compress(level, in);
    Bytes out;
    ASSERT_EQ(decode(block, in.size(), &out), in.size());
    EXPECT_EQ(out, in);
  }
  // Level 2 reaches past 8,192 bytes, so it must find the far repeats level 1 cannot.
  EXPECT_LT(compress(2, in).size() + 200, compress(1, in).size());
}

TEST(FastLZ, EmptyInputCompressesToNothing) {
  Bytes out(4);
  EXPECT_EQ(core::fastlz_compress(nullptr, 0, out.data()), 0u);
  EXPECT_EQ(core::fastlz_compress_level(3, "abcdefghijklmnopq", 17, out.data()), 0u);
}

TEST(FastLZ, BoundHoldsForTheWorstCaseAndStaysUnderTheClassicRule) {
  // Incompressible data grows by one byte in 32; the classic buffer rule max(66, 1.05 n)
  // must always be enough.
  for (std::size_t n : {16u, 63u, 64u, 65u, 100u, 107u, 1000u, 65536u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(compress(1, random_bytes(n, 5)).size(), n + (n + 31) / 32);
    EXPECT_LE(core::fastlz_compress_bound(n),
              std::max<std::size_t>(66, std::size_t(1.05 * double(n))));
  }
}

// Hand-made blocks: what a conforming decoder must accept and what it must refuse.
TEST(FastLZ, DecodesHandMadeBlocks) {
  Bytes far_block;  // 8,192 literal bytes "0123…", then a far match of 3 at distance 8192
  Bytes far_expect;
  for (int run = 0; run < 256; ++run) {
    far_block.push_back(31);
    for (int i = 0; i < 32; ++i) {
      far_block.push_back(uint8_t('a' + (run + i) % 26));
      far_expect.push_back(uint8_t('a' + (run + i) % 26));
    }
  }
  far_block[0] |= 0x20;
  for (uint8_t b : {uint8_t{0x3f}, uint8_t{0xff}, uint8_t{0x00}, uint8_t{0x00}})
    far_block.push_back(b);
  for (int i = 0; i < 3; ++i) far_expect.push_back(far_expect[far_expect.size() - 8192]);

  struct Case {
    const char* name;
    Bytes block;
    Bytes expect;
  };
  const std::vector<Case> cases = {
      {"level 1 zero-17", {0x01, 0, 0, 0xe0, 0x01, 0x01, 0x04, 0, 0, 0, 0, 0}, Bytes(17, 0)},
      {"level 2 zero-1000",
       {0x21, 0, 0, 0xe0, 0xff, 0xff, 0xff, 0xdb, 0x01, 0x04, 0, 0, 0, 0, 0},
       Bytes(1000, 0)},
      {"level 1 lone ff length byte means 264",
       {0x00, 5, 0xe0, 0xff, 0x00, 0x00, 5},
       Bytes(266, 5)},
      {"distance 1 repeats one byte",
       {0x00, 'x', 0x60, 0x00, 0x00, 'y'},
       {'x', 'x', 'x', 'x', 'x', 'x', 'y'}},
      {"distance 3 repeats a pattern",
       {0x02, 'a', 'b', 'c', 0xe0, 0x00, 0x02, 0x00, '.'},
       {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', '.'}},
      {"level 2 far match", far_block, far_expect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    ASSERT_EQ(decode(c.block, c.expect.size(), &out), c.expect.size());
    EXPECT_EQ(out, c.expect);
    EXPECT_EQ(decode(c.block, c.expect.size() - 1), 0u);
  }
}

// Every short distance with lengths around the word sizes, decoded both with slack behind the
// output and with the exact capacity: the result must equal a byte-at-a-time copy.
TEST(FastLZ, OverlappingMatchesRepeatThePattern) {
  for (std::size_t dist = 1; dist <= 32; ++dist) {
    for (std::size_t len : {3u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u, 64u, 100u, 264u}) {
      SCOPED_TRACE("dist=" + std::to_string(dist) + " len=" + std::to_string(len));
      Bytes block = {uint8_t(dist - 1)};
      Bytes expect;
      for (std::size_t i = 0; i < dist; ++i) expect.push_back(uint8_t(0x41 + i));
      block.insert(block.end(), expect.begin(), expect.end());
      const std::size_t d = dist - 1;
      if (len < 9) {
        block.push_back(uint8_t((len - 2) << 5 | d >> 8));
      } else {
        block.push_back(uint8_t(7 << 5 | d >> 8));
        block.push_back(uint8_t(len - 9));
      }
      block.push_back(uint8_t(d & 255));
      for (std::size_t i = 0; i < len; ++i) expect.push_back(expect[expect.size() - dist]);
      block.insert(block.end(), {0x00, '.'});
      expect.push_back('.');
      for (std::size_t slack : {0u, 1u, 9u, 64u}) {
        Bytes out;
        ASSERT_EQ(decode(block, expect.size() + slack, &out), expect.size()) << "slack " << slack;
        EXPECT_EQ(out, expect) << "slack " << slack;
      }
    }
  }
}

TEST(FastLZ, RefusesMalformedBlocks) {
  Bytes long_chain = {0x20, 'a', 0xe0};  // level 2, a length chain far beyond any capacity
  long_chain.insert(long_chain.end(), 100000, 0xff);
  long_chain.push_back(0x00);
  long_chain.push_back(0x00);
  struct Case {
    const char* name;
    Bytes block;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"level mark 010", {0x40, 'a'}},
      {"level mark 111", {0xe0, 'a'}},
      {"literal run longer than the input", {0x03, 'a', 'b'}},
      {"match before the start", {0x00, 'a', 0x20, 0x01}},
      {"match with no bytes before it", {0x00, 'a', 0x20, 0x00, 0x21, 0x05}},
      {"level 1 trailing opcode", {0x00, 'a', 0x20}},
      {"level 1 long match without distance byte", {0x00, 'a', 0xe0, 0x01}},
      {"level 2 lone short-match opcode at the end", {0x20, 'a', 0x40}},
      {"level 2 truncated length chain", {0x20, 'a', 0xe0, 0xff}},
      {"level 2 far match missing a byte", {0x20, 'a', 0x3f, 0xff, 0x00}},
      {"level 2 far match before the start", {0x20, 'a', 0x3f, 0xff, 0x00, 0x00}},
      {"level 2 length chain beyond the capacity", long_chain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.block, 4096), 0u);
  }
}

// Truncated and bit-flipped blocks must never fault (run under AddressSanitizer) and never
// report more than the capacity; a truncated block that still decodes gives a prefix.
TEST(FastLZ, TruncatedAndCorruptedBlocksNeverFault) {
  std::vector<Bytes> inputs = {text_bytes(3000, 1), Bytes(5000, 0), random_bytes(600, 2),
                               text_bytes(70000, 3)};
  std::mt19937_64 rng(20261216);
  for (const auto& in : inputs) {
    for (int level : {1, 2}) {
      SCOPED_TRACE("n=" + std::to_string(in.size()) + " level=" + std::to_string(level));
      const Bytes block = compress(level, in);
      const std::size_t step = block.size() > 2000 ? block.size() / 500 : 1;
      for (std::size_t cut = 0; cut < block.size(); cut += step) {
        Bytes out;
        const Bytes head(block.begin(), block.begin() + std::ptrdiff_t(cut));
        const std::size_t r = decode(head, in.size(), &out);
        if (r) {
          EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin())) << "cut " << cut;
        }
      }
      for (int trial = 0; trial < 600; ++trial) {
        Bytes bad = block;
        const int flips = 1 + int(rng() % 3);
        for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] ^= uint8_t(1u << (rng() % 8));
        decode(bad, in.size());
        decode(bad, in.size() + 64);
      }
    }
  }
}

// Blocks made by the reference library, kept beside the checkout (not in the repository).
TEST(FastLZ, DecodesReferenceVectors) {
  const std::filesystem::path dir = std::filesystem::path(MORROWGAST_SHARED_DIR) / "fastlz-vectors";
  std::ifstream manifest(dir / "MANIFEST.tsv");
  if (!manifest) GTEST_SKIP() << "FastLZ reference vectors not found at " << dir;
  auto read = [&](const std::string& name) {
    std::ifstream f(dir / name, std::ios::binary);
    EXPECT_TRUE(f) << name;
    return Bytes(std::istreambuf_iterator<char>(f), {});
  };
  std::string line;
  std::getline(manifest, line);  // header
  int checked = 0;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string file, input, level, input_len;
    std::getline(fields, file, '\t');
    std::getline(fields, input, '\t');
    std::getline(fields, level, '\t');
    std::getline(fields, input_len, '\t');
    SCOPED_TRACE(file);
    const Bytes block = read(file);
    const Bytes expect = read(input);
    ASSERT_EQ(expect.size(), std::stoul(input_len));
    if (expect.empty()) {
      EXPECT_EQ(decode(block, 16), 0u);  // no block decodes to nothing
      continue;
    }
    Bytes out;
    ASSERT_EQ(decode(block, expect.size(), &out), expect.size());
    EXPECT_EQ(out, expect);
    EXPECT_EQ(decode(block, expect.size() - 1), 0u);
    // Our own block of the same input and level decodes back too.
    const Bytes ours = compress(level == "auto" ? 0 : std::stoi(level), expect);
    EXPECT_EQ(ours[0] >> 5, block[0] >> 5);
    ASSERT_EQ(decode(ours, expect.size(), &out), expect.size());
    EXPECT_EQ(out, expect);
    ++checked;
  }
  EXPECT_GE(checked, 100);
}

}  // namespace
