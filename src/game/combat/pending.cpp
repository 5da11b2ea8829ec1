// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/combat/attack.h"
#include "game/combat/dash.h"
#include "game/combat/projectiles.h"
#include "game/combat/highlights.h"

namespace game {
// The function's own name is passed on, so the report tells which procedure was reached. With no
// return statement in the body, this relies on throw_pending not coming back.
double calculate_damage(const CombatData& attack, const CombatData& defense) { throw_pending("calculate_damage"); }
// Both overloads pass the same name, so the report does not tell a single target from a list.
DuremePtr attack_x(Game& g, const Entity& attacker, const Entity& target, const AttackOptions& options) { throw_pending("attack_x"); }
DuremePtr attack_x(Game& g, const Entity& attacker, const std::vector<Entity>& targets, const AttackOptions& options) { throw_pending("attack_x"); }
DuremePtr die_x(Game& g, const Entity& e) { throw_pending("die_x"); }
DuremePtr calculate_absorb_dureme(Game& g, const Entity& attacker, const Entity& target) { throw_pending("calculate_absorb_dureme"); }
// A caller that tests this gets the exception, not an answer of false, so it cannot be mistaken
// for a dead player.
bool player_alive_p(Game& g) { throw_pending("player_alive_p"); }
int get_bolt_range(Game& g) { throw_pending("get_bolt_range"); }
std::vector<Entity> bolt_ents(Game& g, const Entity& e, Direction d, std::optional<int> range) { throw_pending("bolt_ents"); }
DuremePtr explode_x(Game& g, const Entity& e) { throw_pending("explode_x"); }
std::vector<Entity> collect_explosion_targets(Game& g, const Pos& p) { throw_pending("collect_explosion_targets"); }
DuremePtr spit_x(Game& g, const Entity& spitter, const Pos& target) { throw_pending("spit_x"); }
// dash.cpp defines the same function. A program may hold one definition of it, so the two cannot
// be linked together; the same goes for the other dash functions below.
std::optional<Collision> get_thing_collided_with(Game& g, const Pos& p, Direction d, double length) { throw_pending("get_thing_collided_with"); }
DuremePtr dash_wall_collision_handler_null(Game& g, const Entity& e, Direction d, double length, double speed, const Pos& stop) { throw_pending("dash_wall_collision_handler_null"); }
DuremePtr dash_wall_collision_handler_damage(Game& g, const Entity& e, Direction d, double length, double speed, const Pos& stop) { throw_pending("dash_wall_collision_handler_damage"); }
DuremePtr dash_entity_collision_handler_null(Game& g, const Entity& e, Direction d, double length, double speed, const Entity& thing, const Pos& stop) { throw_pending("dash_entity_collision_handler_null"); }
DuremePtr dash_entity_collision_handler_entrails(Game& g, const Entity& e, Direction d, double length, double speed, const Entity& thing, const Pos& stop) { throw_pending("dash_entity_collision_handler_entrails"); }
// Leaving out the handlers only wraps the two null handlers in function objects and does not call
// them, so the name reported is dash_x.
DuremePtr dash_x(Game& g, const Entity& e, Direction d, double length, double speed, const WallHandler& wall, const EntityHandler& entity) { throw_pending("dash_x"); }
Pos direction_to_wall_position(Direction d, const Pos& p) { throw_pending("direction_to_wall_position"); }
double get_push_clearance(Game& g, const Entity& e, Direction d) { throw_pending("get_push_clearance"); }
// From here to init_pool the signatures are those of projectiles.cpp, which therefore cannot be
// linked beside these definitions.
DuremePtr bone_chip_single_x(Game& g, const Entity& thrower, Direction d, double speed) { throw_pending("bone_chip_single_x"); }
DuremePtr bone_chip_x(Game& g, const Entity& thrower, const std::vector<Direction>& ds, double speed) { throw_pending("bone_chip_x"); }
DuremePtr cloudy_eye_simple_x(Game& g, const Entity& e, Direction d, bool explode) { throw_pending("cloudy_eye_simple_x"); }
DuremePtr cloudy_eye_x(Game& g, const Entity& e, Direction d) { throw_pending("cloudy_eye_x"); }
DuremePtr teleport_x(Game& g, const Entity& caster, const Entity& e, const Pos& destination) { throw_pending("teleport_x"); }
// Returns normally, so a start-up that calls it goes on. It leaves g.pool as it was and registers
// no type, so no caller may count on pool entities after it.
void init_pool(Game& g) {}
// Throws even when nothing is marked, whereas the definition in highlights.cpp returns quietly
// then. Code that calls it as a routine clean-up has to expect the exception here.
void breakdown_highlights(Game& g) { throw_pending("breakdown_highlights"); }
void setup_bolt_highlights(Game& g) { throw_pending("setup_bolt_highlights"); }
void setup_dash_highlights(Game& g) { throw_pending("setup_dash_highlights"); }
void setup_column_highlights(Game& g) { throw_pending("setup_column_highlights"); }
void setup_eyeball_shard_highlights(Game& g, bool eyeball_mode) { throw_pending("setup_eyeball_shard_highlights"); }
Entity spawn_dust_circle_x(Game& g, double x, double y) { throw_pending("spawn_dust_circle_x"); }
}  // namespace game
