/*
 * Runs the hooks of duremes and builds compositions purely by hooking members to one another.
 * start_x and end_x set their flag and then empty the matching list, while on_start and on_end
 * look at that flag to decide between queueing a hook and running it now. A sequence chains each
 * member's end to the next one's start; a parallel group counts its members' ends down to zero.
 * New duremes are recorded in the census through weak pointers, so being counted does not keep
 * them alive.
 */
#include "game/world/dureme.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace game {

DuremePtr census_add(DuremeCensus& c, DuremePtr d) {
  if (c.duremes.size() >= c.prune_at) {
    std::erase_if(c.duremes, [](const std::weak_ptr<Dureme>& w) { return w.expired(); });
    // Pruning waits until the list has outgrown twice the survivors, which keeps its cost small
    // per addition: 300 survivors set the next limit to 1624.
    c.prune_at = 2 * c.duremes.size() + 1024;
  }
  if (c.clock_ms) d->built_ms = *c.clock_ms;
  c.duremes.push_back(d);
  return d;
}

DuremePtr make_dureme_x(DuremeCensus& c) {
  return census_add(c, std::make_shared<Dureme>());
}

void wipe(DuremeCensus& c) {
  // Taking the hooks out first: destroying them may free other duremes of the census.
  std::vector<DuremePtr> live;
  for (auto& w : c.duremes)
    if (auto d = w.lock()) live.push_back(std::move(d));
  c.duremes.clear();
  // live holds a strong pointer to each dureme until the loop is over, so none disappears while
  // another's hooks are being destroyed.
  for (auto& d : live) {
    auto start_hooks = std::move(d->on_start_hook);
    auto end_hooks = std::move(d->on_end_hook);
    auto data = std::move(d->user_data);
    d->on_start_hook.clear();
    d->on_end_hook.clear();
    d->user_data.clear();
  }
}

std::size_t live_dureme_count(DuremeCensus& c) {
  std::size_t n = 0;
  for (auto& w : c.duremes) n += w.expired() ? 0 : 1;
  return n;
}

std::size_t never_started_dureme_count(DuremeCensus& c, double older_than_ms) {
  // Without a clock, now and an unstamped built_ms are both 0.0, so such a dureme counts only when
  // older_than_ms is 0 or less.
  const double now = c.clock_ms ? *c.clock_ms : 0.0;
  std::size_t n = 0;
  for (auto& w : c.duremes)
    if (const DuremePtr d = w.lock(); d && !d->started && now - d->built_ms >= older_than_ms) ++n;
  return n;
}

void call_dureme_hook(const DuremeHook& h) {
  if (const auto* d = std::get_if<DuremePtr>(&h))
    start_x(*d);
  else
    std::get<Procedure>(h)();
}

namespace {

void run_hooks(std::vector<DuremeHook>& hooks) {
  // Hooks attached while these run go straight to work (the flag is already set), so the list
  // cannot grow underneath; it is taken out so that a hook may drop the last other reference.
  std::vector<DuremeHook> run = std::move(hooks);
  hooks.clear();
  for (const DuremeHook& h : run) call_dureme_hook(h);
}

bool null_hook(const DuremeHook& h) {
  if (const auto* d = std::get_if<DuremePtr>(&h)) return !*d;
  return !std::get<Procedure>(h);
}

std::vector<DuremePtr> without_nulls(std::vector<DuremePtr> members) {
  std::erase_if(members, [](const DuremePtr& d) { return !d; });
  return members;
}

std::vector<DuremePtr> without_repeats(std::vector<DuremePtr> members) {
  std::vector<DuremePtr> out;
  out.reserve(members.size());
  // Most compositions have a handful of members: a scan of those kept beats a hash set.
  constexpr std::size_t scan_limit = 32;
  if (members.size() <= scan_limit) {
    for (auto& d : members) {
      const bool repeated =
          std::any_of(out.begin(), out.end(), [&](const DuremePtr& kept) { return kept == d; });
      if (!repeated) out.push_back(std::move(d));
    }
    return out;
  }
  // The set only tells whether a member was seen; the order of first occurrences comes from out.
  std::unordered_set<Dureme*> seen;
  for (auto& d : members)
    if (seen.insert(d.get()).second) out.push_back(std::move(d));
  return out;
}

}  // namespace

void start_x(const DuremePtr& d) {
  if (d->started) return;
  DuremePtr keep = d;  // a hook may drop the caller's reference
  // Set before the hooks run, so a hook that starts this dureme again returns at once instead of
  // recursing.
  keep->started = true;
  run_hooks(keep->on_start_hook);
  keep->started = true;
}

void end_x(const DuremePtr& d) {
  DuremePtr keep = d;
  // Starting comes before the ended test because a start hook may itself end the dureme, as in
  // trivial_dureme; the test then keeps the end from being handled twice.
  if (!keep->started) start_x(keep);
  if (keep->ended) return;
  keep->ended = true;
  run_hooks(keep->on_end_hook);
  keep->ended = true;
}

void on_start(const DuremePtr& d, DuremeHook h) {
  if (null_hook(h))
    throw std::invalid_argument("on-start! requires hookes as either procedures or duremes.");
  if (!d->started)
    d->on_start_hook.push_back(std::move(h));
  else
    call_dureme_hook(h);
}

void on_end(const DuremePtr& d, DuremeHook h) {
  if (null_hook(h))
    throw std::invalid_argument("on-end! requires hookes as either procedures or duremes.");
  if (!d->ended)
    d->on_end_hook.push_back(std::move(h));
  else
    call_dureme_hook(h);
}

DuremePtr trivial_dureme(DuremeCensus& c) {
  DuremePtr d = make_dureme_x(c);
  // The hook is stored inside d, so a strong pointer here would make d keep itself alive.
  std::weak_ptr<Dureme> self = d;
  on_start(d, [self] {
    if (auto s = self.lock()) end_x(s);
  });
  return d;
}

DuremePtr unsafe_sequentially(DuremeCensus& c, std::vector<DuremePtr> members) {
  members = without_nulls(std::move(members));
  if (members.empty()) return trivial_dureme(c);
  if (members.size() == 1) return members.front();
  DuremePtr r = make_dureme_x(c);
  on_start(r, members.front());
  // For a, b, c: r starts a, the end of a starts b, the end of b starts c, and the end of c ends
  // r. A member that has already ended starts its successor during this call.
  for (std::size_t i = 0; i + 1 < members.size(); ++i) on_end(members[i], members[i + 1]);
  on_end(members.back(), [r] { end_x(r); });
  return r;
}

DuremePtr sequentially(DuremeCensus& c, std::vector<DuremePtr> members) {
  // Repeats matter: with a, b, a the end of a would both start b and end the composition while b
  // was still running.
  return unsafe_sequentially(c, without_repeats(without_nulls(std::move(members))));
}

DuremePtr unsafe_in_parallel(DuremeCensus& c, std::vector<DuremePtr> members) {
  members = without_nulls(std::move(members));
  if (members.empty()) return trivial_dureme(c);
  if (members.size() == 1) return members.front();
  DuremePtr r = make_dureme_x(c);
  // Shared, because each member's end hook holds its own copy of the lambda yet must lower the
  // same count: three members take it 3, 2, 1, 0, and the last one ends r.
  auto left = std::make_shared<std::size_t>(members.size());
  on_start(r, [members] {
    for (const auto& m : members) start_x(m);
  });
  for (const auto& m : members)
    on_end(m, [r, left] {
      if (*left > 0) --*left;
      if (*left == 0) end_x(r);
    });
  return r;
}

DuremePtr in_parallel(DuremeCensus& c, std::vector<DuremePtr> members) {
  return unsafe_in_parallel(c, without_repeats(without_nulls(std::move(members))));
}

DuremePtr duremeify(DuremeCensus& c, std::function<DuremePtr()> f) {
  DuremePtr r = make_dureme_x(c);
  std::weak_ptr<Dureme> self = r;
  on_start(r, [self, f = std::move(f)] {
    // f runs at the start, not when the wrapper is built. The hook on its result then holds s
    // strongly, which keeps the wrapper alive until that result ends.
    DuremePtr result = f();
    auto s = self.lock();
    if (!s) return;
    if (result)
      on_end(result, [s] { end_x(s); });
    else
      end_x(s);
  });
  return r;
}

}  // namespace game
