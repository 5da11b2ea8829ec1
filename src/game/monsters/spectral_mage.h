#pragma once
// The spectral mage: picks and walks to its square like the skeleton archer (from distance 5),
// and there, instead of shooting, pulls a random creature standing at least 4 cells from the
// player to a random free cell closer than 4 to the player.  Mages never pick mages.
#include "game/monsters/skeleton_archer.h"

namespace game {

struct SpectralMageOptions {
  double move_duration = 150.0;
  int min_distance = 5;
};

class SpectralMage : public SkeletonArcher {
 public:
  SpectralMage(Game& g, Entity entity, const SpectralMageOptions& o = {});

  std::string kind() const override { return "spectral-mage"; }
  // The pull (a teleport), or a hop in place when there is no creature or no cell for it.
  DuremePtr act_arrived() override;
};

// A score of a living thing: 1 / its distance from entity's cell.
using LivingScoreFunction = std::function<double(const Entity&, const Pos&, double)>;
LivingScoreFunction smallest_distance_from(const Entity& entity);

}  // namespace game
