#pragma once
// Start-up placement of the compiled-in blocks: one memory region reserved for the whole
// process holds a copy of every stored block and, beside the copies, every decoded block at its
// final place (decoded straight there: the decoded size is known).  The region asks for
// transparent huge pages, so touching its ~70 MB costs a few dozen page faults, and the blocks
// are copied and decoded on several threads.  Called from one thread; the workers are joined
// before it returns.  The region is never returned: what it holds lives until exit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace assets {

struct BlockJob {
  std::span<const std::uint8_t> stored;  // CompressedBytes
  std::size_t decoded_size;              // what the block must decode to
};

struct PlacedBlock {
  std::span<const std::uint8_t> z;  // the copy of the stored block
  // Exactly decoded_size bytes; none when the block does not decode to exactly that size
  // (corrupt, shorter or longer): the caller then decodes it the ordinary way.
  std::optional<std::span<std::uint8_t>> pixels;
};

// The results in job order; they do not depend on the number of threads (at least 1).
// after_copies runs on the calling thread once every stored block has been copied and before
// any is decoded (from the copies), so that it may let the originals go.
std::vector<PlacedBlock> place_blocks(std::span<const BlockJob> jobs, unsigned threads,
                                      const std::function<void()>& after_copies = {});

// Threads worth using for start-up work on this machine: its hardware threads, 1 to 8.
unsigned startup_threads();

}  // namespace assets
