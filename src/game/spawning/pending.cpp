// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/spawning/items.h"
#include "game/spawning/gates.h"
#include "game/spawning/schedule.h"

namespace game {
// Each throwing body passes its own name to throw_pending, and no return follows, so the
// value-returning ones depend on that call not coming back.
Entity spawn_skull(Game& g, double x, double y) { throw_pending("spawn_skull"); }
Entity spawn_dust_and_chips(Game& g, double x, double y) { throw_pending("spawn_dust_and_chips"); }
Entity spawn_entrails(Game& g, double x, double y) { throw_pending("spawn_entrails"); }
Entity spawn_cloudy_eye(Game& g, double x, double y) { throw_pending("spawn_cloudy_eye"); }
Entity spawn_heart_container_x(Game& g, double x, double y) { throw_pending("spawn_heart_container_x"); }
Entity spawn_tome_x(Game& g, double x, double y, int book) { throw_pending("spawn_tome_x"); }
Entity spawn_item_of(Game& g, ItemTag tag, double x, double y) { throw_pending("spawn_item_of"); }
Entity spawn_text(Game& g, double x, double y, const std::string& text, const TextOptions& o) { throw_pending("spawn_text"); }
// Leaves the list of empty gates as it was, so a new game gets no gate from here.
void init_gates(Game& g) {}
// The empty entity is the answer the header gives for full gates: to a caller, the monster stays
// on the cell its spawner used.
Entity put_monster_in_gate(Game& g, const Entity& monster) { return {}; }
GateRelease gate_release_dureme(Game& g) { throw_pending("gate_release_dureme"); }
// A schedule without entries, so there is no predicate to test. Handing it to execute_spawn_scheme
// below still throws, as that body never looks at the entries.
SpawnScheme make_standard_spawn_scheme(Game& g) { return {}; }
void execute_spawn_scheme(Game& g, const SpawnScheme& scheme, std::int64_t turn) { throw_pending("execute_spawn_scheme"); }
SpawnAction spawn_at_empty_spot(Game& g, Spawner spawner) { throw_pending("spawn_at_empty_spot"); }
void spawn_undead_knight_valkyrie_at_empty_position(Game& g, std::int64_t turn) { throw_pending("spawn_undead_knight_valkyrie_at_empty_position"); }
int calculate_tome_interval(Game& g, std::int64_t turn) { throw_pending("calculate_tome_interval"); }
}  // namespace game
