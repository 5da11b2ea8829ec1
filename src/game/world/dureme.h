#pragma once
// Duremes: events that last.  A dureme is started once and ended once; code that cares attaches
// hooks (procedures, or other duremes that are then started) to its start or its end, and
// bigger events are composed sequentially or in parallel.  Nothing here knows about time: some
// other code (a tween, a timeout, another dureme's hook) ends a dureme.  Main thread only.
//
// Composition makes hooks that point both ways (a member's end hook holds its composition, the
// composition's start hook holds its members), so an abandoned composition is a reference
// cycle.  Every dureme is therefore counted in its game's census, and `wipe` empties the hooks
// of all live ones when a game is thrown away.
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "ecs/registry.h"

namespace game {

struct Dureme;
using DuremePtr = std::shared_ptr<Dureme>;
using Procedure = std::function<void()>;
// A hook: a procedure called with no arguments, or a dureme that is started.
using DuremeHook = std::variant<Procedure, DuremePtr>;

struct Dureme {
  std::vector<DuremeHook> on_start_hook;  // still to run, oldest first
  std::vector<DuremeHook> on_end_hook;    // still to run, oldest first
  bool started = false;
  bool ended = false;
  // The entities whose action this one must follow (the monsters' turn reads it).
  std::vector<ecs::Entity> user_data;
  double built_ms = 0.0;  // the census's clock when it was made
  virtual ~Dureme() = default;
};

struct DuremeCensus {
  std::vector<std::weak_ptr<Dureme>> duremes;
  std::size_t prune_at = 1024;
  const double* clock_ms = nullptr;  // the game clock that stamps built_ms, when there is one
};

// Records d in the census and returns it.
DuremePtr census_add(DuremeCensus& c, DuremePtr d);
template <class T, class... A>
std::shared_ptr<T> make_dureme_of(DuremeCensus& c, A&&... args) {
  auto d = std::make_shared<T>(std::forward<A>(args)...);
  census_add(c, d);
  return d;
}
// A fresh dureme: no hooks, not started, not ended, no user data.
DuremePtr make_dureme_x(DuremeCensus& c);
// Empties the hooks and user data of every dureme still alive, breaking every cycle.
void wipe(DuremeCensus& c);
std::size_t live_dureme_count(DuremeCensus& c);
// The live duremes never started though built at least older_than_ms ago (census clock).  A
// member of a sequence waits only for the members before it; one still waiting seconds later
// was built and then neither started nor handed on, or belongs to a composition that was.
std::size_t never_started_dureme_count(DuremeCensus& c, double older_than_ms = 0.0);

void call_dureme_hook(const DuremeHook& h);
// Starting twice does nothing; ending a dureme that never started starts it first.
void start_x(const DuremePtr& d);
void end_x(const DuremePtr& d);
// Before the start (end) the hook is queued; afterwards it runs at once.  A null procedure or
// dureme raises std::invalid_argument with the fixed text.
void on_start(const DuremePtr& d, DuremeHook h);
void on_end(const DuremePtr& d, DuremeHook h);

// A dureme that ends as soon as it starts.
DuremePtr trivial_dureme(DuremeCensus& c);
// No member: a trivial dureme; one member: that member; otherwise a new dureme.  The safe
// forms drop repeated members first (first occurrence kept).  Null members are left out.
DuremePtr sequentially(DuremeCensus& c, std::vector<DuremePtr> members);
DuremePtr unsafe_sequentially(DuremeCensus& c, std::vector<DuremePtr> members);
DuremePtr in_parallel(DuremeCensus& c, std::vector<DuremePtr> members);
DuremePtr unsafe_in_parallel(DuremeCensus& c, std::vector<DuremePtr> members);
// Calls f when started; ends when f's dureme ends, or at once when f gives none.
DuremePtr duremeify(DuremeCensus& c, std::function<DuremePtr()> f);

}  // namespace game
