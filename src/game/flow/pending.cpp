// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/flow/input.h"
#include "game/flow/chords.h"
#include "game/flow/turn.h"
#include "game/flow/end_game.h"

namespace game {
void queue_input_event(Game& g, int t, int x, int y) {}
void process_input_buffer(Game& g) {}
void reset_input_buffer(Game& g) { throw_pending("reset_input_buffer"); }
void stop_buffering_input(Game& g) { throw_pending("stop_buffering_input"); }
void handle_touch(Game& g, int t, int x, int y) { throw_pending("handle_touch"); }
void handle_key(Game& g, int t, int k) { throw_pending("handle_key"); }
bool button_down_p(int t) { throw_pending("button_down_p"); }
bool button_up_p(int t) { throw_pending("button_up_p"); }
std::optional<Direction> key_to_direction(int k) { throw_pending("key_to_direction"); }
double arc_spanned(const Pos& a, const Pos& b) { throw_pending("arc_spanned"); }
ChordResult handle_current_chord(Game& g) { throw_pending("handle_current_chord"); }
ChordResult handle_current_chord_gameplay(Game& g) { throw_pending("handle_current_chord_gameplay"); }
ChordResult handle_current_chord_lore_reading(Game& g) { throw_pending("handle_current_chord_lore_reading"); }
ChordResult handle_current_chord_kill_screen(Game& g) { throw_pending("handle_current_chord_kill_screen"); }
void handle_input(Game& g, int t, int x, int y) { throw_pending("handle_input"); }
void end_game(Game& g, const DuremePtr& last_turn) { throw_pending("end_game"); }
void init_kill_screen(Game& g) { throw_pending("init_kill_screen"); }
void end_kill_screen(Game& g) { throw_pending("end_kill_screen"); }
void splash_exception(Game& g, const std::exception& e) { throw_pending("splash_exception"); }
void splash_controls(Game& g) { throw_pending("splash_controls"); }
double help_wait(int n) { throw_pending("help_wait"); }
}  // namespace game
