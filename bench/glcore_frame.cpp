// A representative game frame under Mesa (Xvfb + llvmpipe in CI), drawn two ways in one
// run: as the engine runs it, with a frame hook (every frame drops every GPU copy and
// uploads again what it draws), and with the same drawing done without a hook, where
// uploads are kept from frame to frame.  Each frame ends with glFinish, so the time
// includes the rasteriser's work.  Counters: bytes uploaded and draws per frame.
//
// The frame: a 512 x 512 floor, four 512 x 64 wall pictures, 60 sprites of 16 x 32 (each
// its own texture, as the game's pictures are), ten 64 x 64 buttons and four lines of
// 32 glyphs from a 256 x 256 alpha font atlas, on a 320 x 480 window.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/app_state.h"
#include "glcore/glcore.h"
#include "support/gl_context.h"
#include "support/recording_gl.h"

namespace {

using namespace glcore;

struct Scene {
  TextureIndex floor, font;
  std::vector<TextureIndex> walls, sprites, buttons;
};

TextureIndex rgba(int w, int h, uint8_t seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 13 + seed);
  return glCoreTextureCreate(w, h, px);
}

Scene make_scene() {
  Scene s;
  s.floor = rgba(512, 512, 1);
  for (int i = 0; i < 4; ++i) s.walls.push_back(rgba(512, 64, static_cast<uint8_t>(i)));
  for (int i = 0; i < 60; ++i) s.sprites.push_back(rgba(16, 32, static_cast<uint8_t>(i)));
  for (int i = 0; i < 10; ++i) s.buttons.push_back(rgba(64, 64, static_cast<uint8_t>(i)));
  s.font =
      glCoreTextureCreate(256, 256, std::vector<uint8_t>(256 * 256, 200), GL_LINEAR, GL_REPEAT);
  return s;
}

void draw_scene(const Scene& s) {
  glClearColor(0.0, 0.0, 0.0, 0.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glCoreTextureDraw(16, 96, 288, 288, s.floor, 0, 0, 1, 1, 0);
  glCoreTextureDraw(0, 384, 320, 16, s.walls[0], 0, 0, 1, 1, 0);
  glCoreTextureDraw(0, 80, 320, 16, s.walls[1], 0, 0, 1, 1, 0);
  glCoreTextureDraw(-136, 232, 288, 16, s.walls[2], 0, 0, 1, 1, 90);
  glCoreTextureDraw(168, 232, 288, 16, s.walls[3], 0, 0, 1, 1, 90);
  for (size_t i = 0; i < s.sprites.size(); ++i) {
    const int saved[4] = {glCore_red, glCore_green, glCore_blue, glCore_alpha};
    glCoreTextureDraw(16 + 16.0 * static_cast<double>(i % 18),
                      96 + 48.0 * static_cast<double>(i / 18), 16, 32, s.sprites[i], 0, 0, 1, 1, 0);
    glCore_red = saved[0], glCore_green = saved[1], glCore_blue = saved[2], glCore_alpha = saved[3];
  }
  for (size_t i = 0; i < s.buttons.size(); ++i)
    glCoreTextureDraw(64.0 * static_cast<double>(i % 5), 8 + 36.0 * static_cast<double>(i / 5), 32,
                      32, s.buttons[i], 0, 0, 1, 1, 0);
  glCoreColor(0xFFFFFFFFu);
  for (int line = 0; line < 4; ++line)
    for (int g = 0; g < 32; ++g) {
      const double u = (g % 16) / 16.0, v = (line % 4) / 16.0;
      glCoreTextureDraw(4 + 9.0 * g, 410 + 16.0 * line, 8, 12, s.font, u, v + 0.0625, u + 0.0625, v,
                        0);
    }
}

testing_support::GlContext& context() {
  static testing_support::GlContext ctx(320, 480);
  return ctx;
}

void run(benchmark::State& state, bool with_hook) {
  testing_support::GlContext& ctx = context();
  if (!ctx.ok()) {
    state.SkipWithError(("no GL display: " + ctx.reason()).c_str());
    return;
  }
  RecordingGl counter;  // counts uploads, passes every call on to libGL
  counter.recording = false;
  counter.forward = &libgl_backend();
  set_gl_backend(&counter);
  glcore_startup();
  core::app_width = 320.0;
  core::app_height = 480.0;
  const Scene scene = make_scene();
  if (with_hook) glCore_registerhook([&scene] { draw_scene(scene); });
  auto frame = [&] {
    ctx.host_frame_setup();
    glCoreInit();
    if (!with_hook) draw_scene(scene);
    ctx.finish();
  };
  frame();  // warm-up: the first frame uploads either way
  counter.clear();
  for (auto _ : state) frame();
  state.counters["upload_bytes_per_frame"] = benchmark::Counter(
      static_cast<double>(counter.upload_bytes), benchmark::Counter::kAvgIterations);
  state.counters["gl_calls_per_frame"] = benchmark::Counter(static_cast<double>(counter.call_count),
                                                            benchmark::Counter::kAvgIterations);
  set_gl_backend(nullptr);
  glcore_startup();
}

void BM_GameFrame_ReuploadEveryFrame(benchmark::State& state) {
  run(state, true);
}
void BM_GameFrame_UploadsKept(benchmark::State& state) {
  run(state, false);
}
BENCHMARK(BM_GameFrame_ReuploadEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFrame_UploadsKept)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
