#pragma once
// A seeded random source (xoshiro256**, seeded through splitmix64): the same seed gives the
// same numbers on every machine and library, which replays and golden transcripts rely on.
#include <cstdint>

#include "game/seams.h"

namespace game {

class SeededRng : public Rng {
 public:
  explicit SeededRng(std::uint64_t seed);
  double random_real() override;
  std::int64_t random_integer(std::int64_t n) override;
  std::uint64_t next();

 private:
  std::uint64_t s_[4];
};

}  // namespace game
