#pragma once
// Splash texts: announcements that slide in one at a time, with their spoken recording.
#include <string>

#include "assets/assets.h"
#include "core/color.h"

namespace game {

struct Game;

void splash_now(Game& g, const std::string& text, core::PackedColor colour = core::White,
                const assets::FontTable& font = assets::ascii_16_fnt);
void update_splash(Game& g);
// Drops every queued line (the end of a game).
void reset_splash_queue(Game& g);

}  // namespace game
