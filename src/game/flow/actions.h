#pragma once
// The player's actions, run by the chord table once a chord is complete: the move or bump, the
// dust mark (placed, healed on, teleported to), the column, the bolt, the dash, the bone chip
// and the cloudy eye.  Each changes the game at once, counts its turn and returns its animation
// unstarted; an action that cannot be done returns null and changes nothing (a horizontal move
// still turns the sprite).  Main thread only; failures of the procedures called pass through.
#include <optional>
#include <vector>

#include "game/world/entity_model.h"
#include "game/world/geometry.h"

namespace game {

struct Game;

inline constexpr int dash_length = 4;
inline constexpr int dash_length_on_dust = 22;
inline constexpr double dash_speed = 0.02;
inline constexpr double dash_speed_on_dust = 0.11;
inline constexpr int dust_mark_column_run_length = 6;
inline constexpr int bolt_range = 6;
inline constexpr int bolt_range_on_dust = 9;
inline constexpr double column_cost = 1.0;
inline constexpr double chip_speed = 0.05;

enum class MoveKind { move, attack };  // a step onto a free cell; a bump into a living thing
struct MoveResult {
  MoveKind kind = MoveKind::move;
  DuremePtr animation;
};

// f gives the target cell from the player's cell; off the board: none.
std::optional<MoveResult> try_move(Game& g, PosFunction f);
// A new dust mark on the free cell next to the player (replacing an older one); costs no dust.
DuremePtr try_place_dust(Game& g, Direction d);
// Heals the player by n with a number and health particles; counts no turn.
DuremePtr heal_and_effect(Game& g, int n);
// The player goes to the mark; the mark is used up.  A thing that holds the mark's cell
// (cell_holder) takes a magic attack of 100 first, and the player goes only when that has
// removed it (killed it); otherwise the player stays.
DuremePtr teleport_player_to_dust_mark(Game& g);
// A column on the free cell next to the player for 1 health; from the dust mark a run of up
// to 6 columns for nothing, which uses up the mark.
DuremePtr try_place_column(Game& g, Direction d);
// Strikes every living thing in line up to the range (the first blocking thing stops it); the
// player gains one health per hit beyond two and loses one per missing hit below two.
DuremePtr try_bolt(Game& g, Direction d);
DuremePtr try_dash(Game& g, Direction d);
DuremePtr try_chip(Game& g, Direction d);
DuremePtr try_chip(Game& g, const std::vector<Direction>& ds);  // one chip per direction
DuremePtr try_cloudy_eye(Game& g, Direction d);

}  // namespace game
