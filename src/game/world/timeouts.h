#pragma once
// The game clock and the timeouts that run on it, and the predicate builders of the spawn
// schedule.  The clock counts milliseconds of game time: it advances once per frame by the
// frame's wall-clock length, at most 180 ms, and starts again from 0.0 at each kill screen.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ecs/heap.h"
#include "game/seams.h"
#include "game/world/dureme.h"

namespace game {

inline constexpr double max_frame_ms = 180.0;

struct TimeState {
  std::optional<double> last_tick;  // wall-clock ms of the last clock update
  double dt = 0.0;                  // the clamped length of the last frame
  double now_ms = 0.0;              // the game clock
  ecs::Heap<double, std::function<bool(const double&, const double&)>> timeout_heap =
      ecs::make_heap<double>([](const double& a, const double& b) { return a < b; });
  std::map<double, std::vector<Procedure>> callback_table;  // newest first per due time
  // While update_timeouts runs, new timeouts wait here, in the order they were armed, and join
  // the pending ones when the pass ends: whatever its delay, a timeout armed by a callback
  // belongs to a later pass, so that a pass always ends.
  bool running_timeouts = false;
  std::vector<std::pair<double, Procedure>> armed_during_pass;
  // Raised whenever the pending timeouts are dropped or the clock is reset; a pass of
  // update_timeouts stops as soon as it sees it change.
  std::uint64_t timeout_generation = 0;
};

// Advances the clock by the wall time since the last update, never negative, at most 180 ms.
void update_time_info(TimeState& t, Clock& clock);
// last-tick := now, now-ms := 0.0 (the first game and every kill screen).
void init_time_info(TimeState& t, Clock& clock);

// Runs f once the game clock has passed now-ms + delay (strictly), and never in the pass of
// update_timeouts that is running when it is armed.
void timeout_x(TimeState& t, double delay, Procedure f);
// Runs every callback that was pending when it began and is due strictly before now-ms, earliest
// due time first, newest first within a due time.  Returns true.
bool update_timeouts(TimeState& t);
std::optional<double> need_to_run_timeouts_p(const TimeState& t, double now);
// Drops every pending timeout.
void reset_simple_timeouts(TimeState& t);

// Predicates of a turn number.
using TurnPredicate = std::function<bool(std::int64_t)>;
using Probability = std::function<double(std::int64_t)>;
bool always_true();
TurnPredicate w_prob(double p, Rng& rng);
TurnPredicate w_prob(Probability p, Rng& rng);
TurnPredicate on_exactly(std::int64_t n);
TurnPredicate on_exactly_mod(std::int64_t n, std::int64_t m);
TurnPredicate between_inclusive(std::int64_t a, std::int64_t b);
TurnPredicate between_inclusive_mod(std::int64_t a, std::int64_t b, std::int64_t m);
TurnPredicate andf(std::vector<TurnPredicate> ps);
TurnPredicate orf(std::vector<TurnPredicate> ps);

}  // namespace game
