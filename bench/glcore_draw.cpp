// CPU cost of one textured rectangle, glCoreTextureDraw, through the recording backend
// (nothing but the GL core's own work and the virtual calls) and through libGL under
// Mesa.  The allocs_per_draw counter must stay 0: a draw allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/app_state.h"
#include "glcore/glcore.h"
#include "support/gl_context.h"
#include "support/recording_gl.h"

namespace {
std::atomic<long> allocations{0};
}

// Counting replacements of the global allocation functions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace glcore;

enum class Variant { kPlain, kClipped, kCorners };

void draw_loop(benchmark::State& state, Variant variant) {
  const TextureIndex t = glCoreTextureCreate(16, 32, std::vector<uint8_t>(16 * 32 * 4, 255));
  const uint32_t corners[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  if (variant == Variant::kClipped) glCoreClipPush(0, 0, 300, 400);
  glCoreTextureDraw(0, 0, 16, 32, t, 0, 0, 1, 1, 0);  // the upload, outside the loop
  const long before = allocations.load();
  double x = 0;
  for (auto _ : state) {
    if (variant == Variant::kCorners) {
      glCoreTextureDraw(x, 100, 16, 32, t, 0, 0, 1, 1, 0, corners);
    } else {
      glCoreTextureDraw(x, 100, 16, 32, t, 0, 0, 1, 1, 0);
    }
    x = x < 290 ? x + 1 : 0;  // some rectangles cut by the clip
  }
  state.counters["allocs_per_draw"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
  glcore_startup();
}

void BM_TextureDraw_Fake(benchmark::State& state) {
  RecordingGl gl;
  gl.recording = false;
  set_gl_backend(&gl);
  glcore_startup();
  draw_loop(state, static_cast<Variant>(state.range(0)));
  set_gl_backend(nullptr);
}
BENCHMARK(BM_TextureDraw_Fake)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"plain0_clip1_corners2"});

void BM_TextureDraw_LibGL(benchmark::State& state) {
  static testing_support::GlContext ctx(320, 480);
  if (!ctx.ok()) {
    state.SkipWithError(("no GL display: " + ctx.reason()).c_str());
    return;
  }
  set_gl_backend(nullptr);
  glcore_startup();
  core::app_width = 320.0;
  core::app_height = 480.0;
  ctx.host_frame_setup();
  glCoreInit();
  draw_loop(state, static_cast<Variant>(state.range(0)));
  ctx.finish();
  state.counters["renderer_is_llvmpipe"] = ctx.renderer().find("llvmpipe") != std::string::npos;
}
BENCHMARK(BM_TextureDraw_LibGL)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"plain0_clip1_corners2"});

}  // namespace
