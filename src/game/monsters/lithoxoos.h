#pragma once
// The lithoxoos works on the columns instead of chasing the player: it walks to the nearest
// column, heals it while its health is below 3 and then turns it into an evil column; with no
// column on the board it walks to a random free cell and raises a short run of new columns that
// slide out from under it.  Its plan is its state word.
#include <variant>

#include "game/monsters/monster.h"

namespace game {

// Walk to this column and work on it.
struct GoingToAnimate {
  Entity column;
};
// Walk to this free cell and raise columns there.
struct GoingToCreate {
  Pos position;
};
// No plan (monostate), or one of the two.
using LithoxoosPlan = std::variant<std::monostate, GoingToAnimate, GoingToCreate>;

struct LithoxoosOptions {
  double move_duration = 150.0;
  LithoxoosPlan state;
  int speed = 1;
};

// The living column nearest to position (the first in the living things' order on equal
// distance), or null.
Entity get_column_nearest(Game& g, const Pos& position);
// The free cell furthest from where the player is drawn, or none.
std::optional<Pos> get_empty_position_furthest_from_player(Game& g);

class Lithoxoos : public FastStatefulMonster<LithoxoosPlan> {
 public:
  Lithoxoos(Game& g, Entity entity, const LithoxoosOptions& o = {});

  std::string kind() const override { return "lithoxoos"; }
  DuremePtr act() override;
  // Revises the plan, then the fast monster's reset.
  void reset() override;
  // Every living thing's cell forbidden except its own.
  ecs::Grid& get_grid() override;
  // No plan: the nearest column, else a random free cell; a plan on a dead column is replaced.
  void update_state();
  // The plan's column or cell; without a plan the free cell furthest from the player, or its
  // own cell.
  Pos get_target_position() override;
  // Heals the column by 1 at once; the dureme plays it.
  DuremePtr heal_column(const Entity& column);
  // The evil column takes the column's cell at once (board position and health 3), invisible
  // until the conversion has been played; the old column stops being a living thing at once and
  // is deleted then.
  DuremePtr replace_column_with_evil_column(const Entity& column);
  DuremePtr act_entity(const Entity& thing) override;
  DuremePtr act_arrived() override;
};

}  // namespace game
