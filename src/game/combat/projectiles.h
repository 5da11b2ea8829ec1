#pragma once
// The bone chip, the cloudy eye and the teleport, and the entity pool's types.  Each throw
// searches its line up to the board's edge for the nearest living thing; what it does to that
// thing happens when it is called, the flight when the dureme plays.  Main thread only.
#include <vector>

#include "game/world/entity_model.h"
#include "game/world/pool.h"

namespace game {

struct Game;

// The chip flies to the first living thing on the line and knocks it two cells on (a bash-2
// blow at the board's edge, pushes and blows as the entrails dash); with nothing on the line it
// flies off the board.
DuremePtr bone_chip_single_x(Game& g, const Entity& thrower, Direction d, double speed);
// One chip per direction, all at once (kept for scripts).
DuremePtr bone_chip_x(Game& g, const Entity& thrower, const std::vector<Direction>& ds,
                      double speed);
// The eye flies to the first living thing on the line and the thrower and that thing swap
// cells (sticky cells notwithstanding); with explode the thing bursts at its new cell.  A
// thrower that holds no cell of its own (cell_holder) swaps nothing: its eye is only thrown.
DuremePtr cloudy_eye_simple_x(Game& g, const Entity& e, Direction d, bool explode = false);
// The same, bursting when the player stands on the dust mark (kept for scripts).
DuremePtr cloudy_eye_x(Game& g, const Entity& e, Direction d);
// Sends e to destination: its board cell changes now (unless a sticky cell holds it fast, then
// it shakes instead), so nothing decided later in the turn can take that cell.  The sound plays
// now (when sound is on); when started, a projectile flies from the caster to e's former cell
// in 200 ms, then e glides to destination in 250 ms, then the dureme ends.
DuremePtr teleport_x(Game& g, const Entity& caster, const Entity& e, const Pos& destination);

// A fresh pool with the five types (absorb, empty-health, full-health, pop, tween).
void init_pool(Game& g);
// Register one type each on a pool (kept for scripts; init_pool registers all five).
void add_absorb_pool(Game& g, EntityPool& pool);
void add_empty_health_pool(Game& g, EntityPool& pool);
void add_full_health_pool(Game& g, EntityPool& pool);
void add_pop_pool(Game& g, EntityPool& pool);
void add_tween_pool(Game& g, EntityPool& pool);

}  // namespace game
