#pragma once
// Monsters: the value of a monster entity's c-monster component.  Monster is what the rest of
// the game sees (the turn calls act once per turn on every living monster; transcripts name the
// kind).  Under it a class tree with one virtual per behaviour a class overrides: PlainMonster
// walks one cell a turn towards the player's character around columns and strikes the player
// when it stands in the way; FastMonster takes several steps a turn along a path planned once per
// turn; FastStatefulMonster adds a state word.  The concrete kinds live one per file beside this
// one.  Every path search shares the game's one 18 x 18 grid, reset in place before each search.
// Main thread only, inside the turn.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ecs/grid.h"
#include "game/world/entity_model.h"

namespace game {

struct Game;

// A path's cells after the start, up to and including the goal.
using PathCells = std::vector<ecs::Cell>;

// The shortest path from `from` to `to` on grid without its first cell, or none when the goal
// cannot be reached.  Both end cells must be walkable (callers allow them first); a start equal
// to the goal gives an empty path.  Coordinates are taken as whole cells.
std::optional<PathCells> find_path(const Pos& from, const Pos& to, ecs::Grid& grid);
// The first cell of find_path, or none.
std::optional<Pos> find_next_in_path(const Pos& from, const Pos& to, ecs::Grid& grid);
// The shared grid reset, nothing forbidden.
ecs::Grid& get_empty_grid(Game& g);
// The shared grid reset, the cells of the living things other than columns forbidden.
ecs::Grid& get_default_grid_no_columns(Game& g);

// The cell of a position as whole numbers (positions hold integral reals on the board).
int cell_coordinate(double v);

// A monster waiting in a gate: its entity still holds its behaviour but has neither a board
// position nor health, and is not marked for deletion.
bool waiting_in_gate_p(const Entity& e);

class Monster : public std::enable_shared_from_this<Monster> {
 public:
  virtual ~Monster() = default;
  // The monster's whole move for this turn, not started.
  virtual DuremePtr act() = 0;
  // The kind's name for logs and transcripts ("skeleton", "brute", ...).
  virtual std::string kind() const = 0;
};

// The plain monster: one step a turn (monster_act).
class PlainMonster : public Monster {
 public:
  PlainMonster(Game& g, Entity entity, double move_duration);
  PlainMonster(const PlainMonster&) = delete;
  PlainMonster& operator=(const PlainMonster&) = delete;

  DuremePtr act() override;
  std::string kind() const override;

  // One step: the next cell decides between arriving, moving, striking or nothing.
  DuremePtr monster_act();

  // What one step does, by what the next cell holds.
  virtual DuremePtr act_arrived();                     // the next cell is the monster's own
  virtual DuremePtr act_column(const Entity& thing);   // a column
  virtual DuremePtr act_entity(const Entity& thing);   // a living thing not the player's
  virtual DuremePtr act_no_path();                     // no next cell
  virtual DuremePtr act_none(const Pos& next);         // a free cell: the move
  virtual DuremePtr act_out_of_bounds();               // off the board
  virtual DuremePtr act_player(const Entity& player);  // the player's character

  const Entity& get_entity() const { return entity_; }
  double get_entity_health() const;
  Pos get_my_position() const;
  double get_distance_from_target();
  // The grid prepared for this monster's path search: here only columns are forbidden.
  virtual ecs::Grid& get_grid();
  // Milliseconds one step of the move animation takes.
  virtual double get_move_duration();
  // The next step's cell, or none when there is no path.
  virtual std::optional<Pos> get_next_position();
  // Where the monster wants to go: here the player's character's cell.
  virtual Pos get_target_position();

 protected:
  Game& g_;
  Entity entity_;
  double move_duration_;
};

class FastMonster : public PlainMonster {
 public:
  // speed: steps per turn, a non-negative whole number.
  FastMonster(Game& g, Entity entity, double move_duration, int speed = 1);

  // reset, then up to speed steps while the player and the monster live.
  DuremePtr act() override;
  std::string kind() const override;

  // The path from here to the target on this monster's grid, for the whole turn.
  void init_path_cache();
  int get_turn() const { return turn_; }
  void set_turn(int v) { turn_ = v; }
  virtual void incr_turn(int amount = 1);
  const std::optional<PathCells>& get_path_cache() const { return path_cache_; }
  void set_path_cache(std::optional<PathCells> v);
  // Pops the first cell of the path planned this turn.
  std::optional<Pos> get_next_position() override;
  virtual int get_speed();
  void set_speed(int v) { speed_ = v; }
  // The plain step duration divided by the speed.
  double get_move_duration() override;
  // Prepares a new turn: fast_monster_reset here.
  virtual void reset();
  // Plans the path, resets the grid and the step count.
  void fast_monster_reset();

 protected:
  // The step loop of act with one_step as each step: up to get_speed() steps, stopping as soon
  // as the player or this monster is no longer alive; every step taken counts (incr_turn).  The
  // steps' animations play one after the other.
  DuremePtr step_loop(const std::function<DuremePtr()>& one_step);

 private:
  int speed_;
  int turn_ = 0;
  std::optional<PathCells> path_cache_;  // the cells still to walk; none: no path
};

// A fast monster with a state word of type State that its subclass interprets and can switch
// for the length of one call.
template <class State>
class FastStatefulMonster : public FastMonster {
 public:
  FastStatefulMonster(Game& g, Entity entity, double move_duration, int speed, State state)
      : FastMonster(g, std::move(entity), move_duration, speed), state_(std::move(state)) {}

  std::string kind() const override { return "fast-stateful-monster"; }

  const State& get_state() const { return state_; }
  void set_state(State v) { state_ = std::move(v); }
  // Runs f() with the state set to s, then sets the previous state back (also when f throws).
  template <class F>
  auto with_state(State s, F&& f) {
    struct Restore {
      FastStatefulMonster& m;
      State old;
      ~Restore() { m.state_ = std::move(old); }
    } restore{*this, std::exchange(state_, std::move(s))};
    return std::forward<F>(f)();
  }

 private:
  State state_;
};

// The behaviour of a monster entity, or null when it has none.
MonsterPtr monster_of(const Entity& e);

}  // namespace game
