// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/monsters/spawners.h"

namespace game {
// Returns an empty Entity, which tests false wherever this code checks an entity with !, so the
// call completes with nothing spawned and none of the arguments read. spawners.cpp defines a
// function with this same signature in the same namespace, so a program can link only one of the
// two definitions.
Entity spawn_player_x(Game& g, double x, double y, const PlayerStart& start) { return {}; }
Entity spawn_skeleton_x(Game& g, double x, double y, const SkeletonOptions& o) { return {}; }
// From here down each body is a lone throw_pending call without a return statement. That is valid
// only as long as throw_pending never returns, because running off the end of a function that must
// give an Entity is undefined behaviour. The string repeats the function's name by hand, so a
// rename has to change both.
Entity spawn_brute_x(Game& g, double x, double y) { throw_pending("spawn_brute_x"); }
Entity spawn_bloat_x(Game& g, double x, double y) { throw_pending("spawn_bloat_x"); }
Entity spawn_lamb_x(Game& g, double x, double y) { throw_pending("spawn_lamb_x"); }
Entity spawn_egg_x(Game& g, double x, double y, ItemTag holding) { throw_pending("spawn_egg_x"); }
Entity spawn_mari_lwyd_x(Game& g, double x, double y) { throw_pending("spawn_mari_lwyd_x"); }
Entity spawn_skeleton_archer_x(Game& g, double x, double y) { throw_pending("spawn_skeleton_archer_x"); }
Entity spawn_lithoxoos_x(Game& g, double x, double y) { throw_pending("spawn_lithoxoos_x"); }
Entity spawn_spectral_mage_x(Game& g, double x, double y) { throw_pending("spawn_spectral_mage_x"); }
Entity spawn_tongue_amalgam_x(Game& g, double x, double y) { throw_pending("spawn_tongue_amalgam_x"); }
Entity spawn_evil_column_x(Game& g, double x, double y, double health) { throw_pending("spawn_evil_column_x"); }
Entity spawn_skeleton_valkyrie(Game& g, double x, double y) { throw_pending("spawn_skeleton_valkyrie"); }
Entity spawn_undead_knight(Game& g, double x, double y) { throw_pending("spawn_undead_knight"); }
Entity spawn_mucus_x(Game& g, double x, double y) { throw_pending("spawn_mucus_x"); }
Entity spawn_lightning_x(Game& g, double x, double y, Direction d) { throw_pending("spawn_lightning_x"); }
Entity spawn_dummy_x(Game& g, double x, double y) { throw_pending("spawn_dummy_x"); }
}  // namespace game
