/*
 * Advances a game clock by bounded steps, runs callbacks once their due time has passed on that
 * clock, and builds predicates over turn numbers. A heap orders the distinct due times while a
 * table maps each one to its callbacks, so both must change together. A frame calls
 * update_time_info before update_timeouts, because due times are measured against now_ms and not
 * the real clock.
 */
#include "game/world/timeouts.h"

#include "game/world/geometry.h"

namespace game {

void update_time_info(TimeState& t, Clock& clock) {
  const double now = clock.current_time_ms();
  const double elapsed = t.last_tick ? now - *t.last_tick : 0.0;
  t.last_tick = now;
  // A clock that steps back gives 0 and a long stall gives max_frame_ms, so now_ms never runs
  // backwards or leaps.
  t.dt = elapsed < 0.0 ? 0.0 : (elapsed <= max_frame_ms ? elapsed : max_frame_ms);
  t.now_ms += t.dt;
}

void init_time_info(TimeState& t, Clock& clock) {
  t.last_tick = clock.current_time_ms();
  t.now_ms = 0.0;
  ++t.timeout_generation;
}

namespace {

// The heap gets a due time only when the table lacks it; a later callback for the same time goes
// in front, so the newest runs first.
void arm(TimeState& t, double due, Procedure f) {
  auto it = t.callback_table.find(due);
  if (it == t.callback_table.end()) {
    t.callback_table.emplace(due, std::vector<Procedure>{std::move(f)});
    ecs::heap_add(t.timeout_heap, due);
  } else {
    it->second.insert(it->second.begin(), std::move(f));
  }
}

// Marks a pass of update_timeouts; when the pass ends, however it ends, the timeouts armed
// during it join the pending ones in the order they were armed.
class Pass {
 public:
  explicit Pass(TimeState& t) : t_(t) { t_.running_timeouts = true; }
  ~Pass() {
    // Cleared before arming, so the timeouts set aside go to the table and heap.
    t_.running_timeouts = false;
    std::vector<std::pair<double, Procedure>> armed = std::move(t_.armed_during_pass);
    t_.armed_during_pass.clear();
    for (auto& [due, f] : armed) arm(t_, due, std::move(f));
  }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

 private:
  TimeState& t_;
};

}  // namespace

void timeout_x(TimeState& t, double delay, Procedure f) {
  const double due = t.now_ms + delay;
  if (t.running_timeouts)
    t.armed_during_pass.emplace_back(due, std::move(f));
  else
    arm(t, due, std::move(f));
}

std::optional<double> need_to_run_timeouts_p(const TimeState& t, double now) {
  if (t.timeout_heap.size == 0) return std::nullopt;
  const double top = *t.timeout_heap.data[0];
  // Strictly earlier: a timeout due at 100 still waits when now is 100.
  if (top < now) return top;
  return std::nullopt;
}

bool update_timeouts(TimeState& t) {
  if (t.running_timeouts) return true;  // a callback cannot start a pass of its own
  const Pass pass(t);
  const double now = t.now_ms;
  const std::uint64_t generation = t.timeout_generation;
  while (auto due = need_to_run_timeouts_p(t, now)) {
    ecs::heap_pop(t.timeout_heap);
    // Taking the node out keeps the running callbacks alive even if one of them calls
    // reset_simple_timeouts, which clears the table.
    auto node = t.callback_table.extract(*due);
    if (node.empty()) continue;
    for (Procedure& f : node.mapped()) {
      f();
      if (t.timeout_generation != generation) return true;  // the pending set was dropped
    }
  }
  return true;
}

void reset_simple_timeouts(TimeState& t) {
  ecs::heap_empty_fast(t.timeout_heap);
  t.callback_table.clear();
  t.armed_during_pass.clear();
  ++t.timeout_generation;
}

bool always_true() {
  return true;
}

// Each call draws from rng, which is held by reference and must outlive the predicate.
TurnPredicate w_prob(double p, Rng& rng) {
  return [p, &rng](std::int64_t) { return rng.random_real() < p; };
}
TurnPredicate w_prob(Probability p, Rng& rng) {
  return [p = std::move(p), &rng](std::int64_t turn) { return rng.random_real() < p(turn); };
}
TurnPredicate on_exactly(std::int64_t n) {
  return [n](std::int64_t turn) { return turn == n; };
}
TurnPredicate on_exactly_mod(std::int64_t n, std::int64_t m) {
  // Both sides are reduced: n = 7, m = 5 matches turns 2, 7 and 12.
  return [n, m](std::int64_t turn) { return floor_mod(turn, m) == floor_mod(n, m); };
}
TurnPredicate between_inclusive(std::int64_t a, std::int64_t b) {
  return [a, b](std::int64_t turn) { return a <= turn && turn <= b; };
}
TurnPredicate between_inclusive_mod(std::int64_t a, std::int64_t b, std::int64_t m) {
  return [a, b, m](std::int64_t turn) {
    const std::int64_t x = floor_mod(turn, m);
    // The bounds are not reduced, so a > b matches no turn.
    return a <= x && x <= b;
  };
}
// Stops at the first false, so later predicates draw no random number; an empty list holds on
// every turn.
TurnPredicate andf(std::vector<TurnPredicate> ps) {
  return [ps = std::move(ps)](std::int64_t turn) {
    for (const auto& p : ps)
      if (!p(turn)) return false;
    return true;
  };
}
// Stops at the first true; an empty list never holds.
TurnPredicate orf(std::vector<TurnPredicate> ps) {
  return [ps = std::move(ps)](std::int64_t turn) {
    for (const auto& p : ps)
      if (p(turn)) return true;
    return false;
  };
}

}  // namespace game
