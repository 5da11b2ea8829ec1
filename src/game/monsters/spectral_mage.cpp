#include "game/monsters/spectral_mage.h"

#include <limits>

#include "game/board/hop_shake.h"
#include "game/board/occupancy.h"
#include "game/combat/projectiles.h"
#include "game/game.h"
#include "game/monsters/walk.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

SpectralMage::SpectralMage(Game& g, Entity entity, const SpectralMageOptions& o)
    : SkeletonArcher(g, std::move(entity), SkeletonArcherOptions{o.min_distance, o.move_duration}) {
}

namespace {

// A creature a mage may pull: not a column, not the mage, not the player, at least 4 from the
// player, with meta data that does not mark it as a spectral mage.
bool pullable_p(const Entity& e, const Pos& p, const Entity& mage, const Entity& player,
                const Pos& pp) {
  return !column_p(e) && e != mage && e != player && pos_distance(p, pp) >= 4 &&
         ecs::entity_has_component_p(e, c_meta_data) && !get_meta_flag(e, MetaKey::spectral_mage);
}

}  // namespace

DuremePtr SpectralMage::act_arrived() {
  const Pos pp = get_board_position_copy(g_.the_player);
  // Every eligible creature draws a score; the first of the highest wins.
  Entity victim;
  double best = -std::numeric_limits<double>::infinity();
  for_each_living(g_, [&](const Entity& e, const Pos& p, double) {
    if (!pullable_p(e, p, entity_, g_.the_player, pp)) return;
    const double score = g_.rules.random_real();
    if (score > best) {
      best = score;
      victim = e;
    }
  });
  const std::vector<Pos> cells = empty_positions_on_board_sorted_by(
      g_, [pp](const Pos& a, const Pos& b) { return pos_distance(a, pp) < pos_distance(b, pp); },
      [pp](const Pos& c) { return pos_distance(c, pp) < 4; });
  if (!victim || cells.empty()) return hop_x(g_, entity_);
  const auto i = g_.rules.random_integer(static_cast<std::int64_t>(cells.size()));
  return teleport_x(g_, entity_, victim, cells[static_cast<std::size_t>(i)]);
}

LivingScoreFunction smallest_distance_from(const Entity& entity) {
  return [entity](const Entity&, const Pos& p, double) {
    return 1.0 / pos_distance(get_board_position_copy(entity), p);
  };
}

}  // namespace game
