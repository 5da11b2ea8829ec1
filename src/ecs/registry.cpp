/*
 * Keeps component values in per-entity slots indexed by kind id, and threads each system's members
 * through a doubly linked list whose links sit inside the entities. Adding or removing a component
 * compares the filled slots with the kinds each system requires, then links or unlinks the entity
 * and runs the matching hook. While an entity is in at least one list it holds a reference to
 * itself, which keeps the raw pointers between members valid. Ids are positions in the registry's
 * containers, so after a reset clears those containers the same numbers are given out again.
 */
#include "ecs/registry.h"

#include <array>
#include <deque>
#include <unordered_map>

namespace ecs {
namespace {

struct Registry {
  std::vector<std::any> components;  // constructor per kind
  std::deque<SystemRecord> systems;  // a deque keeps records in place while systems are added
  std::unordered_map<ComponentId, std::string> names;
  std::int64_t entity_id_counter = -1;
  // Every entity made, weakly; pruned when it has grown to twice the live count.
  std::vector<std::weak_ptr<EntityRecord>> census;
  std::size_t prune_at = 1024;
  std::size_t linked = 0;  // entities in at least one system
};

Registry& reg() {
  static Registry r;
  return r;
}

// Drops the census entries of entities that are gone (each holds its entity's block: the
// record was made with make_shared).
void prune_census(Registry& r) {
  std::erase_if(r.census, [](const std::weak_ptr<EntityRecord>& w) { return w.expired(); });
  // With 3000 survivors the next sweep waits until the census holds 7024 entries, which spreads
  // its cost over thousands of new entities; the added 1024 stops a nearly empty census from being
  // swept at almost every creation.
  r.prune_at = 2 * r.census.size() + 1024;
}

std::string default_name(ComponentId c) {
  return "unnamed-component-" + std::to_string(c);
}

// Slots and links are sized when the entity is made; a kind or system registered later is
// met by growing them on demand instead of reading past the end.
Link& link_of(EntityRecord& e, SystemId s) {
  // System 5 on an entity with 3 links grows the vector to 6. Growing may move the links, so a
  // Link reference held for this entity must not be used afterwards.
  if (static_cast<std::size_t>(s) >= e.system_links.size()) e.system_links.resize(s + 1);
  return e.system_links[s];
}

void set_member(EntityRecord& e, Link& l, bool member) {
  if (l.member == member) return;
  l.member = member;
  if (member) {
    // Only the step from 0 to 1 takes the self reference, and only the step back to 0 gives it up;
    // a second system just raises the count to 2, so linked counts entities, not memberships.
    if (e.memberships++ == 0) {
      e.pin = e.shared_from_this();
      ++reg().linked;
    }
  } else if (--e.memberships == 0) {
    --reg().linked;
    Entity keep = std::move(e.pin);  // released when this returns, never mid-update
  }
}

// True when e has every kind the system uses.  A slot beyond the entity's (a kind registered
// after it was made) does not count against it.
bool satisfies(const EntityRecord& e, const SystemRecord& rec) {
  const std::size_t n = e.components.size();
  for (ComponentId c : rec.required)
    if (static_cast<std::size_t>(c) < n && !e.components[static_cast<std::size_t>(c)].has_value())
      return false;
  return true;
}

void add_component_with(const Entity& e, ComponentId c, const Addition& addition) {
  // The systems the entity is not in, highest id first (as list_anti_systems), kept on the
  // stack for the usual number of systems: this runs for every component of every entity made.
  constexpr int on_stack = 64;
  const int count = system_count();
  std::array<SystemId, on_stack> local{};
  std::vector<SystemId> spilled;
  SystemId* anti = local.data();
  if (count > on_stack) {
    spilled.resize(static_cast<std::size_t>(count));
    anti = spilled.data();
  }
  const std::deque<SystemRecord>& systems = reg().systems;
  int n = 0;
  // Listed before the slot changes, so a system found here and satisfied afterwards is newly
  // satisfied. If a system needs kinds 0 and 2 and e has 0, adding 2 joins it; adding 2 again
  // replaces the value and runs no enter hook.
  for (SystemId s = count - 1; s >= 0; --s)
    if (!satisfies(*e, systems[static_cast<std::size_t>(s)])) anti[n++] = s;
  std::any value = addition.make(e);
  entity_component_set_raw(e, c, std::move(value));
  // The test is repeated just before each join because an earlier enter hook may have removed a
  // component that a later system needs.
  for (int i = 0; i < n; ++i)
    if (entity_in_system_p(e, anti[i])) add_to_system_raw(e, anti[i]);
}

}  // namespace

// ---- registration ---------------------------------------------------------------------------

namespace detail {
ComponentId register_component(std::any ctor, std::optional<std::string> name) {
  auto& r = reg();
  r.components.push_back(std::move(ctor));
  const ComponentId id = static_cast<ComponentId>(r.components.size()) - 1;
  name_component(id, std::move(name));
  return id;
}
const std::any& constructor(ComponentId c) {
  return reg().components.at(c);
}
}  // namespace detail

Tag tag(std::optional<std::string> name) {
  return {detail::register_component(std::any(true), std::move(name))};
}

void name_component(ComponentId c, std::optional<std::string> name) {
  reg().names[c] = name ? *name : default_name(c);
}

std::string get_component_name(ComponentId c) {
  auto it = reg().names.find(c);
  return it == reg().names.end() ? "unnamed-component" : it->second;
}

const std::any& get_component_constructor(ComponentId c) {
  return detail::constructor(c);
}

std::vector<bool> components_list_to_vector(const std::vector<ComponentId>& list) {
  std::vector<bool> v(reg().components.size(), false);
  // An unregistered kind throws here, before system() has stored anything. Repetitions fold into
  // one flag: with three kinds, {2, 0, 2} gives true, false, true.
  for (ComponentId c : list) v.at(c) = true;
  return v;
}

int component_count() {
  return static_cast<int>(reg().components.size());
}
int system_count() {
  return static_cast<int>(reg().systems.size());
}

SystemId system(const std::vector<ComponentId>& components, RawHooks hooks) {
  auto& r = reg();
  SystemRecord rec;
  rec.components = components_list_to_vector(components);
  rec.components_order = components;
  for (std::size_t i = 0; i < rec.components.size(); ++i)
    if (rec.components[i]) rec.required.push_back(static_cast<ComponentId>(i));
  rec.enter = std::move(hooks.enter);
  rec.exit = std::move(hooks.exit);
  rec.pre = std::move(hooks.pre);
  rec.post = std::move(hooks.post);
  rec.every = std::move(hooks.every);
  r.systems.push_back(std::move(rec));
  return static_cast<SystemId>(r.systems.size()) - 1;
}

SystemRecord& system_record(SystemId s) {
  // A default handle's id of -1 converts to a huge index, so at throws std::out_of_range. The
  // reference survives later registrations but not a reset that clears the systems.
  return reg().systems.at(s);
}

// ---- entities -------------------------------------------------------------------------------

Addition with(Tag t) {
  return {t.id, [](const Entity&) { return std::any(true); }};
}

Entity entity_raw() {
  auto& r = reg();
  auto e = std::make_shared<EntityRecord>();
  e->id = ++r.entity_id_counter;
  e->components.resize(r.components.size());
  e->system_links.resize(r.systems.size());
  if (r.census.size() >= r.prune_at) prune_census(r);
  r.census.push_back(e);
  return e;
}

std::vector<Entity> live_entities() {
  std::vector<Entity> out;
  for (const auto& w : reg().census)
    if (Entity e = w.lock()) out.push_back(std::move(e));
  return out;
}

std::size_t linked_entity_count() {
  return reg().linked;
}

std::size_t wipe_unlinked_entities() {
  std::size_t n = 0;
  // The list holds a strong handle to each live entity, so freeing one entity's values cannot
  // destroy another that the loop has yet to reach. Entities that were already empty are counted
  // too.
  for (const Entity& e : live_entities()) {
    if (e->memberships > 0) continue;
    // Moved out first: freeing a value may free other entities.
    std::vector<std::any> slots = std::move(e->components);
    e->components.assign(slots.size(), std::any());
    slots.clear();
    ++n;
  }
  return n;
}

Entity entity(const std::vector<Addition>& additions) {
  Entity e = entity_raw();
  // Additions go in one by one, so an enter hook set off by the second does not yet see the third.
  for (const Addition& s : additions) add_component(e, s);
  return e;
}

bool entity_p(const Entity& e) {
  return e != nullptr;
}

const Entity& add_component(const Entity& e, const Addition& s) {
  add_component_with(e, s.id, s);
  return e;
}

const Entity& add_components(const Entity& e, const std::vector<Addition>& additions) {
  for (const Addition& s : additions) add_component(e, s);
  return e;
}

void remove_component(const Entity& e, ComponentId c) {
  if (!entity_has_component_p(e, c))
    throw Error("Tried to remove component " + get_component_name(c) +
                " but it does not exist on the entity.");
  // Systems are left while the slot is still full, so exit hooks can read the value about to go;
  // emptying the slot first would also make list_systems miss the very systems to leave.
  for (SystemId s : list_systems(e))
    if (system_uses_component_p(system_record(s), c)) remove_from_system_raw(e, s);
  nullify_entity_component(e, c);
}

const Entity& remove_components(const Entity& e, const std::vector<ComponentId>& cs) {
  for (ComponentId c : cs) remove_component(e, c);
  return e;
}

Entity delete_(const Entity& e) {
  if (!e) return nullptr;
  Entity keep = e;  // the last system may hold the only other reference
  // Kinds go in ascending id over a list taken beforehand. A system needing 0 and 2 is left when 0
  // is removed, so its exit hook still finds both values.
  for (ComponentId c : get_component_list(keep)) remove_component(keep, c);
  return nullptr;
}

void add_component_raw(const Entity& e, const Addition& s) {
  entity_component_set_raw(e, s.id, s.make(e));
}
void remove_component_raw(const Entity& e, ComponentId c) {
  nullify_entity_component(e, c);
}
void nullify_entity_component(const Entity& e, ComponentId c) {
  if (static_cast<std::size_t>(c) < e->components.size()) e->components[c].reset();
}
void entity_component_set_raw(const Entity& e, ComponentId c, std::any v) {
  if (static_cast<std::size_t>(c) >= e->components.size()) e->components.resize(c + 1);
  e->components[c] = std::move(v);
}
const std::any& entity_component_raw(const Entity& e, ComponentId c) {
  static const std::any empty;
  return static_cast<std::size_t>(c) < e->components.size() ? e->components[c] : empty;
}
bool nullcomp_p(const std::any& v) {
  return !v.has_value();
}

// ---- values ---------------------------------------------------------------------------------

namespace detail {
void throw_missing(ComponentId c) {
  throw Error("Tried to get an entity component which did not exist. " + get_component_name(c));
}
}  // namespace detail

bool entity_component(const Entity& e, Tag t) {
  if (!entity_has_component_p(e, t)) detail::throw_missing(t.id);
  return true;
}

std::vector<ComponentId> get_component_list(const Entity& e) {
  std::vector<ComponentId> out;
  for (std::size_t i = 0; i < e->components.size(); ++i)
    if (e->components[i].has_value()) out.push_back(static_cast<ComponentId>(i));
  return out;
}

std::vector<std::any> component_values(const Entity& e, const std::vector<ComponentId>& ids) {
  std::vector<std::any> out;
  out.reserve(ids.size());
  for (ComponentId c : ids) out.push_back(entity_component_raw(e, c));
  return out;
}

// ---- membership -----------------------------------------------------------------------------

bool entity_in_system_p(const Entity& e, SystemId s) {
  // Asks whether the slots qualify, not whether the entity is linked. The two differ after a raw
  // slot change or a system reset, when Link::member tells the real list state.
  return satisfies(*e, system_record(s));
}

bool components_in_system_p(const std::vector<ComponentId>& ids, SystemId s) {
  const SystemRecord& rec = system_record(s);
  for (std::size_t i = 0; i < rec.components.size(); ++i) {
    if (!rec.components[i]) continue;
    bool found = false;
    for (ComponentId c : ids) found = found || c == static_cast<ComponentId>(i);
    if (!found) return false;
  }
  return true;
}

std::vector<SystemId> list_systems(const Entity& e) {
  std::vector<SystemId> out;
  for (SystemId s = system_count() - 1; s >= 0; --s)
    if (entity_in_system_p(e, s)) out.push_back(s);
  return out;
}

std::vector<SystemId> list_anti_systems(const Entity& e) {
  std::vector<SystemId> out;
  for (SystemId s = system_count() - 1; s >= 0; --s)
    if (!entity_in_system_p(e, s)) out.push_back(s);
  return out;
}

bool system_uses_component_p(const SystemRecord& s, ComponentId c) {
  return c >= 0 && static_cast<std::size_t>(c) < s.components.size() && s.components[c];
}
bool system_empty_p(const SystemRecord& s) {
  return s.last == nullptr;
}

void add_to_system_raw(const Entity& e, SystemId s) {
  EntityHook enter = system_record(s).enter;
  // Linking comes before the hook, so enter already finds e among the members; removal mirrors
  // this by running exit while e is still linked.
  system_add_to_end(s, e);
  if (enter) enter(e);
}

void remove_from_system_raw(const Entity& e, SystemId s) {
  EntityHook exit = system_record(s).exit;
  if (exit) exit(e);
  system_remove(s, e);
}

Link& get_system_link(const Entity& e, SystemId s) {
  return link_of(*e, s);
}
EntityRecord* get_system_link_prev(const Entity& e, SystemId s) {
  return link_of(*e, s).prev;
}
EntityRecord* get_system_link_next(const Entity& e, SystemId s) {
  return link_of(*e, s).next;
}
void set_system_link_prev(const Entity& e, SystemId s, EntityRecord* v) {
  link_of(*e, s).prev = v;
}
void set_system_link_next(const Entity& e, SystemId s, EntityRecord* v) {
  link_of(*e, s).next = v;
}

void system_add_to_end(SystemId s, const Entity& e) {
  SystemRecord& rec = system_record(s);
  Link& l = link_of(*e, s);
  if (l.member) return;  // already linked: appending twice would corrupt the list
  if (!rec.last) {
    rec.first = rec.last = e.get();
    l.prev = l.next = nullptr;
  } else {
    link_of(*rec.last, s).next = e.get();
    l.prev = rec.last;
    l.next = nullptr;
    rec.last = e.get();
  }
  set_member(*e, l, true);
}

void system_remove(SystemId s, const Entity& e) {
  SystemRecord& rec = system_record(s);
  Link& l = link_of(*e, s);
  // A former member (unlinked by a reset) still passes the membership test; its link no
  // longer names neighbours, so there is nothing to unlink.
  if (!l.member) return;
  EntityRecord* me = e.get();
  // A sole member empties both ends, a first or last member moves one end, and a middle one joins
  // its neighbours: taking B from A, B, C sets A's next to C and C's prev to A.
  if (rec.first == me && rec.last == me) {
    rec.first = rec.last = nullptr;
  } else if (rec.first == me) {
    rec.first = l.next;
    link_of(*l.next, s).prev = nullptr;
  } else if (rec.last == me) {
    rec.last = l.prev;
    link_of(*l.prev, s).next = nullptr;
  } else {
    link_of(*l.prev, s).next = l.next;
    link_of(*l.next, s).prev = l.prev;
  }
  l.prev = l.next = nullptr;
  set_member(*me, l, false);
}

// ---- walks ----------------------------------------------------------------------------------

namespace detail {
Entity first_member(SystemId s) {
  EntityRecord* f = system_record(s).first;
  // A linked entity is pinned, so shared_from_this has an owner to share with; the returned handle
  // then keeps the entity alive even if it leaves the system while the caller works on it.
  return f ? f->shared_from_this() : nullptr;
}
EntityRecord* first_record(SystemId s) {
  return system_record(s).first;
}
Entity next_member(EntityRecord* e, SystemId s) {
  EntityRecord* n = link_of(*e, s).next;
  return n ? n->shared_from_this() : nullptr;
}
}  // namespace detail

bool entity_has_been_deleted_from_system_p(const Entity& e, SystemId s) {
  const Link& l = link_of(*e, s);
  // A sole member also has no neighbours, so the check against first is what tells it apart from
  // an unlinked entity. An entity that never joined gives true as well.
  return !l.next && !l.prev && system_record(s).first != e.get();
}

int system_count_entities(SystemId s) {
  int n = 0;
  system_for_each_entity([&](const Entity&) { ++n; }, s);
  return n;
}

std::vector<std::int64_t> system_entity_ids(SystemId s) {
  return system_map_entities([](const Entity& e) { return e->id; }, s);
}

int total_entity_count() {
  int n = 0;
  // An entity in three systems adds three here, while linked_entity_count counts it once.
  for (SystemId s = 0; s < system_count(); ++s) n += system_count_entities(s);
  return n;
}

bool system_execute(SystemId s) {
  // Each hook is copied before it runs: a hook may replace the record's hooks meanwhile.
  if (Thunk pre = system_record(s).pre) pre();
  // Read only after pre has run, so an every hook that pre installs is used in this same
  // execution.
  if (EntityHook every = system_record(s).every) system_for_each_entity(every, s);
  if (Thunk post = system_record(s).post) post();
  return true;
}

// ---- resets ---------------------------------------------------------------------------------

void reset_system(SystemRecord& rec) {
  // Unlink the former members too, so that a later removal never follows stale links.
  SystemId s = -1;
  auto& all = reg().systems;
  // Links are indexed by system id, which a record does not carry, so the id is found by address.
  // For a record outside the registry s stays -1 and only its two ends are cleared.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (&all[i] == &rec) s = static_cast<SystemId>(i);
  EntityRecord* cur = rec.first;
  rec.first = rec.last = nullptr;
  while (cur && s >= 0) {
    Link& l = link_of(*cur, s);
    // Saved before the link is cleared and before set_member, which may free cur if its self
    // reference was the last one.
    EntityRecord* next = l.next;
    l.prev = l.next = nullptr;
    set_member(*cur, l, false);
    cur = next;
  }
}

bool reset_all_systems() {
  for (auto& rec : reg().systems) reset_system(rec);
  return true;
}

void reset_tolva() {
  // Must come before the clears: the members are reached through the system records, and without
  // this walk they would keep their self references and stay alive and counted as linked.
  reset_all_systems();
  auto& r = reg();
  r.names.clear();
  r.systems.clear();
  r.components.clear();
  r.entity_id_counter = -1;
  // What a game made is let go with it, not at some later entity's making.
  prune_census(r);
}

// Names, the id counter and the census survive, so new entities continue the old numbering; a kind
// registered later at a reused id overwrites the name left there.
void reset() {
  reset_all_systems();
  reg().systems.clear();
  reg().components.clear();
}

}  // namespace ecs
