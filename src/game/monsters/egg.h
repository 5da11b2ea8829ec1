#pragma once
// The egg a lamb lays: it never moves; it cracks on its turn of age 3 and hatches a mari-lwyd on
// its turn of age 6 (an egg laid at age 0 rests three turns, cracks on its fourth and hatches on
// its seventh; the mari-lwyd is on the cell when the hatching hop ends and the egg is gone).  It
// ages by one every turn.
#include "game/monsters/monster.h"

namespace game {

struct EggOptions {
  double move_duration = 200.0;
  int age = 0;
};

class Egg : public PlainMonster {
 public:
  Egg(Game& g, Entity entity, const EggOptions& o = {});

  std::string kind() const override { return "egg"; }
  int get_ai_age() const { return age_; }
  void set_ai_age(int v) { age_ = v; }
  void incr_age() { set_ai_age(get_ai_age() + 1); }
  // Its own cell: every step arrives.
  Pos get_target_position() override;
  // Cracks, hatches or rests by age; then ages.
  DuremePtr act_arrived() override;

 private:
  int age_;
};

}  // namespace game
