#pragma once
// What stands where: board queries over the living entities (those with a board position and
// health), free cells from the shared path-finding grid, and the killed things on their way
// off the board.
#include <functional>
#include <optional>
#include <vector>

#include "ecs/grid.h"
#include "game/board/state.h"
#include "game/world/entity_model.h"

namespace game {

struct Game;

// A board answer: an entity, an empty cell on the board (none), or a cell off the board.
struct Occupant {
  Entity entity;
  bool off_board = false;
  bool none() const { return !entity && !off_board; }
  bool out_of_bounds() const { return off_board; }
  bool is_entity() const { return entity != nullptr; }
};

Occupant living_thing_at(Game& g, double x, double y);
Occupant living_thing_at_pos(Game& g, const Pos& p);
// The one question every mover asks (the spawners, dashes and pushes, the eye's swap, teleports,
// the lamb's egg and the egg's mari-lwyd): what holds a cell against a newcomer.  Any thing with
// health on it (alive, marked for deletion or at health 0: whatever the game then does with it,
// nothing else may stand there), else the entity a move is bringing there (BoardState::arriving);
// null for a free cell.
Entity cell_holder(Game& g, const Pos& p);
// A thing that holds its cell: it has health and a board position on the board.
bool holds_cell_p(const Entity& e);
// A cell of the board that two things hold at once (none when every thing has a cell of its
// own): what every mover's one question keeps from happening.
std::optional<Pos> doubly_held_cell(Game& g);
// While it lives, who is on its way to cell (cell_holder answers who there).
class Arrival {
 public:
  Arrival(Game& g, const Pos& cell, const Entity& who);
  ~Arrival();
  Arrival(const Arrival&) = delete;
  Arrival& operator=(const Arrival&) = delete;

 private:
  Game& g_;
};
// An entity, with health above 0 and a board position, not marked for deletion.
bool alive_p(const Entity& e);
bool dead_p(const Entity& e);
using LivingPredicate = std::function<bool(const Entity&, const PosRef&, double)>;
LivingPredicate living_adjacent_to_predicate(double x, double y);
using LivingScore = std::function<std::optional<double>(const Entity&, const PosRef&, double)>;
// The entity with the highest score (strictly greater replaces; first of equals wins).
Entity best_living_thing_satisfying(Game& g, const LivingScore& score);
// Off the board: false; empty: true; an entity: true unless it blocks.
bool position_allows_bolt_p(Game& g, const Pos& p);

// The shared grid reset, with the cell of every living thing forbidden.
ecs::Grid& get_default_grid(Game& g);
std::vector<Pos> empty_positions_on_board(Game& g);
std::vector<Pos> empty_edge_positions_on_board(Game& g);
std::vector<Pos> empty_positions_on_board_sorted_by(
    Game& g, const std::function<bool(const Pos&, const Pos&)>& less,
    const std::function<bool(const Pos&)>& filter = nullptr);
std::vector<Pos> shuffled_empty_positions_on_board(Game& g);
std::vector<Pos> shuffled_empty_edge_positions_on_board(Game& g);
std::optional<Pos> random_empty_position(Game& g);
std::optional<Pos> random_empty_edge_position(Game& g);

// A killed thing leaves the game when its fall has played: body is deleted when fall ends.
// Should nothing have started the fall unplayed_fall_ms after the kill (an animation built and
// dropped), the turn's deletion (get_monster_deletion_dureme, monsters/monsters_turn.h) ends it
// at once, so that the body and the fall's own carriers go all the same; a body whose fall has
// been dropped altogether is deleted then too.
void delete_when_fallen(Game& g, const Entity& body, const DuremePtr& fall);
// A killed thing that needs nothing more: deleted, in no system, or its fall has ended.
bool body_left_p(const BoardState::Body& b);
inline constexpr double unplayed_fall_ms = 5000.0;

}  // namespace game
