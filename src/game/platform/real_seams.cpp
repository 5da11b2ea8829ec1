/*
 * Connects the game's clock, canvas and sound interfaces to the steady clock, the GL drawing code
 * and the audio file table. The classes hold no state of their own: the drawing colour lives in
 * glcore's globals, shared with whatever else uses them. clear_frame has to come before a frame's
 * drawing, since it wipes the picture and sets the blending.
 */
#include "game/platform/real_seams.h"

#include <chrono>
#include <string>

#include "audio/audiofile.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "glcore/gl_interface.h"
#include "gui/text.h"

namespace game {

double SteadyClock::current_time_ms() {
  // The steady clock never runs backwards, but its epoch is arbitrary, so only the difference
  // between two readings means anything.
  const auto t = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(t).count();
}

void GlCanvas::clear_frame() {
  glcore::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glcore::glClear(glcore::GL_COLOR_BUFFER_BIT | glcore::GL_DEPTH_BUFFER_BIT);
  glcore::glEnable(glcore::GL_BLEND);
  // A pixel of alpha 0.25 lays a quarter of its colour over three quarters of what is already
  // there, so overlapping pictures must be drawn back to front.
  glcore::glBlendFunc(glcore::GL_SRC_ALPHA, glcore::GL_ONE_MINUS_SRC_ALPHA);
}

void GlCanvas::draw_texture(double x, double y, double w, double h, int texture, double u1,
                            double v1, double u2, double v2, double angle,
                            std::span<const std::uint32_t> colours) {
  glcore::glCoreTextureDraw(x, y, w, h, texture, u1, v1, u2, v2, angle, colours);
}

void GlCanvas::renderstring(double x, double y, std::string_view text,
                            const assets::FontTable& font, core::PackedColor colour) {
  gui::glgui_renderstring(x, y, text, font, colour);
}
void GlCanvas::draw_text_left(double x, double y, double w, double h, std::string_view text,
                              const assets::FontTable& font, core::PackedColor colour) {
  gui::glgui_draw_text_left(x, y, w, h, text, font, colour);
}
void GlCanvas::draw_text_right(double x, double y, double w, double h, std::string_view text,
                               const assets::FontTable& font, core::PackedColor colour) {
  gui::glgui_draw_text_right(x, y, w, h, text, font, colour);
}
void GlCanvas::draw_text_center(double x, double y, double w, double h, std::string_view text,
                                const assets::FontTable& font, core::PackedColor colour) {
  gui::glgui_draw_text_center(x, y, w, h, text, font, colour);
}

// Gives the components in the order set_colour takes them, so a caller can save the colour, change
// it and put it back.
std::array<int, 4> GlCanvas::colour() {
  return {glcore::glCore_red, glcore::glCore_green, glcore::glCore_blue, glcore::glCore_alpha};
}
void GlCanvas::set_colour(const std::array<int, 4>& rgba) {
  glcore::glCore_red = rgba[0];
  glcore::glCore_green = rgba[1];
  glcore::glCore_blue = rgba[2];
  glcore::glCore_alpha = rgba[3];
}

std::optional<int> AudioSound::load(std::string_view name) {
  return audio::audiofile_load(std::string(name));
}
void AudioSound::play(std::optional<int> id) {
  audio::audiofile_play(id);
}
void AudioSound::loop(std::optional<int> id) {
  audio::audiofile_loop(id);
}
void AudioSound::stop_one(std::optional<int> id) {
  // An empty id stops here, while play and loop hand theirs on to the audio code as it is.
  if (id) audio::audiofile_stop_one(id);
}

}  // namespace game
