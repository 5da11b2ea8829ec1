#pragma once
// Splash texts: lines that slide in below the board one at a time, in the order asked for,
// each with its spoken recording when the exact text has one and sound is on.  A line takes
// 2,300 ms on the game clock (300 in, 1,000 at rest, 1,000 out); the frame starts the next one
// once the previous has gone.  Main thread only.
#include <string>

#include "assets/assets.h"
#include "core/color.h"
#include "game/world/dureme.h"

namespace game {

struct Game;

// Queues a line (and records it in the game's shown texts).  This is what every area calls.
void splash_now(Game& g, const std::string& text, core::PackedColor colour = core::White,
                const assets::FontTable& font = assets::ascii_16_fnt);
// The same request made when the returned dureme starts; the dureme ends once that line has
// slid out (a line dropped from the queue at the end of a game never shows nor ends).
DuremePtr splash(Game& g, const std::string& text, core::PackedColor colour = core::White,
                 const assets::FontTable& font = assets::ascii_16_fnt);
// Once per frame: starts the oldest queued line when none is showing.
void update_splash(Game& g);
// The line itself, not started: its entity is made at once (left of the screen); when started
// it slides in, rests and slides out, then ends, goes, and runs and_then (started when a
// dureme, called when a procedure).
DuremePtr splash_raw(Game& g, const std::string& text,
                     const assets::FontTable& font = assets::ascii_16_fnt,
                     core::PackedColor colour = core::White, DuremeHook and_then = {});
// Drops every queued line (the end of a game); a line still on screen no longer holds back
// the queue.
void reset_splash_queue(Game& g);

}  // namespace game
