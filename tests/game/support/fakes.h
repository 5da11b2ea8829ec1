#pragma once
// Fakes at the game's seams: a clock the test sets, a random source that plays a script of
// values (then falls back to a seeded stream), a canvas that records what is drawn, and a
// speaker that records what is played.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/seams.h"
#include "game/world/random.h"

namespace game_testing {

class FakeClock : public game::Clock {
 public:
  double ms = 1000.0;
  double current_time_ms() override { return ms; }
};

// random_real takes the next scripted real, random_integer the next scripted integer; when a
// script is empty the seeded stream answers.
class ScriptedRng : public game::Rng {
 public:
  explicit ScriptedRng(std::uint64_t seed = 7) : seeded_(seed) {}
  std::deque<double> reals;
  std::deque<std::int64_t> integers;
  int reals_drawn = 0, integers_drawn = 0;
  std::vector<std::int64_t> integer_bounds;  // the n of every random_integer(n), in order
  double random_real() override;
  std::int64_t random_integer(std::int64_t n) override;

 private:
  game::SeededRng seeded_;
};

struct DrawCall {
  enum class Kind { texture, renderstring, text_left, text_right, text_center, clear };
  Kind kind = Kind::clear;
  double x = 0, y = 0, w = 0, h = 0;
  int texture = -1;
  double angle = 0;
  std::string text;
  std::uint32_t colour = 0;
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;  // the texture's part drawn
};

class RecordingCanvas : public game::Canvas {
 public:
  std::vector<DrawCall> calls;
  std::array<int, 4> rgba{255, 255, 255, 255};
  void clear_frame() override;
  void draw_texture(double x, double y, double w, double h, int texture, double u1, double v1,
                    double u2, double v2, double angle,
                    std::span<const std::uint32_t> colours) override;
  void renderstring(double x, double y, std::string_view text, const assets::FontTable& font,
                    core::PackedColor colour) override;
  void draw_text_left(double x, double y, double w, double h, std::string_view text,
                      const assets::FontTable& font, core::PackedColor colour) override;
  void draw_text_right(double x, double y, double w, double h, std::string_view text,
                       const assets::FontTable& font, core::PackedColor colour) override;
  void draw_text_center(double x, double y, double w, double h, std::string_view text,
                        const assets::FontTable& font, core::PackedColor colour) override;
  std::array<int, 4> colour() override { return rgba; }
  void set_colour(const std::array<int, 4>& c) override { rgba = c; }
};

struct SoundCall {
  enum class Kind { load, play, loop, stop };
  Kind kind = Kind::load;
  std::string name;  // for loads
  std::optional<int> id;
};

// Every name loads (ids from 1 in load order) unless listed in missing.
class RecordingSound : public game::Sound {
 public:
  std::vector<SoundCall> calls;
  std::vector<std::string> names;  // by id - 1
  std::vector<std::string> missing;
  std::optional<int> load(std::string_view name) override;
  void play(std::optional<int> id) override;
  void loop(std::optional<int> id) override;
  void stop_one(std::optional<int> id) override;
  // The names played (or looped) since the last clear, in order.
  std::vector<std::string> played() const;
};

}  // namespace game_testing
