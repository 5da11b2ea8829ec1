#pragma once
// Tapping on-screen buttons: the topmost button (highest c-offset) whose sprite box strictly
// contains the tap takes it, and its callbacks run.
#include <array>

#include "game/world/entity_model.h"

namespace game {

struct Game;

bool button_greater(const Entity& a, const Entity& b);
// (x, y, w, h) of the sprite's box at a screen position.
std::array<double, 4> get_c_sprite_rectangle(const Pos& position, const Sprite& s);
bool point_in_sprite_p(double px, double py, const Pos& position, const Sprite& s);
bool buttons_handle_press(Game& g, int type, int x, int y);

}  // namespace game
