/*
 * Assembles the sprite tables in one pass and returns them by value. Gates, bodies and lightning
 * come straight from image descriptors, while the highlight and circle cycles look pictures up by
 * a composed name, so those images must be registered beforehand. Cycles start as plain vectors,
 * from which mirrored and rotated variants are derived, and are then wrapped as shared const
 * vectors.
 */
#include "game/world/sprite_tables.h"

#include <string>

#include "assets/images.h"
#include "game/world/geometry.h"

namespace game {

// With 30 frames and k = 3, frames[0] lands at index 3 and frames[27] wraps to index 0. An empty
// input returns empty, since the loop never reaches floor_mod with a zero n.
std::vector<Sprite> rotation_of(const std::vector<Sprite>& frames, std::int64_t k) {
  const auto n = static_cast<std::int64_t>(frames.size());
  std::vector<Sprite> v(frames.size());
  for (std::int64_t i = 0; i < n; ++i)
    v[static_cast<std::size_t>(floor_mod(i + k, n))] = frames[static_cast<std::size_t>(i)];
  return v;
}

namespace {

Frames frames_of(std::vector<Sprite> v) {
  return std::make_shared<const std::vector<Sprite>>(std::move(v));
}

// A name that is not registered gives a default Picture of zero size instead of an error.
Sprite picture_named(const std::string& name) {
  const assets::ImageAsset* a = assets::image_asset(name);
  return a ? Sprite(sprite_x(a->img)) : Sprite(Picture{});
}

// prefix-00 ... prefix-15, then prefix-14 back down to prefix-01: a ping-pong cycle of 30.
std::vector<Sprite> ping_pong(const std::string& prefix) {
  std::vector<Sprite> v;
  auto at = [&](int i) {
    return picture_named(prefix + (i < 10 ? "-0" : "-") + std::to_string(i));
  };
  for (int i = 0; i <= 15; ++i) v.push_back(at(i));
  // Both end pictures are left out on the way back, so neither shows twice in a row when the cycle
  // turns or wraps.
  for (int i = 14; i >= 1; --i) v.push_back(at(i));
  return v;
}

std::vector<Frames> rotations(const std::vector<Sprite>& frames) {
  std::vector<Frames> out;
  // k stops at 15 although the highlight cycles have 30 frames, so an index into the result must
  // stay below 16.
  for (int k = 0; k < 16; ++k) out.push_back(frames_of(rotation_of(frames, k)));
  return out;
}

// The sprite must hold a Picture; std::get throws std::bad_variant_access for any other kind.
Sprite flip_h(const Sprite& s) {
  return flip_horizontally_x(std::get<Picture>(s));
}
Sprite flip_v(const Sprite& s) {
  return flip_vertically_x(std::get<Picture>(s));
}

}  // namespace

SpriteTables make_sprite_tables() {
  using namespace assets;
  SpriteTables t;
  t.gate_left = sprite_x(gate_left_img);
  t.gate_right = sprite_x(gate_right_img);
  t.gate_top = sprite_x(gate_top_img);
  t.gate_bottom = sprite_x(gate_bottom_img);
  t.gate_left_open = sprite_x(gate_left_open_img);
  t.gate_right_open = sprite_x(gate_right_open_img);
  t.gate_top_open = sprite_x(gate_top_open_img);
  t.gate_bottom_open = sprite_x(gate_bottom_open_img);
  t.gate_mono_left = sprite_x(gates_left_monolithic_img);
  t.gate_mono_right = sprite_x(gates_right_monolithic_img);
  t.gate_mono_top = sprite_x(gates_top_monolithic_img);
  t.gate_mono_bottom = sprite_x(gates_bottom_monolithic_img);
  t.skeleton_sprites = {sprite_x(ostrel_hurt_skeleton1_img), sprite_x(morsin_skeleton_img),
                        sprite_x(morsin_skeleton_armored_img)};
  t.skeleton_sprites_fast = {sprite_x(ostrel_hurt_skeleton1_fast_img),
                             sprite_x(morsin_skeleton_fast_img),
                             sprite_x(morsin_skeleton_armored_fast_img)};
  t.brute_sprites = {sprite_x(morsin_brute_damaged_img), sprite_x(morsin_brute_img),
                     sprite_x(morsin_brute1_img)};
  t.mari_lwyd_sprites = {sprite_x(mari_lwyd_hit_twice_img), sprite_x(mari_lwyd_hit_once_img),
                         sprite_x(morsin_mari_lwyd_img)};
  t.lithoxoos_sprites = {sprite_x(ostrel_lithoxoos_01_img), sprite_x(ostrel_lithoxoos_02_img),
                         sprite_x(ostrel_lithoxoos_03_img)};
  // The middle picture is listed twice so the loop runs 1, 2, 3, 2 and returns to 1 without a
  // jump.
  t.mucus_frames = frames_of({sprite_x(velka_mucus_01_img), sprite_x(velka_mucus_02_img),
                              sprite_x(velka_mucus_03_img), sprite_x(velka_mucus_02_img)});
  t.evil_column_sprites = {sprite_x(morsin_evilColumnWrecked_img),
                           sprite_x(morsin_evilColumnDamaged_img),
                           sprite_x(morsin_evilColumnNew_img)};

  // Two pictures give four frames by mirroring across the bolt's direction, which keeps it
  // pointing the same way. The opposite bolt mirrors each frame along the direction, so its last
  // two frames have both w and h negative.
  const Sprite l1 = sprite_x(lightning_left_1_img), l2 = sprite_x(lightning_left_2_img);
  const std::vector<Sprite> right{l1, l2, flip_v(l1), flip_v(l2)};
  std::vector<Sprite> left;
  for (const auto& s : right) left.push_back(flip_h(s));
  const Sprite d1 = sprite_x(lightning_down_1_img), d2 = sprite_x(lightning_down_2_img);
  const std::vector<Sprite> down{d1, d2, flip_h(d1), flip_h(d2)};
  std::vector<Sprite> up;
  for (const auto& s : down) up.push_back(flip_v(s));
  t.right_lightning_sprites = frames_of(right);
  t.left_lightning_sprites = frames_of(left);
  t.down_lightning_sprites = frames_of(down);
  t.up_lightning_sprites = frames_of(up);

  t.column_sprites = {sprite_x(morsin_columnWrecked_img), sprite_x(morsin_columnDamaged_img),
                      sprite_x(morsin_columnNew_img)};
  const auto gray = ping_pong("gray-highlight");
  const auto blue = ping_pong("blue-highlight");
  const auto red = ping_pong("red-highlight");
  t.highlight_frames = frames_of(gray);
  t.blue_highlight_frames = frames_of(blue);
  t.red_highlight_frames = frames_of(red);
  t.highlight_frames_rotations = rotations(gray);
  t.blue_highlight_frames_rotations = rotations(blue);
  t.red_highlight_frames_rotations = rotations(red);
  std::vector<Sprite> circles;
  // Circles run one way, with no return leg; 9 gives circle-09 and 10 gives circle-10.
  for (int i = 0; i <= 15; ++i)
    circles.push_back(
        picture_named(std::string(i < 10 ? "circle-0" : "circle-") + std::to_string(i)));
  t.circle_frames = frames_of(circles);
  return t;
}

}  // namespace game
