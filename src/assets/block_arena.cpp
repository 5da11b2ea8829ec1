#include "assets/block_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <new>
#include <numeric>
#include <thread>

#include "core/fastlz.h"

namespace assets {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kAlign = 64;  // every block starts on its own cache line

std::size_t round_up(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

// Anonymous zeroed memory of at least n bytes on a huge-page boundary, with huge pages asked
// for (the kernel may say no: then it is ordinary memory).  Never unmapped.
std::uint8_t* reserve_region(std::size_t n) {
  const std::size_t size = round_up(std::max<std::size_t>(n, 1), kHugePage);
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<std::uint8_t*>(raw);
  auto* aligned =
      reinterpret_cast<std::uint8_t*>(round_up(reinterpret_cast<std::uintptr_t>(start), kHugePage));
  // Give back the unaligned head and the tail beyond the aligned region.
  if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
  const std::size_t tail = static_cast<std::size_t>(start + size + kHugePage - (aligned + size));
  if (tail > 0) munmap(aligned + size, tail);
#ifdef MADV_HUGEPAGE
  madvise(aligned, size, MADV_HUGEPAGE);
#endif
  return aligned;
}

// Runs work(i) for every i below count, on `threads` threads (the caller's among them), handing
// out the indices in the given order as the threads become free.
void run_parallel(const std::vector<std::size_t>& order, unsigned threads,
                  const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t k = next++; k < order.size(); k = next++) work(order[k]);
  };
  std::vector<std::thread> pool;
  const unsigned extra = static_cast<unsigned>(
      std::min<std::size_t>(std::max(threads, 1u) - 1, order.size() > 0 ? order.size() - 1 : 0));
  pool.reserve(extra);
  for (unsigned t = 0; t < extra; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
}

// Decodes a stored block into exactly out.size() bytes; false when it decodes to anything else.
bool decode_exact(std::span<const std::uint8_t> z, std::span<std::uint8_t> out) {
  if (z.empty() || out.empty()) return false;
  if (z[0] == 0) {
    if (z.size() - 1 != out.size()) return false;
    std::memcpy(out.data(), z.data() + 1, out.size());
    return true;
  }
  // A block that would decode to more than out holds fails here (the decoder checks every
  // write), as does a corrupt one; one that decodes to less is caught by the size.
  return core::fastlz_decompress(z.data() + 1, z.size() - 1, out.data(), out.size()) == out.size();
}

}  // namespace

unsigned startup_threads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

std::vector<PlacedBlock> place_blocks(std::span<const BlockJob> jobs, unsigned threads) {
  // Every decoded block on a cache line of its own.
  std::vector<std::size_t> px_at(jobs.size());
  std::size_t used = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    px_at[i] = used;
    used += round_up(jobs[i].decoded_size, kAlign);
  }
  std::uint8_t* region = reserve_region(used);

  // Largest first, so that no thread is left with a big block at the end.
  std::vector<std::size_t> order(jobs.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return jobs[a].decoded_size > jobs[b].decoded_size;
  });

  std::vector<PlacedBlock> placed(jobs.size());
  run_parallel(order, threads, [&](std::size_t i) {
    placed[i].z = jobs[i].stored;
    const std::span<std::uint8_t> out{region + px_at[i], jobs[i].decoded_size};
    if (decode_exact(placed[i].z, out)) placed[i].pixels = out;
  });
  return placed;
}

}  // namespace assets
