#pragma once
// The real seams of the program: the steady clock, the GL canvas (GL core and the GUI
// toolkit's text) and the audio subsystem's sound table.  Main thread only.
#include "game/seams.h"

namespace game {

class SteadyClock : public Clock {
 public:
  double current_time_ms() override;
};

class GlCanvas : public Canvas {
 public:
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
  std::array<int, 4> colour() override;
  void set_colour(const std::array<int, 4>& rgba) override;
};

class AudioSound : public Sound {
 public:
  std::optional<int> load(std::string_view name) override;
  void play(std::optional<int> id) override;
  void loop(std::optional<int> id) override;
  void stop_one(std::optional<int> id) override;
};

}  // namespace game
