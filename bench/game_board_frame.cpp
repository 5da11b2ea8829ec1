// The board's share of a game frame: the animation systems and the drawing pass of a busy
// board (the floor, 60 creatures, 40 effect entities and the HUD: ten buttons, the turn
// counter and twenty hearts), run through the game's frame procedure.
//
// - BoardFrameRecording: into the GL core's recording backend (counting only), so the time is
//   the CPU side: systems, sorting, sprites, batches.
// - BoardAnimationSystems: the six animation systems alone.
// - BoardFrameMesa: into Mesa (Xvfb + llvmpipe in CI) as the program draws, through the GL
//   canvas and the GL core's frame entry (every GPU copy dropped after the frame), each frame
//   ended with glFinish.  The engine's representative frame (the scene of glcore_frame.cpp) is
//   timed in the same run, and the counter engine_ratio is game frame / engine frame.
//   Target: engine_ratio <= 1.3.
// - EngineFrameMesa: the engine's representative frame on its own, for the record.
#include <benchmark/benchmark.h>

#include <any>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "assets/assets.h"
#include "assets/images.h"
#include "core/app_state.h"
#include "core/system_info.h"
#include "game/board/drawing.h"
#include "game/board/health_markers.h"
#include "game/board/hop_shake.h"
#include "game/board/movement.h"
#include "game/combat/projectiles.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/platform/real_seams.h"
#include "game/world/positions.h"
#include "game/world/random.h"
#include "glcore/glcore.h"
#include "support/gl_context.h"
#include "support/recording_gl.h"
#include "support/temp_dir.h"

namespace {

using namespace game;

// ---- seams ------------------------------------------------------------------------------------

struct StepClock : Clock {
  // Time moves only when the board adds to ms, so the animations advance by the same step on a
  // fast or a slow machine.
  double ms = 0.0;
  double current_time_ms() override { return ms; }
};
// load reports no sound and the other calls do nothing, so neither sound files nor mixing enter
// the figures.
struct Silence : Sound {
  std::optional<int> load(std::string_view) override { return std::nullopt; }
  void play(std::optional<int>) override {}
  void loop(std::optional<int>) override {}
  void stop_one(std::optional<int>) override {}
};

// Called first in every benchmark, so each one also works when a filter runs it alone. The size
// matches the 320 x 480 GL context below.
void start_once() {
  ensure_engine_tables();
  core::app_width = 320.0;
  core::app_height = 480.0;
}

// ---- the board --------------------------------------------------------------------------------

class Board {
 public:
  // A GL backend must be installed before a Board is built, because the constructor already runs
  // whole frames, drawing included.
  Board()
      : rules_(1),
        cosmetic_(2),
        game_(std::make_unique<Game>(Seams{clock_, rules_, cosmetic_, canvas_, sound_},
                                     GameOptions{dir_.path().string()})) {
    Game& g = *game_;
    init_pool(g);
    init_floor(g);
    const std::vector<Sprite>* looks[] = {&g.tables.skeleton_sprites, &g.tables.brute_sprites,
                                          &g.tables.mari_lwyd_sprites, &g.tables.lithoxoos_sprites,
                                          &g.tables.column_sprites};
    for (int i = 0; i < 60; ++i) {
      // 7 and 5 share no factor with 18, so the cells repeat every 18 creatures: numbers 1 and 19
      // both stand on (7, 5). The 60 creatures therefore share 18 cells, three or four on each.
      const double x = (i * 7) % 18, y = (i * 5) % 18;
      // The kind changes with i % 5 and the picture with i % 3, so each of the five lists needs at
      // least three sprites.
      const auto& look = *looks[i % 5];
      Entity e =
          ecs::entity({with(c_sprite, look[static_cast<std::size_t>(i % 3)]),
                       with(c_position, x, y), with(c_board_position, x, y), with(c_health, 2.0),
                       with(c_transform, Transform(game_pos_to_screen_pos_x))});
      ensure_offset_position(e, 0.0, 0.0);
      creatures_.push_back(e);
    }
    // Effects: pop-up numbers, health particles (frame cycles), turning arrows.
    auto hearts = std::make_shared<const std::vector<Sprite>>(std::vector<Sprite>{
        sprite_x(assets::heart_inside_img), sprite_x(assets::heart_inside_light_img)});
    for (int i = 0; i < 40; ++i) {
      // The half-cell shift keeps effects off the whole-numbered positions of the creatures. The
      // three kinds below alternate, giving 14 numbers, 13 heart particles and 13 arrows.
      const double x = (i * 11) % 18 + 0.5, y = (i * 3) % 18 + 0.5;
      Entity e;
      if (i % 3 == 0) {
        std::string text = "-";
        text += std::to_string(i % 4 + 1);
        // Gives "-1" to "-4"; i = 6, for example, gives "-3".
        e = ecs::entity({with(c_sprite, Sprite(string_x(text, assets::ascii_18_fnt, core::Yellow))),
                         with(c_position, x, y),
                         with(c_transform, Transform(game_pos_to_screen_pos_x))});
      } else if (i % 3 == 1) {
        // All particles share the one list of two heart pictures through the shared pointer
        // instead of copying it.
        e = ecs::entity({with(c_sprite, (*hearts)[0]), with(c_position, x, y), with(c_offset, 10.0),
                         with(c_animation_cycle, hearts, 150.0),
                         with(c_transform, Transform(game_pos_to_screen_pos_x))});
      } else {
        e = ecs::entity({with(c_sprite, Sprite(sprite_x(assets::arrow_zero_img))),
                         with(c_position, x, y), with(c_rotation_speed, 0.3),
                         with(c_transform, Transform(game_pos_to_screen_pos_x))});
      }
      effects_.push_back(e);
    }
    // The HUD: two rows of five buttons below the board, the turn counter, the hearts.
    const assets::ImageDescriptor* buttons[] = {
        &assets::ostrel_column_button_img,     &assets::ostrel_bolt_button_img,
        &assets::wait_button_quenbal_img,      &assets::ostrel_skull_button_img,
        &assets::dust_button_quenbal_img,      &assets::chip_button_quenbal_img,
        &assets::entrails_button_quenbal_img,  &assets::ostrel_eyeball_button_img,
        &assets::lore_button_help_version_img, &assets::mute_button_img};
    // Integer division picks the row: button 7 goes to x = 1 + 3.5 * 2 = 8 and y = 19 + 2.5 =
    // 21.5, below the last board row, 17.
    for (int i = 0; i < 10; ++i)
      ecs::entity({with(c_sprite, Sprite(sprite_x(*buttons[i]))),
                   with(c_position, 1.0 + 3.5 * (i % 5), 19.0 + 2.5 * (i / 5)),
                   with(c_transform, Transform(game_pos_to_screen_pos_x)), with(c_offset, 100.0)});
    // The counter carries null_transform_x, not the board transform, so 300 and 10 are not board
    // cells.
    ecs::entity({with(c_sprite, Sprite(right_string_x("SURVIVED: 1234"))),
                 with(c_position, 300.0, 10.0), with(c_transform, Transform(null_transform_x))});
    // Creature 0 doubles as the player. Its cap and health must both be 10 before the markers are
    // made, since they are drawn from these: ten empty and ten full hearts make the twenty.
    g.the_player = creatures_.front();
    ecs::add_component(g.the_player, c_health_cap, 10.0);
    ecs::entity_component(g.the_player, c_health) = 10.0;
    init_health_markers(g);
    update_empty_health_markers(g);
    update_full_health_markers(g);
    // 40 frames of 16 ms let 640 ms of game time pass, so that the measured frames start with
    // animations already under way.
    for (int i = 0; i < 40; ++i) frame();
  }

  Game& game() { return *game_; }

  // Keeps the board busy: a quarter of the creatures hop, a tenth shake and six glide, each
  // started again when it has ended.
  void keep_busy() {
    // The maps hold the last animation started for each creature index. Indexing a new key inserts
    // a null pointer, which the first half of each test treats as "start one".
    Game& g = *game_;
    for (std::size_t i = 0; i < creatures_.size(); ++i) {
      const Entity& e = creatures_[i];
      // Hops go to 15 creatures, shakes to 6 and glides to 6. Creatures 12, 32 and 52 hop and
      // glide at the same time; none hops and shakes.
      if (i % 4 == 0 && (!hops_[i] || hops_[i]->ended)) hops_[i] = hop_now_x(g, e);
      if (i % 10 == 1 && (!shakes_[i] || shakes_[i]->ended)) shakes_[i] = shake_now_x(g, e);
      if (i % 10 == 2 && (!moves_[i] || moves_[i]->ended)) {
        // The glide goes one row down and wraps at the edge: from y = 16 to 17, then from 17 to 0.
        // The target therefore stays on the board however long the benchmark runs.
        const Pos at = get_board_position_copy(e);
        moves_[i] = move_x(g, e, 150.0, at.x, at.y == 17 ? 0 : at.y + 1);
        // A move has to be started explicitly, unlike the hop and the shake above.
        start_x(moves_[i]);
      }
    }
  }

  // One frame of the game's frame procedure.
  void frame() {
    // Finished animations are replaced before the clock moves, so each frame has its full load.
    // The 16 ms step stands for a display of about 60 frames a second.
    keep_busy();
    clock_.ms += 16.0;
    do_game(*game_);
  }

  // The animation systems of one frame, without drawing.
  void systems() {
    Game& g = *game_;
    keep_busy();
    clock_.ms += 16.0;
    // do_game is not called here, so the game's time must be brought up to the clock by hand
    // before the systems run.
    update_time_info(g, g.clock);
    ecs::system_execute(g.sys.offset_entities);
    ecs::system_execute(g.sys.tweening);
    ecs::system_execute(g.sys.hopping);
    ecs::system_execute(g.sys.shaking);
    ecs::system_execute(g.sys.simply_animated);
    ecs::system_execute(g.sys.rotating);
  }

 private:
  // The declaration order matters: the directory, clock, random streams, canvas and sound are
  // built before game_, which is given them, and destroyed after it. The entity handles and
  // animations declared below go before the game does.
  testing_support::TempDir dir_;
  StepClock clock_;
  SeededRng rules_, cosmetic_;
  GlCanvas canvas_;
  Silence sound_;
  std::unique_ptr<Game> game_;
  std::vector<Entity> creatures_, effects_;
  // Keyed by index into creatures_, so that keep_busy can ask whether a creature's last animation
  // has ended.
  std::map<std::size_t, HopPtr> hops_;
  std::map<std::size_t, ShakePtr> shakes_;
  std::map<std::size_t, DuremePtr> moves_;
};

// ---- the engine's representative frame (as in glcore_frame.cpp) -------------------------------

struct EngineScene {
  // Holds only indexes into the GL core's texture table; the pixels are handed over at creation.
  glcore::TextureIndex floor, font;
  std::vector<glcore::TextureIndex> walls, sprites, buttons;
};

glcore::TextureIndex rgba(int w, int h, uint8_t seed) {
  // Four bytes a pixel. The pattern steps by 13 and wraps at 256: seed 1 starts 1, 14, 27, 40.
  // Alpha varies as well, so blending has partly transparent pixels to handle.
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 13 + seed);
  return glcore::glCoreTextureCreate(w, h, px);
}

const EngineScene& engine_scene() {
  // Created once, on the first call, and shared by both Mesa benchmarks. The call belongs ahead of
  // the timed loop, or texture creation would be measured.
  static const EngineScene s = [] {
    EngineScene e;
    e.floor = rgba(512, 512, 1);
    for (int i = 0; i < 4; ++i) e.walls.push_back(rgba(512, 64, static_cast<uint8_t>(i)));
    for (int i = 0; i < 60; ++i) e.sprites.push_back(rgba(16, 32, static_cast<uint8_t>(i)));
    for (int i = 0; i < 10; ++i) e.buttons.push_back(rgba(64, 64, static_cast<uint8_t>(i)));
    // The font has one byte per pixel, unlike the RGBA textures above.
    e.font = glcore::glCoreTextureCreate(256, 256, std::vector<uint8_t>(256 * 256, 200),
                                         glcore::GL_LINEAR, glcore::GL_REPEAT);
    return e;
  }();
  return s;
}

void draw_engine_scene(const EngineScene& s) {
  using namespace glcore;
  glClearColor(0.0, 0.0, 0.0, 0.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glCoreTextureDraw(16, 96, 288, 288, s.floor, 0, 0, 1, 1, 0);
  glCoreTextureDraw(0, 384, 320, 16, s.walls[0], 0, 0, 1, 1, 0);
  glCoreTextureDraw(0, 80, 320, 16, s.walls[1], 0, 0, 1, 1, 0);
  // The side walls are horizontal strips turned by 90 degrees about their centres. This one has
  // its centre at (8, 240), so it ends up covering x 0 to 16 and y 96 to 384, just left of the
  // floor.
  glCoreTextureDraw(-136, 232, 288, 16, s.walls[2], 0, 0, 1, 1, 90);
  glCoreTextureDraw(168, 232, 288, 16, s.walls[3], 0, 0, 1, 1, 90);
  for (size_t i = 0; i < s.sprites.size(); ++i) {
    // The current colour is read before and written back after each sprite, so that cost is part
    // of the scene.
    const int saved[4] = {glCore_red, glCore_green, glCore_blue, glCore_alpha};
    // Eighteen sprites to a row: number 59 is in column 5 of row 3, at (96, 240).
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

// ---- benchmarks -------------------------------------------------------------------------------

testing_support::GlContext& context() {
  // One context for the process, opened on first use. It may fail where there is no display, so
  // callers check ok() before drawing.
  static testing_support::GlContext ctx(320, 480);
  return ctx;
}

void BM_BoardFrameRecording(benchmark::State& state) {
  start_once();
  glcore::RecordingGl counter;
  // Calls are still counted, but not stored one by one.
  counter.recording = false;
  glcore::set_gl_backend(&counter);
  {
    // The inner scope destroys the board while the counting backend is still installed.
    Board board;
    glcore::glCore_registerhook([&board] { board.frame(); });
    // Building the board already ran 40 frames; clearing here leaves only the timed ones in the
    // per-frame average.
    counter.clear();
    for (auto _ : state) glcore::glCoreInit();
    state.counters["gl_calls_per_frame"] = benchmark::Counter(
        static_cast<double>(counter.call_count), benchmark::Counter::kAvgIterations);
    state.counters["drawn_sprites"] = ecs::system_count_entities(board.game().sys.drawn_sprites);
    // The hook refers to the local board, so it must be removed before the board goes out of
    // scope.
    glcore::glCore_registerhook(nullptr);
  }
  // The reset comes first so that any GL calls it makes still reach the counter, which is a local
  // object and must not stay installed after return.
  glcore::glCoreTextureReset();
  glcore::set_gl_backend(nullptr);
}
BENCHMARK(BM_BoardFrameRecording)->Unit(benchmark::kMicrosecond);

void BM_BoardAnimationSystems(benchmark::State& state) {
  start_once();
  glcore::RecordingGl counter;
  counter.recording = false;
  // The systems draw nothing, but the board's constructor does, so a backend is needed here too.
  glcore::set_gl_backend(&counter);
  {
    Board board;
    for (auto _ : state) board.systems();
  }
  glcore::set_gl_backend(nullptr);
}
BENCHMARK(BM_BoardAnimationSystems)->Unit(benchmark::kMicrosecond);

// Frames drawn into Mesa with hook as the frame procedure; returns the mean ms of n frames.
template <class F>
double mesa_frames(testing_support::GlContext& ctx, int n, F&& hook) {
  glcore::glCore_registerhook(hook);
  ctx.host_frame_setup();
  glcore::glCoreInit();
  // One untimed frame after the change of hook keeps first-use costs out of the mean.
  ctx.finish();  // warm-up
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    ctx.host_frame_setup();
    glcore::glCoreInit();
    // Finishing inside the loop makes every frame pay for its own rendering instead of leaving it
    // queued past the last time stamp.
    ctx.finish();
  }
  const auto t1 = std::chrono::steady_clock::now();
  // This also removes a hook that the caller had registered, so the caller must register it again
  // before drawing more frames.
  glcore::glCore_registerhook(nullptr);
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / n;
}

void BM_BoardFrameMesa(benchmark::State& state) {
  start_once();
  testing_support::GlContext& ctx = context();
  if (!ctx.ok()) {
    state.SkipWithError(("no GL display: " + ctx.reason()).c_str());
    return;
  }
  glcore::RecordingGl counter;  // counts uploads, passes every call on to libGL
  counter.recording = false;
  counter.forward = &glcore::libgl_backend();
  glcore::set_gl_backend(&counter);
  const EngineScene& scene = engine_scene();
  {
    Board board;
    glcore::glCore_registerhook([&board] { board.frame(); });
    ctx.host_frame_setup();
    glcore::glCoreInit();
    ctx.finish();
    // The frame just drawn takes the first uploads; the counter starts from zero after it.
    counter.clear();
    for (auto _ : state) {
      ctx.host_frame_setup();
      glcore::glCoreInit();
      ctx.finish();
    }
    // Read before the comparison below, whose frames go through the same counter and would inflate
    // the average.
    state.counters["upload_bytes_per_frame"] = benchmark::Counter(
        static_cast<double>(counter.upload_bytes), benchmark::Counter::kAvgIterations);
    // The same run, alternating, so that both see the same machine load.
    double game_ms = 0, engine_ms = 0;
    // Five rounds of 40 frames for each side, outside the benchmark's own timing. Sums of 10 ms
    // and 8 ms give means of 2.0 and 1.6 and a ratio of 1.25, within the target.
    for (int round = 0; round < 5; ++round) {
      game_ms += mesa_frames(ctx, 40, [&board] { board.frame(); });
      engine_ms += mesa_frames(ctx, 40, [&scene] { draw_engine_scene(scene); });
    }
    state.counters["game_frame_ms"] = game_ms / 5;
    state.counters["engine_frame_ms"] = engine_ms / 5;
    state.counters["engine_ratio"] = game_ms / engine_ms;
    glcore::glCore_registerhook(nullptr);
  }
  glcore::glCoreTextureReset();
  glcore::set_gl_backend(nullptr);
}
// llvmpipe rasterises on worker threads, so the CPU time of this thread alone would understate a
// frame; wall time is used instead.
BENCHMARK(BM_BoardFrameMesa)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineFrameMesa(benchmark::State& state) {
  start_once();
  testing_support::GlContext& ctx = context();
  if (!ctx.ok()) {
    state.SkipWithError(("no GL display: " + ctx.reason()).c_str());
    return;
  }
  // With no counter in between, calls go straight to the default backend.
  glcore::set_gl_backend(nullptr);
  const EngineScene& scene = engine_scene();
  glcore::glCore_registerhook([&scene] { draw_engine_scene(scene); });
  for (auto _ : state) {
    ctx.host_frame_setup();
    glcore::glCoreInit();
    ctx.finish();
  }
  glcore::glCore_registerhook(nullptr);
  glcore::glCoreTextureReset();
}
BENCHMARK(BM_EngineFrameMesa)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
