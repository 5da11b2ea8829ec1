#pragma once
// Visual effects: pop-up texts, deaths, the bolt's lightning, health particles, explosions,
// arrows and thrown things.  Each returns a dureme the caller combines and starts; each entry
// says whether its entities are made at once or when it starts.
#include <optional>
#include <vector>

#include "game/world/entity_model.h"

namespace game {

struct Game;

DuremePtr pop_text(Game& g, const Entity& e, const std::string& text,
                   core::PackedColor colour = core::White,
                   const assets::FontTable& font = assets::ascii_18_fnt);
// xfd: the sideways drift (random in (-2, 2] when not given).
DuremePtr die_effect_x(Game& g, const Entity& e, std::optional<double> xfd = std::nullopt,
                       double yf = 35.0, double duration = 200.0);
DuremePtr hop_and_shake_x(Game& g, const std::vector<Entity>& entities,
                          double hop_duration = 150.0, double shake_duration = 150.0);
// The entity's position (a shared buffer unless copy is true).
Pos get_apparent_position(Game& g, const Entity& e, bool copy = false);
DuremePtr bolt(Game& g, const Entity& e, Direction d, double duration = 150.0,
               std::optional<int> range = std::nullopt);
DuremePtr absorb_effect(Game& g, const TweenEnd& from, const TweenEnd& to, double speed,
                        int count = 5);
DuremePtr explode_effect(Game& g, double x, double y);
DuremePtr tiny_explode_effect(Game& g, double x, double y);
double arrow_angle(double x1, double y1, double x2, double y2);
DuremePtr arrow_effect(Game& g, double x1, double y1, double x2, double y2,
                       std::optional<Sprite> sprite = std::nullopt);
DuremePtr throw_effect(Game& g, double x1, double y1, double x2, double y2, double speed,
                       const Sprite& sprite);
// Removes the dust mark when it starts and ends at once.
DuremePtr clear_dust_mark_effect(Game& g);

// The pooled entities of the effects.
Entity make_pop_entity(Game& g);
struct PopArgs {
  std::string text;
  core::PackedColor colour = core::White;
  double x = 0, y = 0;
  const assets::FontTable* font = &assets::ascii_18_fnt;
};
void reinit_pop_entity(Game& g, const Entity& e, const PopArgs& args);
void deinit_pop_entity(Game& g, const Entity& e);
Entity absorb_effect_entity_x(Game& g, double x, double y);

}  // namespace game
