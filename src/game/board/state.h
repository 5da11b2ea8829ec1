#pragma once
// The board area's part of a game's state.  Owned by the board area; other areas read it
// through the board's procedures.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
  // Drawing: this frame's draw items, in the order the entities were visited.  The list is
  // filled and emptied within one run of the drawing system; its storage is reused.  A sprite
  // is pointed at, not copied: nothing changes the components between the walk and the
  // drawing that ends it.
  struct DrawItem {
    double z, x, y;
    const Sprite* sprite;
    std::int64_t entity_id = 0;  // 0: not drawn for an entity
  };
  std::vector<DrawItem> sprite_sorting_list;
  Pos drawn_sprites_pos_buffer;
  // Entities whose sprite could not be drawn (position or size not finite), by entity id:
  // each is logged once, not every frame.
  std::unordered_set<std::int64_t> undrawable_logged;
  Entity dust_mark;
  // A cell a move is bringing an entity to before the entity's board position says so (the
  // player's step while the move: hook runs, the step being made after it).
  struct Arrival {
    Pos cell;
    Entity who;
  };
  std::optional<Arrival> arriving;
  // Health markers: slot number -> marker.
  std::optional<std::map<int, Entity>> full_health_markers, empty_health_markers;
  // Free cells: one heap reused by every sorted query (its order is set at each call).
  ecs::Heap<Pos, std::function<bool(const Pos&, const Pos&)>> empty_positions_heap =
      ecs::make_heap<Pos>(nullptr, 18 * 18);
  // Button hit testing: the buttons, highest c-offset on top; emptied after every use.
  ecs::Heap<Entity, std::function<bool(const Entity&, const Entity&)>> button_heap =
      ecs::make_heap<Entity>(nullptr, 20);
  Pos press_buffer;
  // Splash texts.
  std::vector<SplashLine> splash_queue;
  bool splashing = false;
  std::uint64_t splash_generation = 0;  // raised when the queue is dropped
  // Effects' shared buffer.
  Pos pop_text_buffer;
  // Effects that play on their own, which no turn waits for: each holds a copy of this in the
  // closure that takes it off the screen, so an effect that has gone, or that its game dropped,
  // holds none (board/effects.h).
  std::shared_ptr<const bool> effects_on_their_own = std::make_shared<const bool>(true);
  // Killed things on their way off the board, each with its fall (deleting it when it ends)
  // and the game time of the kill; the turn's deletion looks at them
  // (monsters/monsters_turn.h).
  struct Body {
    std::weak_ptr<ecs::EntityRecord> entity;
    std::weak_ptr<Dureme> fall;
    double killed_ms = 0.0;
  };
  std::vector<Body> bodies;
  // bodies is rid of those that have left whenever it reaches this size (twice what stays).
  std::size_t prune_bodies_at = 64;
};

}  // namespace game
