#pragma once
// Visual effects: pop-up texts, deaths, the bolt's lightning, health particles, explosions,
// arrows and thrown things.  Each returns a dureme the caller combines and starts; each entry
// says whether its entities are made at once or when it starts.  An effect whose entity is
// deleted before or while it plays still ends on the game clock when it would have; pooled
// entities go back to their pool only when their animation is over.  Random choices (angles,
// drift, scatter) come from the cosmetic stream.  Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct Game;

// Numbers as the player reads them: a whole number without a decimal point ("2", "-2"), any
// other real in its shortest decimal form with a leading zero ("0.25", "-1.5").
std::string number_text(double x);
// The same with a "+" in front of a positive number ("+1", "+0.25", "-2", "0").
std::string signed_number_text(double x);

// The sprites the effects throw and show.
Sprite puff_sprite();
Sprite cloudy_eye_sprite();
Sprite bone_chip_sprite();
Frames absorb_effect_sprites();

// True while an effect that plays on its own is on the screen: a pop-up text (until it goes,
// 1.6 s after it pops up), a health particle, the bolt's lightning, an arrow lying where it
// landed.  No turn waits for them, so what a turn shows may still be showing after it ended.
bool effects_on_their_own_p(Game& g);

// Made at start: the text, then a glide and a hop of a pooled text entity; the dureme ends as
// soon as that is launched and never delays what follows.  Nothing shows when e has lost its
// position by then.  The text is recorded in the game's shown texts when asked for.
DuremePtr pop_text(Game& g, const Entity& e, const std::string& text,
                   core::PackedColor colour = core::White,
                   const assets::FontTable& font = assets::ascii_18_fnt);
// At once: e stops being alive (its health goes) and its body is sent flying off the board.
// xfd: the sideways drift (random in (-2, 2] when not given).
DuremePtr die_effect_x(Game& g, const Entity& e, std::optional<double> xfd = std::nullopt,
                       double yf = 35.0, double duration = 200.0);
// A hop and a shake of each entity (each once, however often listed), all at once.
DuremePtr hop_and_shake_x(Game& g, const std::vector<Entity>& entities, double hop_duration = 150.0,
                          double shake_duration = 150.0);
// Where e is drawn now (its c-position), also left in the board's shared buffer.  The copy
// flag is kept for the callers' sake: the value returned is always the caller's own.
Pos get_apparent_position(Game& g, const Entity& e, bool copy = false);
// One piece of the bolt's lightning on a cell, animated, facing d; not on the board.
Entity spawn_lightning_x(Game& g, double x, double y, Direction d);
// When started: lightning on every cell from e's board cell on, up to range cells (9 on the
// dust mark, else 6), stopping before a cell the bolt cannot enter; duration ms later the
// pieces go and the dureme ends.
DuremePtr bolt(Game& g, const Entity& e, Direction d, double duration = 150.0,
               std::optional<int> range = std::nullopt);
// count health particles from `from` to `to` at speed cells per ms; the dureme ends as soon
// as it starts (the particles fly on their own).
DuremePtr absorb_effect(Game& g, const TweenEnd& from, const TweenEnd& to, double speed,
                        int count = 5);
// One particle, made at once from the pools, gliding when started; it follows `to` while that
// entity has a position.  The pooled entities go back when the glide ends.
DuremePtr absorb_effect_one(Game& g, const TweenEnd& from, const TweenEnd& to, double speed);
// A dureme that ends at once when started, launching an absorb_effect_one then.
DuremePtr absorb_effect_one_no_delay(Game& g, const TweenEnd& from, const TweenEnd& to,
                                     double speed);
// Eight puffs, made at once (invisible until started), flying from the cell to its neighbours
// in 250 ms.
DuremePtr explode_effect(Game& g, double x, double y);
// When started: one puff hops and shakes on the cell; the dureme ends when it is done.
DuremePtr tiny_explode_effect(Game& g, double x, double y);
// The sprite rotation (degrees, in (-180, 180]) of the direction from the first point to the
// second in board coordinates: right 0, up 90, down -90, left 180.
double arrow_angle(double x1, double y1, double x2, double y2);
// At once: an arrow (the picture turned toward the target) at (x1, y1); it flies to (x2, y2)
// in 200 ms when started and goes 100 ms after landing.  The dureme is the flight.
DuremePtr arrow_effect(Game& g, double x1, double y1, double x2, double y2,
                       std::optional<Sprite> sprite = std::nullopt);
// At once: an invisible thing at (x1, y1); when started it shows the sprite and flies to
// (x2, y2) at speed cells per ms, and goes when it lands.
DuremePtr throw_effect(Game& g, double x1, double y1, double x2, double y2, double speed,
                       const Sprite& sprite);
// Removes the dust mark when it starts and ends at once.
DuremePtr clear_dust_mark_effect(Game& g);

// The pooled entities of the effects.
Entity make_pop_entity(Game& g);
struct PopArgs {
  std::string text;
  core::PackedColor colour = core::White;
  double x = 0, y = 0;  // the cell; the text shows at its middle (x + 0.5, y + 0.5)
  const assets::FontTable* font = &assets::ascii_18_fnt;
};
void reinit_pop_entity(Game& g, const Entity& e, const PopArgs& args);
void deinit_pop_entity(Game& g, const Entity& e);
Entity absorb_effect_entity_x(Game& g, double x, double y);

}  // namespace game
