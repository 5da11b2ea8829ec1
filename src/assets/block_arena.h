#pragma once
// Start-up placement of the compiled-in blocks: one memory region reserved for the whole
// process holds every decoded block at its final place (decoded straight there from the stored
// block: the decoded size is known).  The region asks for transparent huge pages, so touching
// its ~64 MB costs a few dozen page faults, and the blocks are decoded on several threads.
// Called from one thread; the workers are joined before it returns.  The region is never
// returned: what it holds lives until exit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace assets {

struct BlockJob {
  std::span<const std::uint8_t> stored;  // CompressedBytes
  std::size_t decoded_size;              // what the block must decode to
};

struct PlacedBlock {
  std::span<const std::uint8_t> z;  // the stored block (the job's own bytes, not a copy)
  // Exactly decoded_size bytes; none when the block does not decode to exactly that size
  // (corrupt, shorter or longer): the caller then decodes it the ordinary way.
  std::optional<std::span<std::uint8_t>> pixels;
};

// The results in job order; they do not depend on the number of threads (at least 1).
std::vector<PlacedBlock> place_blocks(std::span<const BlockJob> jobs, unsigned threads);

// Threads worth using for start-up work on this machine: its hardware threads, 1 to 8.
unsigned startup_threads();

}  // namespace assets
