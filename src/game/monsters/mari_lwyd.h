#pragma once
// The mari-lwyd, hatched from an egg: it hunts the player like a fast monster and grows faster
// as it loses health (1, 2 or 3 steps a turn at health 3, 2 or 1).
#include "game/monsters/monster.h"

namespace game {

enum class MariLwydState { default_ };

struct MariLwydOptions {
  double move_duration = 200.0;
  MariLwydState state = MariLwydState::default_;
};

class MariLwyd : public FastStatefulMonster<MariLwydState> {
 public:
  MariLwyd(Game& g, Entity entity, const MariLwydOptions& o = {});

  std::string kind() const override { return "mari-lwyd"; }
  // Alive: health 3 -> 1, 2 -> 2, 1 -> 3, any other health -> 1.  Not alive: 1.
  int get_speed() override;
};

}  // namespace game
