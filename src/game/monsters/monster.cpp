/*
 * Implements the walking shared by the monsters: finding a path on the common grid, taking a step
 * and repeating steps within a turn. monster_act asks get_next_position for a cell and hands over
 * to one of the act_ methods by what that cell holds. A plain monster searches for a path at each
 * step, while a fast one plans in reset and then pops one cell per step. The grid is shared, so a
 * search must finish with it before another prepares it.
 */
#include "game/monsters/monster.h"

#include <cmath>

#include "game/board/movement.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/game.h"
#include "game/monsters/walk.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game {

int cell_coordinate(double v) {
  // Cells are whole numbers but while a glide is under way; those need no rounding.
  if (v > -1e6 && v < 1e6)
    if (const int whole = static_cast<int>(v); whole == v) return whole;
  return static_cast<int>(std::lround(v));
}

std::optional<PathCells> find_path(const Pos& from, const Pos& to, ecs::Grid& grid) {
  auto path = ecs::a(cell_coordinate(from.x), cell_coordinate(from.y), cell_coordinate(to.x),
                     cell_coordinate(to.y), grid);
  if (!path) return std::nullopt;
  path->erase(path->begin());  // the start cell
  return std::move(*path);
}

std::optional<Pos> find_next_in_path(const Pos& from, const Pos& to, ecs::Grid& grid) {
  auto path = find_path(from, to, grid);
  // An empty path means start and goal are the same cell, so callers that must tell this from an
  // unreachable goal compare the positions first.
  if (!path || path->empty()) return std::nullopt;
  return make_pos_x(path->front().x, path->front().y);
}

ecs::Grid& get_empty_grid(Game& g) {
  // The reference is to the shared grid itself, so cells a caller forbids on it last only until
  // the next reset.
  ecs::grid_reset(g.monsters.pathfinding_grid);
  return g.monsters.pathfinding_grid;
}

ecs::Grid& get_default_grid_no_columns(Game& g) {
  return grid_forbidding(g, [](const Entity& e) { return !column_p(e); });
}

bool waiting_in_gate_p(const Entity& e) {
  return e && ecs::entity_has_component_p(e, c_monster) &&
         !ecs::entity_has_component_p(e, c_board_position) &&
         !ecs::entity_has_component_p(e, c_health) && !to_delete_p(e);
}

MonsterPtr monster_of(const Entity& e) {
  if (!e || !ecs::entity_has_component_p(e, c_monster)) return nullptr;
  return ecs::entity_component(e, c_monster);
}

namespace {

// Allows the two end cells of a search (the grid may forbid them as occupied).
void allow_ends(ecs::Grid& grid, const Pos& a, const Pos& b) {
  ecs::grid_allow_single(grid, cell_coordinate(a.x), cell_coordinate(a.y));
  ecs::grid_allow_single(grid, cell_coordinate(b.x), cell_coordinate(b.y));
}

}  // namespace

// ---- PlainMonster -------------------------------------------------------------------------

PlainMonster::PlainMonster(Game& g, Entity entity, double move_duration)
    : g_(g), entity_(std::move(entity)), move_duration_(move_duration) {}

DuremePtr PlainMonster::act() {
  return monster_act();
}

std::string PlainMonster::kind() const {
  return "monster";
}

DuremePtr PlainMonster::monster_act() {
  const std::optional<Pos> next = get_next_position();
  if (!next) return act_no_path();
  // Tested before the occupant lookup, which on this cell could find the monster itself.
  if (pos_eq(*next, get_my_position())) return act_arrived();
  const Occupant o = living_thing_at_pos(g_, *next);
  if (o.out_of_bounds()) return act_out_of_bounds();
  if (o.none()) return act_none(*next);
  // The player is singled out here, so act_entity overrides deal with other living things only.
  if (player_p(o.entity)) return act_player(o.entity);
  return act_entity(o.entity);
}

DuremePtr PlainMonster::act_arrived() {
  return trivial_dureme(g_);
}

DuremePtr PlainMonster::act_column(const Entity&) {
  return trivial_dureme(g_);
}

DuremePtr PlainMonster::act_entity(const Entity& thing) {
  if (column_p(thing)) return act_column(thing);
  return trivial_dureme(g_);
}

DuremePtr PlainMonster::act_no_path() {
  return trivial_dureme(g_);
}

DuremePtr PlainMonster::act_none(const Pos& next) {
  return move_pos_x(g_, entity_, get_move_duration(), next);
}

DuremePtr PlainMonster::act_out_of_bounds() {
  return trivial_dureme(g_);
}

DuremePtr PlainMonster::act_player(const Entity& player) {
  return attack_x(g_, entity_, player);
}

double PlainMonster::get_entity_health() const {
  return get_health(entity_);
}

Pos PlainMonster::get_my_position() const {
  return get_board_position_copy(entity_);
}

double PlainMonster::get_distance_from_target() {
  return pos_distance(get_target_position(), get_my_position());
}

ecs::Grid& PlainMonster::get_grid() {
  // The second test keeps the monster's own cell open even if it counts as a column itself.
  return grid_forbidding(g_, [this](const Entity& e) { return column_p(e) && e != entity_; });
}

double PlainMonster::get_move_duration() {
  return move_duration_;
}

std::optional<Pos> PlainMonster::get_next_position() {
  const Pos target = get_target_position();
  const Pos me = get_my_position();
  // Returning the own cell is what monster_act reads as arrival; a search would give an empty path
  // and end in act_no_path.
  if (pos_eq(target, me)) return target;
  ecs::Grid& grid = get_grid();
  // Must follow get_grid, which may have forbidden the target's cell, for instance when the target
  // is a column.
  allow_ends(grid, me, target);
  return find_next_in_path(me, target, grid);
}

Pos PlainMonster::get_target_position() {
  return get_board_position_copy(g_.the_player);
}

// ---- FastMonster ----------------------------------------------------------------------------

FastMonster::FastMonster(Game& g, Entity entity, double move_duration, int speed)
    : PlainMonster(g, std::move(entity), move_duration), speed_(speed) {}

DuremePtr FastMonster::act() {
  reset();
  return step_loop([this] { return monster_act(); });
}

std::string FastMonster::kind() const {
  return "fast-monster";
}

DuremePtr FastMonster::step_loop(const std::function<DuremePtr()>& one_step) {
  std::vector<DuremePtr> steps;
  // The speed is read once, so a change during the turn does not alter the number of steps. Life
  // is checked before each step because an earlier one may have ended it.
  for (int n = get_speed(); n > 0; --n) {
    if (!alive_p(g_.the_player) || !alive_p(entity_)) break;
    DuremePtr d = one_step();
    // Counted after the step, so the first step of a turn sees get_turn() at 0.
    incr_turn();
    steps.push_back(std::move(d));
  }
  return sequentially(g_, std::move(steps));
}

void FastMonster::init_path_cache() {
  const Pos target = get_target_position();
  const Pos me = get_my_position();
  if (pos_eq(target, me)) {
    // The own cell is cached so that the first step pops it and arrives; further steps in the same
    // turn find the cache empty and go to act_no_path. A monster that walks onto its target
    // therefore arrives on a later turn, when the path is planned again.
    set_path_cache(PathCells{{cell_coordinate(target.x), cell_coordinate(target.y)}});
    return;
  }
  ecs::Grid& grid = get_grid();
  allow_ends(grid, me, target);
  set_path_cache(find_path(me, target, grid));
}

void FastMonster::incr_turn(int amount) {
  set_turn(get_turn() + amount);
}

void FastMonster::set_path_cache(std::optional<PathCells> v) {
  path_cache_ = std::move(v);
}

std::optional<Pos> FastMonster::get_next_position() {
  if (!path_cache_ || path_cache_->empty()) return std::nullopt;
  const ecs::Cell c = path_cache_->front();
  // The cell is used up whether or not the step moves the monster. With speed 3 and the path {free
  // cell, player}, the steps are a move, a strike and then act_no_path.
  path_cache_->erase(path_cache_->begin());
  return make_pos_x(c.x, c.y);
}

int FastMonster::get_speed() {
  return speed_;
}

double FastMonster::get_move_duration() {
  // Keeps a full turn of moves at the plain duration: 200 ms at speed 2 gives two steps of 100 ms.
  return PlainMonster::get_move_duration() / get_speed();
}

void FastMonster::reset() {
  fast_monster_reset();
}

void FastMonster::fast_monster_reset() {
  // Planning needs the prepared grid, so the reset comes after it; the cached path holds its own
  // cells and is unaffected.
  init_path_cache();
  ecs::grid_reset(g_.monsters.pathfinding_grid);
  set_turn(0);
}

}  // namespace game
