/*
 * Turns raw input events into chord symbols or button presses. An event enters through
 * queue_input_event and waits in g.flow.input_buffer until process_input_buffer hands the oldest
 * one to handle_input, which comes back here to handle_touch or handle_key. Two flags guard the
 * two ends of the queue: accepting_input decides whether an event gets in, buffering_input whether
 * one gets out, so input made during an animation can still wait its turn.
 */
#include "game/flow/input.h"

#include <array>
#include <cmath>
#include <exception>
#include <numbers>

#include "core/events.h"
#include "game/flow/turn.h"
#include "game/game.h"
#include "game/world/store.h"

namespace game {

namespace {

// The keys other than the arrows and the space bar, and the symbol each adds to the chord.
struct KeyEntry {
  int key;
  ChordSymbol symbol;
};
// handle_key scans this table to its end without stopping, so if a key were listed twice the later
// row would win.
constexpr KeyEntry key_table[] = {
    {core::EVENT_KEYESCAPE, ChordSymbol::cancel},
    {'+', ChordSymbol::cue_plus},
    {'-', ChordSymbol::cue_minus},
    {'0', ChordSymbol::cue_0},
    {'1', ChordSymbol::cue_skull},
    {'2', ChordSymbol::cue_dust},
    {'3', ChordSymbol::cue_chip},
    {'4', ChordSymbol::cue_entrails},
    {'5', ChordSymbol::cue_cloudy_eye},
    {'6', ChordSymbol::cue_6},
    {'7', ChordSymbol::cue_7},
    {'8', ChordSymbol::cue_8},
    {'9', ChordSymbol::cue_9},
    {'?', ChordSymbol::help},
    {'b', ChordSymbol::cue_b},
    {'c', ChordSymbol::cue_column},
    {'d', ChordSymbol::cue_d},
    {'i', ChordSymbol::cue_i},
    {'l', ChordSymbol::cue_l},
    {'p', ChordSymbol::print_profile},
    {'t', ChordSymbol::cue_spawn},  // the debug commands' prefix
    {'z', ChordSymbol::cue_bolt},
};

}  // namespace

void queue_input_event(Game& g, int t, int x, int y) {
  try {
    if (!(button_down_p(t) || button_up_p(t) || t == core::EVENT_KEYPRESS)) return;
    if (!g.flow.accepting_input) return;
    // A full queue refuses the newcomer and keeps what it has: with a press and its release
    // waiting, the next press is lost, not the older pair.
    if (g.flow.input_buffer.size() < input_buffer_limit) g.flow.input_buffer.push_back({t, x, y});
  } catch (const std::exception& e) {
    display_x("Caught exception in event handling", e.what());
  } catch (...) {
    display_x("Caught exception in event handling", "unknown failure");
  }
}

void process_input_buffer(Game& g) {
  // A normal end clears on_awaited_lost, so a handler still set beside an expired pointer means
  // the animation went away without ending. Before the first turn the pointer is expired too, but
  // no handler is set.
  if (g.flow.on_awaited_lost && g.flow.awaited.expired()) {
    // The slot is emptied before the call, so the handler runs once and anything stored there
    // meanwhile is kept.
    const Procedure lost = std::move(g.flow.on_awaited_lost);
    g.flow.on_awaited_lost = nullptr;
    display_x("A turn's animation was dropped before it ended");
    lost();
  }
  // Tested after the lost-animation step, which may just have freed the input; a waiting event can
  // then go out in the same frame.
  if (g.flow.buffering_input || g.flow.input_buffer.empty()) return;
  // Copied and popped before handling, so the handler may clear the queue and an event that throws
  // is not handled again.
  const InputEvent e = g.flow.input_buffer.front();
  g.flow.input_buffer.pop_front();
  handle_input(g, e.t, e.x, e.y);
}

void reset_input_buffer(Game& g) {
  g.flow.input_buffer.clear();
}

void stop_buffering_input(Game& g) {
  g.flow.buffering_input = false;
}

bool button_down_p(int t) {
  return t == core::EVENT_BUTTON1DOWN || t == core::EVENT_BUTTON2DOWN ||
         t == core::EVENT_BUTTON3DOWN;
}

bool button_up_p(int t) {
  return t == core::EVENT_BUTTON1UP || t == core::EVENT_BUTTON2UP || t == core::EVENT_BUTTON3UP;
}

std::optional<Direction> key_to_direction(int k) {
  switch (k) {
    case core::EVENT_KEYRIGHT:
      return Direction::right;
    case core::EVENT_KEYLEFT:
      return Direction::left;
    case core::EVENT_KEYUP:
      return Direction::up;
    case core::EVENT_KEYDOWN:
      return Direction::down;
    default:
      return std::nullopt;
  }
}

double arc_spanned(const Pos& a, const Pos& b) {
  const Pos ua = norm(a), ub = norm(b);
  const double dx = ua.x - ub.x, dy = ua.y - ub.y;
  // For unit vectors the squared distance is 2 - 2 cos(angle). At 20 degrees c is about 0.879 and
  // the result 0.496, a swipe; at 45 degrees c is about 0.414 and the result 1.144, too wide.
  const double c = 1.0 - (dx * dx + dy * dy);
  // Opposite vectors give c = -3, and acos of anything below -1 is NaN.
  if (c < -1.0) return std::numbers::pi;
  return std::acos(c);  // c <= 1 always
}

void handle_touch(Game& g, int t, int x, int y) {
  if (button_down_p(t)) {
    g.flow.button_down = std::array<int, 2>{x, y};
    return;
  }
  if (!button_up_p(t)) return;
  // A release whose press was never seen (dropped by a full queue, or refused before the
  // kill screen took input) has nothing to measure from.
  if (!g.flow.button_down) return;
  // The vector runs from press to release: 100,100 to 104,140 gives (4, 40), which lies about 0.14
  // from swipe_up and so extends the chord with up.
  const Pos v{static_cast<double>(x - (*g.flow.button_down)[0]),
              static_cast<double>(y - (*g.flow.button_down)[1])};
  // The length test also keeps a zero vector, a release right on the press point, away from norm
  // in arc_spanned.
  if (pos_length(v) >= min_swipe_length) {
    static constexpr std::array<std::pair<Pos, Direction>, 4> axes{
        {{swipe_up, Direction::up},
         {swipe_down, Direction::down},
         {swipe_left, Direction::left},
         {swipe_right, Direction::right}}};
    // The accepted sectors reach about 21 degrees to each side of an axis and do not overlap, so
    // at most one axis matches. A long diagonal drag matches none and goes on as a tap.
    for (const auto& [axis, d] : axes)
      if (arc_spanned(v, axis) < swipe_looseness) {
        extend_chord(g, direction_symbol(d));
        return;
      }
  }
  // A tap is reported at the point of release, not at that of the press.
  g.flow.services.buttons_handle_press(g, t, x, y);
}

void handle_key(Game& g, int /*t*/, int k) {
  std::optional<ChordSymbol> s;
  if (const auto d = key_to_direction(k))
    s = direction_symbol(*d);
  else if (k == ' ')
    s = g.screens.waiting_cancel ? ChordSymbol::cancel : ChordSymbol::pass;
  else
    for (const KeyEntry& e : key_table)
      if (e.key == k) s = e.symbol;
  if (!s) return;
  extend_chord(g, *s);
  if (*s == ChordSymbol::cue_spawn)
    g.flow.services.splash_now(g, "Spawn/Toggle what?", core::White, assets::ascii_16_fnt);
}

}  // namespace game
