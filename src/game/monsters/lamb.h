#pragma once
// The lamb: walks to the nearest item on the board and, standing on it, turns it (one of those
// it counts) into an egg that holds the item (when its laying hop ends the lamb and the item
// are gone and the egg is on the cell; one thing holds the cell at any time).  Without items it
// walks towards a wander cell, which changes with probability 0.1 whenever it is consulted.
#include "game/monsters/monster.h"

namespace game {

struct LambOptions {
  double move_duration = 200.0;
  std::optional<Pos> wander_to;  // a random cell of 0..16 x 0..16 when none
};

class Lamb : public PlainMonster {
 public:
  Lamb(Game& g, Entity entity, const LambOptions& o = {});

  std::string kind() const override { return "lamb"; }
  const Pos& get_wander_to() const { return wander_to_; }
  void set_wander_to(const Pos& p) { wander_to_ = p; }
  // With probability 0.1 a new random wander cell.
  void update_wander_to();
  // The nearest item's cell, else the wander cell.
  Pos get_target_position() override;
  // Lays the egg on an item here; otherwise may pick a new wander cell.
  DuremePtr act_arrived() override;

 private:
  Pos random_wander_cell();
  Pos wander_to_;
};

}  // namespace game
