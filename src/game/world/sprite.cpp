/*
 * Builds sprite values, edits them, and converts board cells to screen units. The builders keep
 * the font by address, so it must outlive the sprite. The picture operations change a copy and
 * return it, so their calls can be nested. Aligned texts are measured when built or updated, while
 * a dynamic sprite runs its function at each use.
 */
#include "game/world/sprite.h"

#include <stdexcept>

#include "gui/text.h"

namespace game {

Picture sprite_x(const assets::ImageDescriptor& img) {
  return {img.width, img.height, img.texture, img.u1, img.v1, img.u2, img.v2, 0.0, {}};
}

PlainText string_x(std::string text, const assets::FontTable& font, core::PackedColor colour) {
  return {std::move(text), &font, colour};
}

double text_width(const std::string& text, const assets::FontTable& font) {
  return static_cast<double>(gui::glgui_stringwidth(text, font));
}

// The appended bar is measured with the text, so even an empty text is measured as one character.
double text_height(const std::string& text, const assets::FontTable& font) {
  return gui::glgui_stringheight(text + "|", font)[0];
}

namespace {
AlignedText aligned(Alignment a, std::string text, std::optional<double> w, std::optional<double> h,
                    const assets::FontTable& font, core::PackedColor colour) {
  // Both sizes are taken before the text is moved into the result; afterwards it could be empty.
  const double width = w ? *w : text_width(text, font);
  const double height = h ? *h : text_height(text, font);
  return {a, width, height, std::move(text), &font, colour};
}
}  // namespace

AlignedText left_string_x(std::string text, std::optional<double> w, std::optional<double> h,
                          const assets::FontTable& font, core::PackedColor colour) {
  return aligned(Alignment::left_aligned, std::move(text), w, h, font, colour);
}
AlignedText right_string_x(std::string text, std::optional<double> w, std::optional<double> h,
                           const assets::FontTable& font, core::PackedColor colour) {
  return aligned(Alignment::right_aligned, std::move(text), w, h, font, colour);
}
AlignedText center_string_x(std::string text, std::optional<double> w, std::optional<double> h,
                            const assets::FontTable& font, core::PackedColor colour) {
  return aligned(Alignment::center_aligned, std::move(text), w, h, font, colour);
}

Dynamic dynamic_x(std::function<const Sprite&()> f) {
  return {std::move(f)};
}

Dynamic dynamic_string_x(std::function<std::string()> f) {
  // Copies of the function share this one sprite, which lives as long as any of them. Each call
  // overwrites its text, so an earlier reference shows the latest string.
  auto own = std::make_shared<Sprite>(string_x(""));
  return {[own, f = std::move(f)]() -> const Sprite& {
    std::get<PlainText>(*own).text = f();
    return *own;
  }};
}

Picture flip_horizontally_x(Picture p) {
  p.w = -p.w;
  return p;
}
Picture flip_vertically_x(Picture p) {
  p.h = -p.h;
  return p;
}
Picture angle_x(double a, Picture p) {
  p.angle = a;
  return p;
}
Picture angle(const Picture& p, double a) {
  return angle_x(a, p);
}

void update_renderable_string(Sprite& s, std::string text) {
  if (auto* plain = std::get_if<PlainText>(&s)) {
    plain->text = std::move(text);
  } else if (auto* al = std::get_if<AlignedText>(&s)) {
    // Measured before the move, and replacing even a width or height the builder was given
    // explicitly.
    al->w = text_width(text, *al->font);
    al->h = text_height(text, *al->font);
    al->text = std::move(text);
  } else {
    throw std::runtime_error("Match failed: not a text sprite");
  }
}

// Inverse of x_to_screen_x: column 3 maps to 64, and 64 back to 3.
double x_to_board_x(double x) {
  return (x - 16.0) / 16.0;
}
double x_to_screen_x(double x) {
  return 16.0 * x + 16.0;
}
// Row 0 gives 480 - 16 - 17 = 447 and row 1 gives 431.
double y_to_screen_y(double y) {
  return screen_h - 16.0 - 17.0 - 16.0 * y;
}
void game_pos_to_screen_pos_x(const Pos& in, Pos& out) {
  const Pos p = in;  // in and out may be the same record
  out.x = x_to_screen_x(p.x);
  out.y = y_to_screen_y(p.y);
}
void null_transform_x(const Pos& in, Pos& out) {
  out = in;
}

}  // namespace game
