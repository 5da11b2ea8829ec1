/*
 * Deletes the marked cell's entity and tests whether the player stands on it; a missing mark,
 * player or board position counts as not standing there.
 */
#include "game/board/dust_mark.h"

#include "game/game.h"
#include "game/world/positions.h"

namespace game {

void clear_dust_mark(Game& g) {
  if (g.board.dust_mark) ecs::delete_(g.board.dust_mark);
  g.board.dust_mark.reset();
}

bool player_on_dust_mark_p(Game& g) {
  const Entity& mark = g.board.dust_mark;
  if (!mark || !ecs::entity_has_component_p(mark, c_board_position)) return false;
  if (!g.the_player || !ecs::entity_has_component_p(g.the_player, c_board_position)) return false;
  return pos_equal_p(*get_board_position(g.the_player), *get_board_position(mark));
}

}  // namespace game
