// A screenful of text per frame (20 lines of 30 characters in ascii_16), drawn through the
// toolkit's text primitive: on the recording backend (the CPU side: conversion, glyph lookup,
// rectangles and batches) and, when a display is there, into a real Mesa context.  The
// per-glyph font lookup is measured on its own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/app_state.h"
#include "glcore/glcore.h"
#include "gui/startup.h"
#include "gui/text.h"
#include "support/gl_context.h"
#include "support/recording_gl.h"

namespace {

glcore::RecordingGl& recorder() {
  static auto* gl = [] {
    auto* r = new glcore::RecordingGl();
    r->recording = false;
    return r;
  }();
  return *gl;
}

void start_once() {
  static bool started = false;
  glcore::set_gl_backend(&recorder());
  if (started) return;
  started = true;
  glcore::glcore_startup();
  assets::assets_init();
  gui::glgui_startup();
  core::app_width = 320.0;
  core::app_height = 480.0;
}

std::vector<std::string> screen_lines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) {
    std::string l;
    for (int k = 0; k < 30; ++k) l += static_cast<char>(33 + (i * 31 + k * 7) % 94);
    lines.push_back(l);
  }
  return lines;
}

void draw_screen(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    gui::glgui_renderstring(4, 460 - 22.0 * static_cast<double>(i), lines[i], assets::ascii_16_fnt,
                            core::White);
}

void BM_ScreenOfTextRecording(benchmark::State& state) {
  start_once();
  const auto lines = screen_lines();
  for (auto _ : state) {
    glcore::glCoreInit();
    draw_screen(lines);
  }
  state.SetItemsProcessed(state.iterations() * 600);
  state.counters["glyphs_per_frame"] = 600;
}
BENCHMARK(BM_ScreenOfTextRecording)->Unit(benchmark::kMicrosecond);

void BM_ScreenOfTextMesa(benchmark::State& state) {
  start_once();
  testing_support::GlContext ctx(320, 480);
  if (!ctx.ok()) {
    state.SkipWithError(("no GL display: " + ctx.reason()).c_str());
    return;
  }
  glcore::set_gl_backend(nullptr);
  glcore::glCore_needsinit = true;
  const auto lines = screen_lines();
  for (auto _ : state) {
    ctx.host_frame_setup();
    glcore::glCoreInit();
    draw_screen(lines);
    ctx.finish();
  }
  glcore::glCoreTextureReset();
  glcore::set_gl_backend(&recorder());
  state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_ScreenOfTextMesa)->Unit(benchmark::kMicrosecond);

// One lookup per printable code, spread over the whole table (first match wins, so late
// codes cost more).
void BM_GlyphLookup(benchmark::State& state) {
  start_once();
  for (auto _ : state)
    for (int code = 32; code < 127; ++code)
      benchmark::DoNotOptimize(gui::glgui_glyph(assets::ascii_16_fnt, code));
  state.SetItemsProcessed(state.iterations() * 95);
}
BENCHMARK(BM_GlyphLookup);

void BM_StringWidth(benchmark::State& state) {
  start_once();
  const std::string line = screen_lines()[0];
  for (auto _ : state) benchmark::DoNotOptimize(gui::glgui_stringwidth(line, assets::ascii_16_fnt));
  state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_StringWidth);

}  // namespace
