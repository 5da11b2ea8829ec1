#pragma once
// One spawner per creature kind, and the player's character: each builds the entity on a board
// cell with its picture, health, combat data, behaviour and drops, and returns it.  Putting a
// new monster into a gate is the caller's business.
#include <optional>

#include "game/world/entity_model.h"

namespace game {

struct Game;

struct PlayerStart {
  double health = 10;
  Inventory inventory{.dust = 10, .chips = 5, .entrails = 1, .skulls = 0, .eyeballs = 2};
};
Entity spawn_player_x(Game& g, double x, double y, const PlayerStart& start = {});

struct SkeletonOptions {
  double health = 2;
  int speed = 1;
};
Entity spawn_skeleton_x(Game& g, double x, double y, const SkeletonOptions& o = {});
Entity spawn_brute_x(Game& g, double x, double y);
Entity spawn_bloat_x(Game& g, double x, double y);
Entity spawn_lamb_x(Game& g, double x, double y);
Entity spawn_egg_x(Game& g, double x, double y, ItemTag holding = ItemTag::unknown);
Entity spawn_mari_lwyd_x(Game& g, double x, double y);
Entity spawn_skeleton_archer_x(Game& g, double x, double y);
Entity spawn_lithoxoos_x(Game& g, double x, double y);
Entity spawn_spectral_mage_x(Game& g, double x, double y);
Entity spawn_tongue_amalgam_x(Game& g, double x, double y);
Entity spawn_evil_column_x(Game& g, double x, double y, double health = 3);
Entity spawn_skeleton_valkyrie(Game& g, double x, double y);
Entity spawn_undead_knight(Game& g, double x, double y);
Entity spawn_mucus_x(Game& g, double x, double y);
Entity spawn_lightning_x(Game& g, double x, double y, Direction d);
Entity spawn_dummy_x(Game& g, double x, double y);

}  // namespace game
