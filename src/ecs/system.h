#pragma once
// Running systems and walking their members, main thread only.  The plain walk tolerates any
// change the callback makes to the lists (see docs/ecs.md); the other walks tolerate only what
// each comment says.  Errors from callbacks propagate and end the walk where it stands.
// Included by ecs/registry.h; do not include on its own.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ecs {

// The result a callback of system_for_each_entity_x returns to stop the walk.
enum class WalkResult { next, stop };
inline constexpr WalkResult tolva_stop_value = WalkResult::stop;

namespace detail {
inline SystemId id_of(SystemId s) {
  return s;
}
template <class... Ts>
SystemId id_of(const System<Ts...>& s) {
  return s.id;
}
Entity first_member(SystemId s);
Entity next_member(EntityRecord* e, SystemId s);  // null at the end
EntityRecord* first_record(SystemId s);           // null when the list is empty
}  // namespace detail

// True when e is no longer linked in s (the sole member is not counted as deleted).
bool entity_has_been_deleted_from_system_p(const Entity& e, SystemId s);

// Calls f(e, values...) for each member in list order.  Members f removes (the current one
// included) are never visited after their removal; members appended meanwhile are visited.
template <class F, class S>
bool system_for_each_entity(F&& f, const S& sys) {
  const SystemId s = detail::id_of(sys);
  std::vector<Entity> visited;  // members visited and still members right after, oldest first
  Entity cur = detail::first_member(s);
  while (cur) {
    call_with_system_components(f, cur, sys);
    if (!entity_has_been_deleted_from_system_p(cur, s)) {
      Entity next = detail::next_member(cur.get(), s);
      visited.push_back(std::move(cur));
      cur = std::move(next);
      continue;
    }
    const Entity* back = nullptr;
    for (auto it = visited.rbegin(); it != visited.rend(); ++it)
      if (!entity_has_been_deleted_from_system_p(*it, s)) {
        back = &*it;
        break;
      }
    cur = back ? detail::next_member(back->get(), s) : detail::first_member(s);
  }
  return true;
}

// Like system_for_each_entity, but f returns a WalkResult and tolva_stop_value ends the walk.
// The next member is read after f returns: f must not remove the current member (that ends
// the walk too).
template <class F, class S>
bool system_for_each_entity_x(F&& f, const S& sys) {
  const SystemId s = detail::id_of(sys);
  for (Entity cur = detail::first_member(s); cur;) {
    if (call_with_system_components(f, cur, sys) == tolva_stop_value) break;
    cur = detail::next_member(cur.get(), s);
  }
  return true;
}

// The stoppable walk for callbacks that only look: f(e, values...) may change values but must
// not add or remove components, entities or members of any list.  It takes no handle of its
// own (a member is kept alive by its lists), which makes it several times cheaper than the
// walks above on long lists.  f returns void or a WalkResult.
template <class F, class S>
void system_for_each_entity_read_only(F&& f, const S& sys) {
  const SystemId s = detail::id_of(sys);
  for (EntityRecord* cur = detail::first_record(s); cur;) {
    const Entity& e = cur->pin;
    if constexpr (std::is_same_v<decltype(call_with_system_components(f, e, sys)), WalkResult>) {
      if (call_with_system_components(f, e, sys) == tolva_stop_value) return;
    } else {
      call_with_system_components(f, e, sys);
    }
    cur = cur->system_links[static_cast<std::size_t>(s)].next;
  }
}

// The results of f in list order.  The next member is read before f runs, so f may remove
// the current member.
template <class F, class S>
auto system_map_entities(F&& f, const S& sys) {
  const SystemId s = detail::id_of(sys);
  using R = std::decay_t<decltype(call_with_system_components(f, std::declval<Entity&>(), sys))>;
  std::vector<R> out;
  for (Entity cur = detail::first_member(s); cur;) {
    Entity next = detail::next_member(cur.get(), s);
    out.push_back(call_with_system_components(f, cur, sys));
    cur = std::move(next);
  }
  return out;
}

template <class P, class S>
std::vector<Entity> system_filter_entities(P&& pred, const S& sys) {
  std::vector<Entity> out;
  system_for_each_entity(
      [&](const Entity& e, auto&... v) {
        if (pred(e, v...)) out.push_back(e);
      },
      sys);
  return out;
}

// transform's results for the members pred accepts.  pred must not remove the current member;
// transform may (the next member is read before it runs).
template <class P, class T, class S>
auto system_filter_map_entities(P&& pred, T&& transform, const S& sys) {
  const SystemId s = detail::id_of(sys);
  using R =
      std::decay_t<decltype(call_with_system_components(transform, std::declval<Entity&>(), sys))>;
  std::vector<R> out;
  for (Entity cur = detail::first_member(s); cur;) {
    const bool keep = call_with_system_components(pred, cur, sys);
    Entity next = detail::next_member(cur.get(), s);
    if (keep) out.push_back(call_with_system_components(transform, cur, sys));
    cur = std::move(next);
  }
  return out;
}

// acc = f(acc, e, values...) over the members in list order.
template <class F, class S, class A>
A system_reduce_entities(F&& f, const S& sys, A init) {
  system_for_each_entity([&](const Entity& e, auto&... v) { init = f(std::move(init), e, v...); },
                         sys);
  return init;
}

int system_count_entities(SystemId s);
std::vector<std::int64_t> system_entity_ids(SystemId s);
int total_entity_count();

// pre, then every for each member (as system_for_each_entity), then post.  Returns true.
bool system_execute(SystemId s);

}  // namespace ecs
