/*
 * Reads and changes the components of one entity at a time: the writers take a reference into the
 * stored component and assign through it, so a change takes effect at once. Parts an entity may
 * lack are tested for before they are read, while health, combat data and the single inventory
 * counts are read directly and must be present. Inventory changes all pass through add_to_count
 * and tag changes through set_tag, which hold the shared rules. The typed meta data reads build on
 * get_meta_data, and get_age builds on those.
 */
#include "game/world/body.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

double get_health(const Entity& e) {
  return ecs::entity_component(e, c_health);
}
void damage(const Entity& e, double amount) {
  double& h = ecs::entity_component(e, c_health);
  // With health 3 and amount 5 the difference is -2, and the stored value becomes exactly 0.0.
  h = std::max(0.0, h - amount);
}
void heal(const Entity& e, double amount) {
  double& h = ecs::entity_component(e, c_health);
  // The floor matters for a negative amount: healing 3 by -5 also gives 0.0.
  h = std::max(0.0, h + amount);
}
bool health_zero_p(const Entity& e) {
  // The exact comparison works because damage and heal clamp to 0.0 itself; a negative value
  // stored through modify_health would not count as zero.
  return get_health(e) == 0.0;
}
void invigorate(const Entity& e, double amount) {
  // Only the cap moves; current health is left as it was, here and in enfeeble, which has no lower
  // bound.
  ecs::entity_component(e, c_health_cap) += amount;
}
void enfeeble(const Entity& e, double amount) {
  ecs::entity_component(e, c_health_cap) -= amount;
}
void modify_health(const Entity& e, const std::function<double(double)>& f) {
  double& h = ecs::entity_component(e, c_health);
  // The result of f is stored unclamped, so f has to keep any floor or cap itself.
  h = f(h);
}
void modify_health_cap(const Entity& e, const std::function<double(double)>& f) {
  double& cap = ecs::entity_component(e, c_health_cap);
  cap = f(cap);
}
double get_health_cap(const Entity& e) {
  return ecs::entity_component(e, c_health_cap);
}
CombatData get_attack_data(const Entity& e) {
  return ecs::entity_component(e, c_attack);
}
CombatData get_defense_data(const Entity& e) {
  return ecs::entity_component(e, c_defense);
}
double get_valence(const Entity& e) {
  return ecs::entity_component_or(e, c_valence, 0.0);
}

void displace(const Entity& e, double dx, double dy) {
  ecs::add_component(e, c_displacement, dx, dy);
}
void maybe_displace(const Entity& e, double dx, double dy) {
  if (!displaced_p(e)) displace(e, dx, dy);
}
void undisplace(const Entity& e) {
  if (displaced_p(e)) ecs::remove_component(e, c_displacement);
}
bool displaced_p(const Entity& e) {
  return ecs::entity_has_component_p(e, c_displacement);
}
Pos displacement(const Entity& e) {
  return ecs::entity_component(e, c_displacement);
}
Pos& get_transformed_position(const Entity& e, const Pos& position, Pos& out) {
  ecs::entity_component(e, c_transform)(position, out);
  return out;
}

bool execute_item_callbacks(const ItemData& item) {
  // The list is copied so that a callback may change or drop the item that owns it without
  // disturbing the loop.
  const auto callbacks = item.pickup_callbacks;
  for (const auto& f : callbacks) f();
  return true;
}

std::optional<Inventory> get_inventory(const Entity& e) {
  if (!e || !ecs::entity_has_component_p(e, c_inventory)) return std::nullopt;
  // The caller gets a copy; changing it does not reach the entity, which takes the incr_ and decr_
  // functions.
  return ecs::entity_component(e, c_inventory);
}
int get_dust(const Entity& e) {
  return ecs::entity_component(e, c_inventory).dust;
}
int get_chips(const Entity& e) {
  return ecs::entity_component(e, c_inventory).chips;
}
int get_entrails(const Entity& e) {
  return ecs::entity_component(e, c_inventory).entrails;
}
int get_skulls(const Entity& e) {
  return ecs::entity_component(e, c_inventory).skulls;
}
int get_eyeballs(const Entity& e) {
  return ecs::entity_component(e, c_inventory).eyeballs;
}
namespace {

// Counts saturate at the ends of int's range instead of overflowing.
void add_to_count(const Entity& e, int Inventory::*count, std::int64_t n) {
  int& c = ecs::entity_component(e, c_inventory).*count;
  // n is 64 bits wide, so the sum cannot overflow before it is clamped: 2147483647 + 1 is stored
  // as 2147483647. There is no floor at zero, so taking 3 from a count of 1 leaves -2.
  c = static_cast<int>(std::clamp<std::int64_t>(c + n, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

void incr_dust(const Entity& e, int n) {
  add_to_count(e, &Inventory::dust, n);
}
void incr_chips(const Entity& e, int n) {
  add_to_count(e, &Inventory::chips, n);
}
void incr_entrails(const Entity& e, int n) {
  add_to_count(e, &Inventory::entrails, n);
}
void incr_skulls(const Entity& e, int n) {
  add_to_count(e, &Inventory::skulls, n);
}
void incr_eyeballs(const Entity& e, int n) {
  add_to_count(e, &Inventory::eyeballs, n);
}
void decr_dust(const Entity& e, int n) {
  // Widened before negating, because the negative of the smallest int does not fit in an int; the
  // other decr_ functions do the same.
  add_to_count(e, &Inventory::dust, -std::int64_t{n});
}
void decr_chips(const Entity& e, int n) {
  add_to_count(e, &Inventory::chips, -std::int64_t{n});
}
void decr_entrails(const Entity& e, int n) {
  add_to_count(e, &Inventory::entrails, -std::int64_t{n});
}
void decr_skulls(const Entity& e, int n) {
  add_to_count(e, &Inventory::skulls, -std::int64_t{n});
}
void decr_eyeballs(const Entity& e, int n) {
  add_to_count(e, &Inventory::eyeballs, -std::int64_t{n});
}

bool sticky_p(const Entity& e) {
  // The presence test must come first, as reading an absent component raises an error. A stored
  // value of zero or less counts as not sticky.
  return ecs::entity_has_component_p(e, c_sticky) && ecs::entity_component(e, c_sticky) > 0;
}
bool not_sticky_p(const Entity& e) {
  return !sticky_p(e);
}

std::vector<DuremePtr> call_death_hooks(const Entity& e) {
  std::vector<DuremePtr> out;
  if (!ecs::entity_has_component_p(e, c_death_hook)) return out;
  // Works on a copy, so a hook may add or remove death hooks; one added during the run is not
  // called in this pass.
  const std::vector<DeathHook> hooks = ecs::entity_component(e, c_death_hook);
  for (const auto& h : hooks)
    if (DuremePtr d = h(e)) out.push_back(std::move(d));
  return out;
}

void add_death_hooks(const Entity& e, std::vector<DeathHook> hooks) {
  if (!ecs::entity_has_component_p(e, c_death_hook)) {
    ecs::add_component(e, c_death_hook, std::move(hooks));
    return;
  }
  auto& list = ecs::entity_component(e, c_death_hook);
  // New hooks go behind those already there, so call_death_hooks runs the older ones first.
  list.insert(list.end(), hooks.begin(), hooks.end());
}

std::optional<MetaValue> get_meta_data(const Entity& e, MetaKey key) {
  if (!e || !ecs::entity_has_component_p(e, c_meta_data)) return std::nullopt;
  const MetaData& m = ecs::entity_component(e, c_meta_data);
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

void set_meta_data(const Entity& e, MetaKey key, MetaValue value) {
  if (!ecs::entity_has_component_p(e, c_meta_data)) {
    ecs::add_component(e, c_meta_data, MetaData{{key, std::move(value)}});
    return;
  }
  // A value already under the key is replaced, even by one of another type.
  ecs::entity_component(e, c_meta_data)[key] = std::move(value);
}

std::optional<double> get_meta_number(const Entity& e, MetaKey key) {
  auto v = get_meta_data(e, key);
  if (!v) return std::nullopt;
  if (const double* d = std::get_if<double>(&*v)) return *d;
  return std::nullopt;
}

bool get_meta_flag(const Entity& e, MetaKey key) {
  auto v = get_meta_data(e, key);
  if (!v) return false;
  const bool* b = std::get_if<bool>(&*v);
  return b && *b;
}

std::optional<double> get_turn_created(const Entity& e) {
  return get_meta_number(e, MetaKey::turn_created);
}

std::int64_t get_age(const Entity& e, std::int64_t turn_counter) {
  // With no recorded turn the entity counts as made on turn 0, so its age is the whole counter;
  // with 12.0 recorded and the counter at 20, the age is 8.
  const double created = get_turn_created(e).value_or(0.0);
  return turn_counter - static_cast<std::int64_t>(std::llround(created));
}

bool player_p(const Entity& e) {
  return ecs::entity_has_tag_p(e, t_player);
}
bool not_column_p(const Entity& e) {
  return !column_p(e);
}
bool impassable_p(const Entity& e) {
  return ecs::entity_has_tag_p(e, t_impassable);
}
bool blocking_p(const Entity& e) {
  return ecs::entity_has_tag_p(e, t_blocking);
}
bool health_absorbing_p(const Entity& e) {
  return ecs::entity_has_tag_p(e, t_health_absorbing);
}
bool slick_p(const Entity& e) {
  return ecs::entity_has_tag_p(e, t_slick);
}
bool not_slick_p(const Entity& e) {
  return !slick_p(e);
}

namespace {
void set_tag(const Entity& e, ecs::Tag t, bool on) {
  // Read once before either branch, so at most one of the two operations runs and repeating a
  // make_ or mark_ call changes nothing.
  const bool has = ecs::entity_has_tag_p(e, t);
  if (on && !has) ecs::add_component(e, t);
  if (!on && has) ecs::remove_component(e, t);
}
}  // namespace

void make_impassable(const Entity& e) {
  set_tag(e, t_impassable, true);
}
void make_passable(const Entity& e) {
  set_tag(e, t_impassable, false);
}
void make_blocking(const Entity& e) {
  set_tag(e, t_blocking, true);
}
void make_non_blocking(const Entity& e) {
  set_tag(e, t_blocking, false);
}
void make_part_of_lore_viewer(const Entity& e) {
  set_tag(e, t_part_of_lore_viewer, true);
}
void make_not_part_of_lore_viewer(const Entity& e) {
  set_tag(e, t_part_of_lore_viewer, false);
}
bool part_of_lore_viewer_p(const Entity& e) {
  return ecs::entity_has_tag_p(e, t_part_of_lore_viewer);
}
bool to_delete_p(const Entity& e) {
  return ecs::entity_has_tag_p(e, t_to_delete);
}
void mark_as_to_delete(const Entity& e) {
  // Sets the tag and no more: the entity stays until other code acts on it, and
  // mark_as_not_to_delete can take the mark back.
  set_tag(e, t_to_delete, true);
}
void mark_as_not_to_delete(const Entity& e) {
  set_tag(e, t_to_delete, false);
}

}  // namespace game
