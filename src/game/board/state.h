#pragma once
// The board area's part of a game's state.  Owned by the board area; other areas read it
// through the board's procedures.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/color.h"
#include "ecs/heap.h"
#include "game/world/entity_model.h"

namespace game {

// One queued splash line.
struct SplashLine {
  std::string text;
  core::PackedColor colour = core::White;
  const assets::FontTable* font = &assets::ascii_16_fnt;
  DuremeHook and_then;  // run when the line has gone (an empty procedure: nothing)
};

struct BoardState {
  // Movement: entity -> the start time last stepped this frame.
  std::unordered_map<const ecs::EntityRecord*, double> tweening_touched;
  // Hops and shakes: carriers whose animation ended this frame.
  std::vector<Entity> hop_to_delete, remove_shake_list;
  // Drawing: this frame's draw items.
  struct DrawItem {
    double z, x, y;
    Sprite sprite;
  };
  std::vector<DrawItem> sprite_sorting_list;
  // Entities whose sprite could not be drawn (logged once each).
  std::unordered_map<const ecs::EntityRecord*, bool> undrawable_logged;
  Entity dust_mark;
  // Health markers: slot number -> marker.
  std::optional<std::map<int, Entity>> full_health_markers, empty_health_markers;
  // Splash texts.
  std::vector<SplashLine> splash_queue;
  bool splashing = false;
  std::uint64_t splash_generation = 0;  // raised when the queue is dropped
  // Effects' shared buffer.
  Pos pop_text_buffer;
};

}  // namespace game
