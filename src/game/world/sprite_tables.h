#pragma once
// The sprite tables built once when a game module starts (after the compiled-in pictures are
// registered): sprites by health, gate sprites, lightning frames, highlight and circle cycles.
// Three-sprite vectors are indexed by health - 1 (index 0 is the most damaged look).
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct SpriteTables {
  Sprite gate_left, gate_right, gate_top, gate_bottom;
  Sprite gate_left_open, gate_right_open, gate_top_open, gate_bottom_open;
  Sprite gate_mono_left, gate_mono_right, gate_mono_top, gate_mono_bottom;
  std::vector<Sprite> skeleton_sprites, skeleton_sprites_fast, brute_sprites, mari_lwyd_sprites,
      lithoxoos_sprites, evil_column_sprites, column_sprites;
  Frames mucus_frames;
  Frames right_lightning_sprites, left_lightning_sprites, down_lightning_sprites,
      up_lightning_sprites;
  Frames highlight_frames, blue_highlight_frames, red_highlight_frames;  // 30 each
  // Element k: the cycle turned by k frames (16 each).
  std::vector<Frames> highlight_frames_rotations, blue_highlight_frames_rotations,
      red_highlight_frames_rotations;
  Frames circle_frames;  // 16
};

SpriteTables make_sprite_tables();

// A new cycle v with v[(i + k) mod n] = frames[i].
std::vector<Sprite> rotation_of(const std::vector<Sprite>& frames, std::int64_t k);

}  // namespace game
