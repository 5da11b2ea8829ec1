#pragma once
// Entities, component kinds and systems ("tolva"): one process-wide registry, main thread only.
// Misuse a caller can cause (reading, setting or removing an absent component) raises ecs::Error
// with a fixed text before anything changes; errors thrown by constructors and hooks propagate
// unchanged and leave the work already done in place.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ecs {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using ComponentId = int;
using SystemId = int;

struct EntityRecord;
// Entities are shared handles: a handle stays valid (and empty) after delete_, and a member of a
// system is kept alive by the system even when the game holds no handle to it.
using Entity = std::shared_ptr<EntityRecord>;

// An entity's place in one system's list.  `member` is true exactly while the entity is linked.
struct Link {
  EntityRecord* prev = nullptr;
  EntityRecord* next = nullptr;
  bool member = false;
};

struct EntityRecord : std::enable_shared_from_this<EntityRecord> {
  std::int64_t id = 0;
  std::vector<std::any> components;  // an empty std::any is the empty slot
  std::vector<Link> system_links;
  // Registry bookkeeping: the number of lists the entity is in, and the self reference that
  // keeps it alive while that is above zero.
  int memberships = 0;
  Entity pin;
};

using EntityHook = std::function<void(const Entity&)>;
using Thunk = std::function<void()>;

struct SystemRecord {
  std::vector<bool> components;               // use flag per component id
  std::vector<ComponentId> components_order;  // as registered, repetitions kept
  std::vector<ComponentId> required;          // the used ids, each once, ascending
  EntityRecord* first = nullptr;
  EntityRecord* last = nullptr;
  EntityHook enter, exit;
  Thunk pre, post;
  EntityHook every;
};

// Typed handles.  A Component<T, Args...> holds values of type T made by a constructor called
// as (entity, Args...); a Tag holds no value.  Both convert to their plain id.
template <class T, class... Args>
struct Component {
  ComponentId id = -1;
  operator ComponentId() const { return id; }
};
struct Tag {
  ComponentId id = -1;
  operator ComponentId() const { return id; }
};

// ---- registration -------------------------------------------------------------------------

namespace detail {
ComponentId register_component(std::any ctor, std::optional<std::string> name);
const std::any& constructor(ComponentId c);
}  // namespace detail

// A kind whose value is the argument given when it is added.
template <class T>
Component<T, T> component(std::optional<std::string> name = std::nullopt) {
  std::function<T(const Entity&, T)> ctor = [](const Entity&, T v) { return v; };
  return {detail::register_component(std::any(std::move(ctor)), std::move(name))};
}
// A kind whose value is ctor(entity, args...).
template <class T, class... Args>
Component<T, Args...> component(std::type_identity_t<std::function<T(const Entity&, Args...)>> ctor,
                                std::optional<std::string> name = std::nullopt) {
  return {detail::register_component(std::any(std::move(ctor)), std::move(name))};
}
// A kind whose value is the same constant for every entity.
template <class T>
Component<T> component_constant(T value, std::optional<std::string> name = std::nullopt) {
  std::function<T(const Entity&)> ctor = [value](const Entity&) { return value; };
  return {detail::register_component(std::any(std::move(ctor)), std::move(name))};
}
Tag tag(std::optional<std::string> name = std::nullopt);

void name_component(ComponentId c, std::optional<std::string> name = std::nullopt);
std::string get_component_name(ComponentId c);
const std::any& get_component_constructor(ComponentId c);
std::vector<bool> components_list_to_vector(const std::vector<ComponentId>& list);
int component_count();
int system_count();

// Systems.  Typed systems hand their hooks the entity and its values of the system's value
// components (tags pass nothing) in the order they were listed.
template <class... Ts>
struct Uses {
  std::vector<ComponentId> ids;        // every listed kind, in order
  std::vector<ComponentId> value_ids;  // the listed kinds that carry a value, in order
};
template <class... Ts>
struct System {
  SystemId id = -1;
  std::vector<ComponentId> value_ids;
  operator SystemId() const { return id; }
};
template <class... Ts>
struct SystemHooks {
  std::function<void(const Entity&, Ts&...)> enter = nullptr, exit = nullptr;
  Thunk pre = nullptr, post = nullptr;
  std::function<void(const Entity&, Ts&...)> every = nullptr;
};
// Untyped hooks: each entity hook receives the entity only.
struct RawHooks {
  EntityHook enter = nullptr, exit = nullptr;
  Thunk pre = nullptr, post = nullptr;
  EntityHook every = nullptr;
};

namespace detail {
template <class C>
struct values_of;
template <class T, class... A>
struct values_of<Component<T, A...>> {
  using type = std::tuple<T>;
};
template <>
struct values_of<Tag> {
  using type = std::tuple<>;
};
template <class Tuple>
struct uses_from;
template <class... Ts>
struct uses_from<std::tuple<Ts...>> {
  using type = Uses<Ts...>;
};
template <class... Cs>
using uses_t = typename uses_from<decltype(std::tuple_cat(
    std::declval<typename values_of<Cs>::type>()...))>::type;

template <class U>
void collect_one(U& u, ComponentId id, bool has_value) {
  u.ids.push_back(id);
  if (has_value) u.value_ids.push_back(id);
}

template <class T>
T& value_at(const Entity& e, ComponentId c);

template <class... Ts, class F, std::size_t... I>
decltype(auto) apply_values(F&& f, const Entity& e, const std::vector<ComponentId>& ids,
                            std::index_sequence<I...>) {
  return std::forward<F>(f)(e, value_at<Ts>(e, ids[I])...);
}
}  // namespace detail

template <class... Cs>
detail::uses_t<Cs...> uses(Cs... cs) {
  detail::uses_t<Cs...> u;
  (detail::collect_one(u, cs.id, !std::is_same_v<Cs, Tag>), ...);
  return u;
}

SystemId system(const std::vector<ComponentId>& components, RawHooks hooks = {});

template <class... Ts>
System<Ts...> system(const Uses<Ts...>& u, std::type_identity_t<SystemHooks<Ts...>> hooks = {}) {
  auto wrap = [ids = u.value_ids](std::function<void(const Entity&, Ts&...)> f) -> EntityHook {
    if (!f) return nullptr;
    return [ids, f = std::move(f)](const Entity& e) {
      detail::apply_values<Ts...>(f, e, ids, std::index_sequence_for<Ts...>{});
    };
  };
  RawHooks raw{wrap(std::move(hooks.enter)), wrap(std::move(hooks.exit)), std::move(hooks.pre),
               std::move(hooks.post), wrap(std::move(hooks.every))};
  return {system(u.ids, std::move(raw)), u.value_ids};
}

SystemRecord& system_record(SystemId s);

// ---- entities -------------------------------------------------------------------------------

// One component to add: the kind and how to make its value for a given entity.
struct Addition {
  ComponentId id;
  std::function<std::any(const Entity&)> make;
};

template <class T, class... A>
T construct_component(const Entity& e, Component<T, A...> c, A... args) {
  const auto& f =
      std::any_cast<const std::function<T(const Entity&, A...)>&>(detail::constructor(c.id));
  return f(e, std::move(args)...);
}
inline bool construct_component(const Entity&, Tag) {
  return true;
}

template <class T, class... A, class... U>
Addition with(Component<T, A...> c, U... args) {
  return {c.id, [c, args...](const Entity& e) {
            return std::any(construct_component(e, c, A(args)...));
          }};
}
Addition with(Tag t);

Entity entity(const std::vector<Addition>& additions = {});
Entity entity_raw();
// Every entity made and not yet freed, oldest first.
std::vector<Entity> live_entities();
// The entities in at least one system (which the registry keeps alive); counted as they join
// and leave, so asking costs nothing.
std::size_t linked_entity_count();
// Empties the slots of every live entity that is in no system (no hooks run), so that values
// referring to one another are freed.  Returns how many entities were emptied.
std::size_t wipe_unlinked_entities();
bool entity_p(const Entity& e);  // true for a non-null handle

// Adds with full membership work (see docs/ecs.md for the order of hooks).  Returns e.
const Entity& add_component(const Entity& e, const Addition& s);
template <class T, class... A, class... U>
const Entity& add_component(const Entity& e, Component<T, A...> c, U&&... args) {
  return add_component(e, with(c, std::forward<U>(args)...));
}
inline const Entity& add_component(const Entity& e, Tag t) {
  return add_component(e, with(t));
}
const Entity& add_components(const Entity& e, const std::vector<Addition>& additions);

void remove_component(const Entity& e, ComponentId c);
const Entity& remove_components(const Entity& e, const std::vector<ComponentId>& cs);
// Accepts a null handle.  Always returns a null handle (the entity itself stays valid).
Entity delete_(const Entity& e);

// Bare slot operations: no membership work, no hooks.
void add_component_raw(const Entity& e, const Addition& s);
void remove_component_raw(const Entity& e, ComponentId c);
void nullify_entity_component(const Entity& e, ComponentId c);
void entity_component_set_raw(const Entity& e, ComponentId c, std::any v);
const std::any& entity_component_raw(const Entity& e, ComponentId c);
bool nullcomp_p(const std::any& v);

// ---- values (no membership change, no hooks) ------------------------------------------------

namespace detail {
// The value in e's slot c; null when the slot is empty.
inline std::any* slot(const Entity& e, ComponentId c) {
  if (c < 0 || static_cast<std::size_t>(c) >= e->components.size()) return nullptr;
  std::any& a = e->components[static_cast<std::size_t>(c)];
  return a.has_value() ? &a : nullptr;
}
}  // namespace detail

inline bool entity_has_component_p(const Entity& e, ComponentId c) {
  return detail::slot(e, c) != nullptr;
}
inline bool entity_component_p(const Entity& e, ComponentId c) {
  return entity_has_component_p(e, c);
}
// Unlike the component tests, the tag test also takes a null handle ("no entity"): false.
inline bool entity_has_tag_p(const Entity& e, ComponentId c) {
  return e && entity_has_component_p(e, c);
}
inline bool tagged_p(const Entity& e, ComponentId c) {
  return entity_has_tag_p(e, c);
}
inline bool entity_lacks_component_p(const Entity& e, ComponentId c) {
  return !entity_has_component_p(e, c);
}
inline bool not_tagged_p(const Entity& e, ComponentId c) {
  return !entity_has_component_p(e, c);
}

namespace detail {
[[noreturn]] void throw_missing(ComponentId c);
template <class T>
T& value_at(const Entity& e, ComponentId c) {
  std::any* s = slot(e, c);
  if (!s) throw_missing(c);
  return std::any_cast<T&>(*s);
}
}  // namespace detail

template <class T, class... A>
T& entity_component(const Entity& e, Component<T, A...> c) {
  return detail::value_at<T>(e, c.id);
}
bool entity_component(const Entity& e, Tag t);

template <class T, class... A>
T entity_component_or(const Entity& e, Component<T, A...> c, T def) {
  std::any* s = detail::slot(e, c.id);
  return s ? std::any_cast<T&>(*s) : std::move(def);
}
inline bool entity_component_or(const Entity& e, Tag t, bool def) {
  return entity_has_component_p(e, t) ? true : def;
}

template <class T, class... A>
void entity_component_set(const Entity& e, Component<T, A...> c, T v) {
  std::any* s = detail::slot(e, c.id);
  if (!s) throw Error("Can't set empty component.");
  std::any_cast<T&>(*s) = std::move(v);
}

template <class T, class... A, class F>
void transform_entity_component(const Entity& e, Component<T, A...> c, F&& f) {
  std::any* s = detail::slot(e, c.id);
  if (!s) throw Error("Tried to transform a component which an entity does not have.");
  T& v = std::any_cast<T&>(*s);
  v = std::forward<F>(f)(v);
}

template <class T, class... A, class F>
decltype(auto) do_with_component(const Entity& e, Component<T, A...> c, F&& f) {
  return std::forward<F>(f)(entity_component(e, c));
}
// f(value) when present.  The result is the optional of f's result (a bool "called" for a
// void f); empty when the component is absent.
template <class T, class... A, class F>
auto maybe_do_with_component(const Entity& e, Component<T, A...> c, F&& f) {
  using R = std::invoke_result_t<F, T&>;
  std::any* s = detail::slot(e, c.id);
  if constexpr (std::is_void_v<R>) {
    if (s) std::forward<F>(f)(std::any_cast<T&>(*s));
    return s != nullptr;
  } else {
    if (!s) return std::optional<R>();
    return std::optional<R>(std::forward<F>(f)(std::any_cast<T&>(*s)));
  }
}
template <class T, class... A, class F>
decltype(auto) do_with_component_or(const Entity& e, Component<T, A...> c, T def, F&& f) {
  return std::forward<F>(f)(entity_component_or(e, c, std::move(def)));
}
template <class T, class... A, class F, class... U>
decltype(auto) do_with_component_add(const Entity& e, Component<T, A...> c, F&& f, U&&... args) {
  if (!entity_has_component_p(e, c)) add_component(e, c, std::forward<U>(args)...);
  return std::forward<F>(f)(entity_component(e, c));
}
template <class C>
C comp_id(const Entity&, C c) {
  return c;
}

std::vector<ComponentId> get_component_list(const Entity& e);
// The raw slot contents for ids, in order (empty std::any for an absent component).
std::vector<std::any> component_values(const Entity& e, const std::vector<ComponentId>& ids);

template <class F, class... Cs>
decltype(auto) call_with_components(F&& f, const Entity& e, Cs... cs) {
  return std::forward<F>(f)(e, entity_component(e, cs)...);
}

// The hook calling form: f(e, values...) for a typed system; f(e) for a plain id.
template <class F, class... Ts>
decltype(auto) call_with_system_components(F&& f, const Entity& e, const System<Ts...>& s) {
  return detail::apply_values<Ts...>(std::forward<F>(f), e, s.value_ids,
                                     std::index_sequence_for<Ts...>{});
}
template <class F>
decltype(auto) call_with_system_components(F&& f, const Entity& e, SystemId) {
  return std::forward<F>(f)(e);
}

// ---- membership and the per-system lists ----------------------------------------------------

bool entity_in_system_p(const Entity& e, SystemId s);
bool components_in_system_p(const std::vector<ComponentId>& ids, SystemId s);
std::vector<SystemId> list_systems(const Entity& e);       // highest id first
std::vector<SystemId> list_anti_systems(const Entity& e);  // highest id first
bool system_uses_component_p(const SystemRecord& s, ComponentId c);
bool system_empty_p(const SystemRecord& s);
void add_to_system_raw(const Entity& e, SystemId s);
void remove_from_system_raw(const Entity& e, SystemId s);

Link& get_system_link(const Entity& e, SystemId s);
EntityRecord* get_system_link_prev(const Entity& e, SystemId s);
EntityRecord* get_system_link_next(const Entity& e, SystemId s);
void set_system_link_prev(const Entity& e, SystemId s, EntityRecord* v);
void set_system_link_next(const Entity& e, SystemId s, EntityRecord* v);
void system_add_to_end(SystemId s, const Entity& e);
void system_remove(SystemId s, const Entity& e);

// ---- resets ---------------------------------------------------------------------------------

void reset_system(SystemRecord& s);  // also unlinks the former members (no hooks run)
bool reset_all_systems();
void reset_tolva();  // back to the starting state: no kinds, no systems, ids from 0
void reset();        // drops kinds and systems only

// The three registry self-tests ("tolva-ecs-basic", "tolva-ecs-deletion",
// "tolva-ecs-deletion-and-readdition").  Running one wipes every registration.
void register_selftests();

}  // namespace ecs

#include "ecs/system.h"
