#pragma once
// Input: presses, releases and key presses are queued (two at most) while the game accepts
// input; the frame takes out one per frame, none while a turn's animation runs, and turns it
// into a chord symbol: a key through the key table, a press and release into a swipe or a tap.
// Main thread only (the event procedure and the frame both run inside event deliveries).
#include <optional>

#include "game/world/geometry.h"

namespace game {

struct Game;

// The largest arc_spanned value at which a drag still counts as a swipe along an axis (a true
// angle of about 21.09 degrees to it).
inline constexpr double swipe_looseness = 0.5234678759044338;
// A drag shorter than this (application units) is a tap.
inline constexpr double min_swipe_length = 15.0;
// The swipe axes, y counted upward; tried in this order.
inline constexpr Pos swipe_up{0.0, 1.0};
inline constexpr Pos swipe_down{0.0, -1.0};
inline constexpr Pos swipe_right{1.0, 0.0};
inline constexpr Pos swipe_left{-1.0, 0.0};

// The event procedure's queueing step (the GUI toolkit has seen the event first).  A failure
// here is written to the log and the event dropped; it never reaches the host.
void queue_input_event(Game& g, int t, int x, int y);
// Called first in every frame: hands at most one waiting event to the turn driver.  A turn
// whose animation was dropped before it ended is finished here (input freed, or the game
// ended when the player died in it).
void process_input_buffer(Game& g);
void reset_input_buffer(Game& g);
void stop_buffering_input(Game& g);
// A press stores its point; a release is a swipe or a tap measured from the last press (a
// release with no press ever stored is ignored).
void handle_touch(Game& g, int t, int x, int y);
// Extends the chord through the key table; keys without an entry change nothing.
void handle_key(Game& g, int t, int k);
bool button_down_p(int t);
bool button_up_p(int t);
std::optional<Direction> key_to_direction(int k);
// For non-zero a and b: arccos(1 - d^2) with d the distance of their unit vectors, which is
// arccos(2 cos(angle) - 1); pi when the angle is beyond 90 degrees.
double arc_spanned(const Pos& a, const Pos& b);

}  // namespace game
