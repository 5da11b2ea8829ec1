#pragma once
// The "body" of a board entity: health and its cap, combat data, valence, inventory, death
// hooks, meta data and tags.  Thin layers over the entity-component operations; reading a
// component an entity lacks raises the engine's error.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/world/entity_model.h"

namespace game {

double get_health(const Entity& e);
// health := max(0, health - amount); nothing else happens here.
void damage(const Entity& e, double amount);
// health := max(0, health + amount); no upper bound here.
void heal(const Entity& e, double amount);
bool health_zero_p(const Entity& e);
void invigorate(const Entity& e, double amount);  // raises the health cap
void enfeeble(const Entity& e, double amount);    // lowers the health cap
// The value becomes f(value).
void modify_health(const Entity& e, const std::function<double(double)>& f);
void modify_health_cap(const Entity& e, const std::function<double(double)>& f);
double get_health_cap(const Entity& e);
CombatData get_attack_data(const Entity& e);
CombatData get_defense_data(const Entity& e);
double get_valence(const Entity& e);  // 0.0 without a valence

// Displacement: an (x, y) offset an entity carries.  displace sets it (replacing one present),
// maybe_displace only when there is none; undisplace removes it when present.
void displace(const Entity& e, double dx, double dy);
void maybe_displace(const Entity& e, double dx, double dy);
void undisplace(const Entity& e);
bool displaced_p(const Entity& e);
Pos displacement(const Entity& e);
// The entity's c-transform applied to position, written into out; returns out.
Pos& get_transformed_position(const Entity& e, const Pos& position, Pos& out);

bool execute_item_callbacks(const ItemData& item);

std::optional<Inventory> get_inventory(const Entity& e);
int get_dust(const Entity& e);
int get_chips(const Entity& e);
int get_entrails(const Entity& e);
int get_skulls(const Entity& e);
int get_eyeballs(const Entity& e);
// The counts saturate at the ends of int's range.
void incr_dust(const Entity& e, int amount = 1);
void incr_chips(const Entity& e, int amount = 1);
void incr_entrails(const Entity& e, int amount = 1);
void incr_skulls(const Entity& e, int amount = 1);
void incr_eyeballs(const Entity& e, int amount = 1);
void decr_dust(const Entity& e, int amount = 1);
void decr_chips(const Entity& e, int amount = 1);
void decr_entrails(const Entity& e, int amount = 1);
void decr_skulls(const Entity& e, int amount = 1);
void decr_eyeballs(const Entity& e, int amount = 1);

bool sticky_p(const Entity& e);
bool not_sticky_p(const Entity& e);

// Calls every death hook in order and returns the animations they gave, in hook order.
std::vector<DuremePtr> call_death_hooks(const Entity& e);
void add_death_hooks(const Entity& e, std::vector<DeathHook> hooks);

// The value under key; none when the entity has no meta data or no such key.
std::optional<MetaValue> get_meta_data(const Entity& e, MetaKey key);
void set_meta_data(const Entity& e, MetaKey key, MetaValue value = true);
// Typed reads: none when absent or of another type (integers are held as reals).
std::optional<double> get_meta_number(const Entity& e, MetaKey key);
bool get_meta_flag(const Entity& e, MetaKey key);  // a true boolean
std::optional<double> get_turn_created(const Entity& e);
// Turns since the entity was made (needs turn-created).
std::int64_t get_age(const Entity& e, std::int64_t turn_counter);

bool player_p(const Entity& e);
// Null (no entity) is not a column.
inline bool column_p(const Entity& e) {
  return ecs::entity_has_tag_p(e, t_column);
}
bool not_column_p(const Entity& e);
bool impassable_p(const Entity& e);
bool blocking_p(const Entity& e);
bool health_absorbing_p(const Entity& e);
bool slick_p(const Entity& e);
bool not_slick_p(const Entity& e);
bool part_of_lore_viewer_p(const Entity& e);
// The tag setters add a tag only when it is missing and remove it only when present.
void make_impassable(const Entity& e);
void make_passable(const Entity& e);
void make_blocking(const Entity& e);
void make_non_blocking(const Entity& e);
void make_part_of_lore_viewer(const Entity& e);
void make_not_part_of_lore_viewer(const Entity& e);
bool to_delete_p(const Entity& e);
void mark_as_to_delete(const Entity& e);
void mark_as_not_to_delete(const Entity& e);

}  // namespace game
