#pragma once
// The game's four doors to the outside: time, chance, the screen and the speaker.  The rules
// reach them only through these interfaces; the real ones live in game/platform/, tests use
// fakes.  Main thread only.  Implementations do not throw.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "assets/assets.h"
#include "core/color.h"

namespace game {

// Wall-clock time in milliseconds (any origin, sub-millisecond resolution).
struct Clock {
  virtual ~Clock() = default;
  virtual double current_time_ms() = 0;
};

// A source of uniform random numbers.  The game holds two: the rules stream (everything that
// can change a game's outcome) and the cosmetic stream (jitter, angles, which taunt is shown).
struct Rng {
  virtual ~Rng() = default;
  virtual double random_real() = 0;                         // in [0, 1)
  virtual std::int64_t random_integer(std::int64_t n) = 0;  // in [0, n); n > 0
};

// Where the frame is drawn.  Coordinates are screen units, y upward from the bottom edge.
struct Canvas {
  virtual ~Canvas() = default;
  // Clears to transparent black and enables alpha blending for the frame's sprites.
  virtual void clear_frame() = 0;
  virtual void draw_texture(double x, double y, double w, double h, int texture, double u1,
                            double v1, double u2, double v2, double angle,
                            std::span<const std::uint32_t> colours) = 0;
  virtual void renderstring(double x, double y, std::string_view text,
                            const assets::FontTable& font, core::PackedColor colour) = 0;
  virtual void draw_text_left(double x, double y, double w, double h, std::string_view text,
                              const assets::FontTable& font, core::PackedColor colour) = 0;
  virtual void draw_text_right(double x, double y, double w, double h, std::string_view text,
                               const assets::FontTable& font, core::PackedColor colour) = 0;
  virtual void draw_text_center(double x, double y, double w, double h, std::string_view text,
                                const assets::FontTable& font, core::PackedColor colour) = 0;
  // The current drawing colour (red, green, blue, alpha; 0 to 255), which text drawing changes.
  virtual std::array<int, 4> colour() = 0;
  virtual void set_colour(const std::array<int, 4>& rgba) = 0;
};

// The sound table.  A sound that could not be loaded has no id; playing an absent id does
// nothing.
struct Sound {
  virtual ~Sound() = default;
  virtual std::optional<int> load(std::string_view name) = 0;
  virtual void play(std::optional<int> id) = 0;
  virtual void loop(std::optional<int> id) = 0;
  virtual void stop_one(std::optional<int> id) = 0;
};

}  // namespace game
