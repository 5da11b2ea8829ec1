#pragma once
// The flow's part of a game's state: the input queue and the switches around it, and the table
// of the other areas' procedures that the flow calls.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "game/flow/services.h"
#include "game/world/dureme.h"
#include "game/world/store.h"

namespace game {

struct InputEvent {
  int t = 0, x = 0, y = 0;
};

// The score of a game that ended, as its kill screen shows it.
struct FinalScore {
  std::int64_t last = 0;  // the turns of this game
  std::int64_t best = 0;  // the best of every game that ended, this one included
  // The change that stores both in the settings store: made, waiting for the store's lock, or
  // failed for good (none asked when nothing was to be stored).
  StoreChange stored;
  bool lost() const { return stored.failed(); }
};

// At most this many events wait in the input queue; a further one is dropped.
inline constexpr std::size_t input_buffer_limit = 2;

struct FlowState {
  std::deque<InputEvent> input_buffer;  // oldest first
  bool accepting_input = true;          // events are queued only while true
  bool buffering_input = false;         // a turn's animation runs: the frame takes no event out
  std::optional<std::array<int, 2>> button_down;  // where the last press was
  bool first_load = true;
  // The running turn's animation (or the last turn's, when the player died in it) and what must
  // happen should it be dropped before it ends (a member whose carrier was deleted mid-way):
  // nothing could end it any more, and input would stay blocked for good.
  std::weak_ptr<Dureme> awaited;
  Procedure on_awaited_lost;
  // Kept at the death, shown by the kill screen that follows (until it ends); whether the kill
  // screen says that it could not be stored.
  std::optional<FinalScore> final_score;
  bool score_lost_shown = false;
  FlowServices services = real_flow_services();
};

}  // namespace game
