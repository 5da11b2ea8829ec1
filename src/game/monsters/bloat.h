#pragma once
// The bloat: two steps a turn along a path around every creature; before each step it may burst,
// with a chance that grows after every step it takes and never falls.  Running into the player's
// character makes it burst at once; another creature in the way makes it hop in place.
#include "game/monsters/monster.h"

namespace game {

struct BloatOptions {
  double move_duration = 150.0;
  double explode_pct = 0.0;
  double explode_pct_incr = 0.005;
  bool state = false;
};

class Bloat : public FastStatefulMonster<bool> {
 public:
  Bloat(Game& g, Entity entity, const BloatOptions& o = {});

  std::string kind() const override { return "bloat"; }
  DuremePtr act() override;
  DuremePtr act_player(const Entity& player) override;  // bursts
  DuremePtr act_entity(const Entity& thing) override;   // hops in place
  // Every living thing's cell forbidden (the search allows both end cells again).
  ecs::Grid& get_grid() override;

  double get_explode_pct() const { return explode_pct_; }
  void set_explode_pct(double v) { explode_pct_ = v; }
  double get_explode_pct_incr() const { return explode_pct_incr_; }
  // Raises the chance by amount, or by the increment when none is given.
  void incr_explode_pct(std::optional<double> amount = std::nullopt);
  // One draw of the rules stream against the chance.
  bool should_explode_p();

 private:
  double explode_pct_;
  const double explode_pct_incr_;
};

}  // namespace game
