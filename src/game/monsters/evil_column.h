#pragma once
// The evil column: a column come alive that never walks.  Each turn it either watches the four
// straight lines from its cell for the player's character (hopping when it sees it, which gives
// the player one turn to step aside) or, having seen the player on the previous turn, charges
// along that line: a long dash that crushes and flings what it meets, or ends against the
// board's edge with a blow to itself.
#include "game/combat/dash.h"
#include "game/monsters/monster.h"

namespace game {

// The state word: resting (watching), or the line on which the player was seen.
using EvilColumnState = std::optional<Direction>;

struct EvilColumnOptions {
  double move_duration = 150.0;
  int speed = 1;
  EvilColumnState state;  // resting
};

// The charge ends at the edge: the column slides to the last cell and takes a bash-1 blow.
DuremePtr evil_column_wall_collision_handler_damage(Game& g, const Entity& column, Direction d,
                                                    double length, double speed, const Pos& stop);
// The charge meets a living thing: the column slides up to it and deals a bash-4 blow; a thing
// that survives is flung on along the line, one that does not dies.
DuremePtr evil_column_dash_entity_collision_handler(Game& g, const Entity& column, Direction d,
                                                    double length, double speed,
                                                    const Entity& thing, const Pos& stop);

class EvilColumn : public FastStatefulMonster<EvilColumnState> {
 public:
  EvilColumn(Game& g, Entity entity, const EvilColumnOptions& o = {});

  std::string kind() const override { return "evil-column"; }
  // Its own cell: every step arrives.
  Pos get_target_position() override;
  // Resting: watch (up, down, left, right); after a sighting: charge along that line.
  DuremePtr act_arrived() override;
};

}  // namespace game
