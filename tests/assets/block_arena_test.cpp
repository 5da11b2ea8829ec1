/*
 * Checks that place_blocks decodes stored byte blocks on several threads and reports failure block
 * by block. picture makes repeatable input, the compressor turns it into stored blocks, and each
 * job pairs a block with the size it should decode to. Results are matched to inputs by index, so
 * they must come back in job order, and the input vectors must outlive them because z points into
 * them.
 */
#include "assets/block_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/compress.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Depends on nothing but n and seed. The sum is cut to eight bits, so it may wrap round; with seed
// 3, byte 16 is (16 / 7) * 3 + 16 % 5 = 7.
Bytes picture(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i / 7) * seed + i % 5);
  return b;
}

struct Case {
  const char* what;
  Bytes stored;
  std::size_t size;  // asked for
  bool decodes;      // to exactly that size
};

std::vector<Case> cases() {
  const Bytes small = picture(4096, 3), big = picture(262144, 11);
  Bytes corrupt = core::u8vector_compress(small);
  corrupt.resize(corrupt.size() / 2);
  // A leading 0 marks a block held uncompressed: these 65 bytes decode to the 64 after the first.
  Bytes plain = {0};
  plain.insert(plain.end(), small.begin(), small.begin() + 64);
  return {
      {"level 1", core::u8vector_compress(small), small.size(), true},
      {"level 2", core::u8vector_compress(big), big.size(), true},
      {"stored without compression", plain, 64, true},
      {"decodes to less", core::u8vector_compress(small), small.size() + 4, false},
      {"decodes to more", core::u8vector_compress(small), small.size() - 4, false},
      {"truncated", corrupt, small.size(), false},
      {"empty", {}, 16, false},
  };
}

// Whatever the number of threads: each block's z is its stored bytes (not a copy), each block
// that decodes to its size lies decoded in place (as the ordinary decoder gives it), the rest
// have none.
TEST(PlaceBlocks, KeepsEveryStoredBlockAndDecodesThoseOfTheirSize) {
  const auto table = cases();
  std::vector<assets::BlockJob> jobs;
  for (const auto& c : table) jobs.push_back({c.stored, c.size});
  // Seven jobs on one thread, on fewer threads than jobs and on more; the outcome must not differ.
  for (unsigned threads : {1u, 3u, 16u}) {
    const auto placed = assets::place_blocks(jobs, threads);
    ASSERT_EQ(placed.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      const auto& c = table[i];
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
      EXPECT_TRUE(std::ranges::equal(placed[i].z, c.stored));
      EXPECT_EQ(placed[i].z.data(), c.stored.data()) << "the stored block itself";
      ASSERT_EQ(placed[i].pixels.has_value(), c.decodes);
      if (c.decodes) {
        EXPECT_EQ(placed[i].pixels->size(), c.size);
        EXPECT_TRUE(std::ranges::equal(*placed[i].pixels, *core::u8vector_decompress(c.stored)));
      }
    }
  }
}

// More blocks than threads, each decoded to its own place: no block overwrites another.
TEST(PlaceBlocks, DecodesEveryBlockToAPlaceOfItsOwn) {
  std::vector<Bytes> pixels, stored;
  // Sizes run from 70001 to 70006 and the seeds differ, so a block written over its neighbour
  // would show.
  for (std::uint8_t seed = 1; seed <= 6; ++seed) {
    pixels.push_back(picture(70000 + seed, seed));
    stored.push_back(core::u8vector_compress(pixels.back()));
  }
  std::vector<assets::BlockJob> jobs;
  for (std::size_t i = 0; i < stored.size(); ++i) jobs.push_back({stored[i], pixels[i].size()});
  const auto placed = assets::place_blocks(jobs, 4);
  ASSERT_EQ(placed.size(), pixels.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(placed[i].pixels.has_value());
    EXPECT_TRUE(std::ranges::equal(*placed[i].pixels, pixels[i]));
    // A first byte of 1 marks a compressed block, so these went through the decoder and not a
    // plain copy.
    EXPECT_EQ(placed[i].z[0], 1);
  }
}

TEST(PlaceBlocks, NoJobsGiveNoBlocks) {
  EXPECT_TRUE(assets::place_blocks({}, 4).empty());
  EXPECT_GE(assets::startup_threads(), 1u);
  EXPECT_LE(assets::startup_threads(), 8u);
}

}  // namespace
