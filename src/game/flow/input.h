#pragma once
// Input: presses, releases and key presses are queued (two at most) while the game accepts
// input; the frame takes out one per frame, none while a turn's animation runs, and turns it
// into a chord symbol: a key through the key table, a press and release into a swipe or a tap.
#include <optional>

#include "game/world/geometry.h"

namespace game {

struct Game;

// The event procedure's queueing step (the GUI toolkit has seen the event first).
void queue_input_event(Game& g, int t, int x, int y);
void process_input_buffer(Game& g);
void reset_input_buffer(Game& g);
void stop_buffering_input(Game& g);
void handle_touch(Game& g, int t, int x, int y);
void handle_key(Game& g, int t, int k);
bool button_down_p(int t);
bool button_up_p(int t);
std::optional<Direction> key_to_direction(int k);
double arc_spanned(const Pos& a, const Pos& b);

}  // namespace game
