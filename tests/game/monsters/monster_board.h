#pragma once
// A small board for the monsters' tests: a headless game with the player's character on a cell,
// and helpers that place plain living things, columns and items by hand, run a monster's turn
// and play an animation to its end.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/monsters/monster.h"
#include "game/support/fixture.h"

namespace game_testing {

class MonsterBoard : public GameTest {
 protected:
  // The player's character at (9, 9) with health 10.
  MonsterBoard();

  game::Entity player() { return g().the_player; }
  void put(const game::Entity& e, double x, double y);  // moves its board cell and drawn cell
  game::Pos cell(const game::Entity& e);
  double health(const game::Entity& e);

  // A living thing with no behaviour: health, no defence, born on turn 0.
  game::Entity blocker(double x, double y, double health = 5);
  // A column as the column spawner makes it.
  game::Entity column(double x, double y, double health = 1);
  // An item lying on a cell.
  game::Entity item(double x, double y, game::ItemTag tag);

  template <class M>
  std::shared_ptr<M> behaviour(const game::Entity& e) {
    auto m = std::dynamic_pointer_cast<M>(game::monster_of(e));
    EXPECT_TRUE(m) << "the entity does not have the expected behaviour";
    return m;
  }
  // The monster's act, played to its end.
  void act(const game::Entity& monster);
  // Starts the animation as part of a turn's (held only through the turn's combination, pass
  // it by moving) and runs frames until it has ended (at most 5 s of game time); no two things
  // may share a cell after any of them.
  void play(game::DuremePtr animation);

  // Runs a death hook and tells which item it dropped on the entity's cell: the item's tag, or
  // none.
  std::optional<game::ItemTag> dropped(const std::function<void()>& hook, const game::Pos& at);
  // The image a sprite shows (compared by texture and texture rectangle).
  static bool shows(const game::Sprite& s, const assets::ImageDescriptor& img);
  bool shows(const game::Entity& e, const assets::ImageDescriptor& img);
};

}  // namespace game_testing
