#pragma once
// The tongue amalgam: a slow wanderer that walks towards a random cell on most turns and towards
// the player on the others (3 to 2); when the player is nearer than 4 and its spit has
// recharged it spends the turn spitting sticky mucus on the player's cell.  Its spit recharges
// by one per step: 10 steps for the first, 15 after each spit.
#include "game/monsters/monster.h"

namespace game {

// Where a turn's walk heads, drawn uniformly from the pile.
enum class AmalgamHeading { towards_random_point, towards_target };
inline constexpr AmalgamHeading tongue_amalgam_position_pile[5] = {
    AmalgamHeading::towards_random_point, AmalgamHeading::towards_random_point,
    AmalgamHeading::towards_random_point, AmalgamHeading::towards_target,
    AmalgamHeading::towards_target};

struct TongueAmalgamOptions {
  double move_duration = 150.0;
  bool state = false;
  int speed = 1;
};

// True when a lies strictly nearer to p than b.
std::function<bool(const Pos&, const Pos&)> nearer_to(const Pos& p);

class TongueAmalgam : public FastStatefulMonster<bool> {
 public:
  TongueAmalgam(Game& g, Entity entity, const TongueAmalgamOptions& o = {});

  std::string kind() const override { return "tongue-amalgam"; }
  DuremePtr act() override;
  const Pos& get_random_target() const { return random_target_; }
  void set_random_target(const Pos& p) { random_target_ = p; }
  int get_spit_cooldown() const { return spit_cooldown_; }
  void set_spit_cooldown(int v) { spit_cooldown_ = v; }
  void decr_spit_cooldown() { set_spit_cooldown(get_spit_cooldown() - 1); }
  void bump_cooldown() { set_spit_cooldown(15); }
  // Every step lowers the cooldown (without bound) and counts.
  void incr_turn(int amount = 1) override;
  // The cooldown is spent and the player is nearer than 4.
  bool should_spit_p();
  // One draw from the pile: the random target or the player's cell.
  Pos get_target_position() override;
  // On its random target: a new one, and a hop in place.
  DuremePtr act_arrived() override;

 private:
  Pos random_cell();
  Pos random_target_;
  int spit_cooldown_ = 10;
};

}  // namespace game
