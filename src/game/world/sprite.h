#pragma once
// Sprite values: a picture (an image descriptor with a rotation), a plain text, an aligned text
// or a dynamic sprite computed when drawn; their builders and in-place operations; and the
// mapping from board cells to screen units (y upward, board row 0 highest on the screen).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "assets/assets.h"
#include "core/color.h"
#include "game/world/pos.h"

namespace game {

inline constexpr double screen_w = 320.0;
inline constexpr double screen_h = 480.0;

struct Picture {
  double w = 0, h = 0;  // a negative size draws the picture mirrored in the same box
  int texture = 0;
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  double angle = 0.0;               // degrees
  std::vector<std::uint32_t> rest;  // further drawing arguments (corner colours), kept as is
  bool operator==(const Picture&) const = default;
};

struct PlainText {
  std::string text;
  const assets::FontTable* font = nullptr;
  core::PackedColor colour = 0;
};

enum class Alignment { left_aligned, right_aligned, center_aligned };

struct AlignedText {
  Alignment alignment = Alignment::left_aligned;
  double w = 0, h = 0;
  std::string text;
  const assets::FontTable* font = nullptr;
  core::PackedColor colour = 0;
};

struct Sprite;
// A sprite computed at drawing time.  The procedure returns a sprite it keeps (the same object
// at every call).
struct Dynamic {
  std::function<const Sprite&()> procedure;
};

struct Sprite : std::variant<Picture, PlainText, AlignedText, Dynamic> {
  using variant::variant;
};

Picture sprite_x(const assets::ImageDescriptor& img);  // sprite!: the descriptor, angle 0.0
PlainText string_x(std::string text, const assets::FontTable& font = assets::ascii_18_fnt,
                   core::PackedColor colour = core::White);
// A false (absent) w or h is measured from the text.
AlignedText left_string_x(std::string text, std::optional<double> w = std::nullopt,
                          std::optional<double> h = std::nullopt,
                          const assets::FontTable& font = assets::ascii_18_fnt,
                          core::PackedColor colour = core::White);
AlignedText right_string_x(std::string text, std::optional<double> w = std::nullopt,
                           std::optional<double> h = std::nullopt,
                           const assets::FontTable& font = assets::ascii_18_fnt,
                           core::PackedColor colour = core::White);
AlignedText center_string_x(std::string text, std::optional<double> w = std::nullopt,
                            std::optional<double> h = std::nullopt,
                            const assets::FontTable& font = assets::ascii_18_fnt,
                            core::PackedColor colour = core::White);
Dynamic dynamic_x(std::function<const Sprite&()> f);
// A plain white ascii_18 text whose text is f's result at each drawing.
Dynamic dynamic_string_x(std::function<std::string()> f);

double text_width(const std::string& text, const assets::FontTable& font);
double text_height(const std::string& text, const assets::FontTable& font);

Picture flip_horizontally_x(Picture p);
Picture flip_vertically_x(Picture p);
Picture angle_x(double a, Picture p);
Picture angle(const Picture& p, double a);
// Replaces the text of a plain or aligned text (an aligned text is measured anew); any other
// sprite raises "Match failed:".
void update_renderable_string(Sprite& s, std::string text);

double x_to_board_x(double x);
double x_to_screen_x(double x);
double y_to_screen_y(double y);
using Transform = void (*)(const Pos& in, Pos& out);
void game_pos_to_screen_pos_x(const Pos& in, Pos& out);
void null_transform_x(const Pos& in, Pos& out);

}  // namespace game
