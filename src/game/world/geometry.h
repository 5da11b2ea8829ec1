#pragma once
// Board geometry: the 18 x 18 board, directions, neighbour cells, distances, diagonals and
// random offsets, and the small list utilities the game uses everywhere.  Pure functions
// except where a random source is passed in.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

#include "game/seams.h"
#include "game/world/names.h"
#include "game/world/pos.h"

namespace game {

inline constexpr int board_size = 18;

// A cell given as two whole numbers (the column runs' form).
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// The four directions in the order up, down, left, right.
inline constexpr const Direction (&vector_of_direction)[4] = all_directions;

bool point_on_board_p(double x, double y);
bool position_on_board_p(const Pos& p);
// Whole-number coordinates on the board (an integral real counts).
bool legal_board_position_p(const Pos& p);

Point point_up(int x, int y);
Point point_down(int x, int y);
Point point_left(int x, int y);
Point point_right(int x, int y);
Point point_up_x(Point p);
Point point_down_x(Point p);
Point point_left_x(Point p);
Point point_right_x(Point p);
using PointFunction = Point (*)(Point);
// point-up* ... point-right*, in the order up, down, left, right.
inline constexpr PointFunction point_functions_x[] = {point_up_x, point_down_x, point_left_x,
                                                      point_right_x};

Pos pos_up(const Pos& p);
Pos pos_down(const Pos& p);
Pos pos_left(const Pos& p);
Pos pos_right(const Pos& p);
using PosFunction = Pos (*)(const Pos&);
inline constexpr PosFunction pos_functions[] = {pos_up, pos_down, pos_left, pos_right};

PosFunction direction_to_next_pos(Direction d);
PosFunction direction_to_pos_function(Direction d);
Pos offset_position(const Pos& p, Direction d, double n);
Pos offset_position(double x, double y, Direction d, double n);
// The direction from a to b when they share a row or a column and differ; none otherwise.
std::optional<Direction> pos_diff_to_direction(const Pos& a, const Pos& b);
Direction reverse_direction(Direction d);

Direction random_direction(Rng& rng);
Pos copy_pos_plus_random_offset(const Pos& p, double a, double b, Rng& rng);
double random_float_in_interval(double a, double b, Rng& rng);

double distance(double x1, double y1, double x2, double y2);
double pos_distance(const Pos& a, const Pos& b);
double pos_length(const Pos& p);
Pos norm(const Pos& p);
inline double r_theta_x(double r, double theta) {
  return r * std::cos(theta);
}
inline double r_theta_y(double r, double theta) {
  return r * std::sin(theta);
}

using PosPredicate = std::function<bool(const Pos&)>;
PosPredicate ne_diagonal_from(const Pos& p);
PosPredicate nw_diagonal_from(const Pos& p);
PosPredicate sw_diagonal_from(const Pos& p);
PosPredicate se_diagonal_from(const Pos& p);

// Floored modulo and division: the result of fmod_floor has the sign of m.
std::int64_t floor_mod(std::int64_t a, std::int64_t m);
double floor_mod(double a, double m);
std::int64_t floor_div(std::int64_t a, std::int64_t m);

// The list without repeated elements (identity by default), first occurrences in order.
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
std::vector<T> unique(const std::vector<T>& list) {
  std::unordered_set<T, Hash, Eq> seen;
  std::vector<T> out;
  for (const T& x : list)
    if (seen.insert(x).second) out.push_back(x);
  return out;
}

// key -> the elements with that key, later elements first.
template <class T, class F>
auto group_by(F&& f, const std::vector<T>& list) {
  std::map<std::decay_t<decltype(f(list.front()))>, std::vector<T>> table;
  for (const T& x : list) {
    auto& group = table[f(x)];
    group.insert(group.begin(), x);
  }
  return table;
}

template <class T>
std::optional<std::size_t> index_of(const T& x, const std::vector<T>& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == x) return i;
  return std::nullopt;
}

template <class T>
const T& vector_one_of(const std::vector<T>& v, Rng& rng) {
  return v[static_cast<std::size_t>(rng.random_integer(static_cast<std::int64_t>(v.size())))];
}

}  // namespace game
