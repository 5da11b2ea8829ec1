/*
 * Does the cell and position arithmetic of the board, where y grows downward, so a step up
 * subtracts from y. The stepping functions do not clip: a result can lie off the board, and a
 * caller that needs a real cell has to test it with the board predicates. Nothing here keeps
 * state; the functions that take a random source advance it.
 */
#include "game/world/geometry.h"

namespace game {

// The upper bound is exclusive and fractions count: 17.5 is on the board, 18 is not.
bool point_on_board_p(double x, double y) {
  return x >= 0 && x < board_size && y >= 0 && y < board_size;
}
bool position_on_board_p(const Pos& p) {
  return point_on_board_p(p.x, p.y);
}
bool legal_board_position_p(const Pos& p) {
  return p.x == std::nearbyint(p.x) && p.y == std::nearbyint(p.y) && position_on_board_p(p);
}

Point point_up(int x, int y) {
  return {x, y - 1};
}
Point point_down(int x, int y) {
  return {x, y + 1};
}
Point point_left(int x, int y) {
  return {x - 1, y};
}
Point point_right(int x, int y) {
  return {x + 1, y};
}
Point point_up_x(Point p) {
  return point_up(p.x, p.y);
}
Point point_down_x(Point p) {
  return point_down(p.x, p.y);
}
Point point_left_x(Point p) {
  return point_left(p.x, p.y);
}
Point point_right_x(Point p) {
  return point_right(p.x, p.y);
}

Pos pos_up(const Pos& p) {
  return {p.x, p.y - 1};
}
Pos pos_down(const Pos& p) {
  return {p.x, p.y + 1};
}
Pos pos_left(const Pos& p) {
  return {p.x - 1, p.y};
}
Pos pos_right(const Pos& p) {
  return {p.x + 1, p.y};
}

PosFunction direction_to_next_pos(Direction d) {
  switch (d) {
    case Direction::left:
      return pos_left;
    case Direction::right:
      return pos_right;
    case Direction::up:
      return pos_up;
    case Direction::down:
      return pos_down;
  }
  // Only a value outside the four directions gets here, and it is treated as up.
  return pos_up;
}
PosFunction direction_to_pos_function(Direction d) {
  return direction_to_next_pos(d);
}

// A negative n moves the other way. A value outside the four directions leaves the position
// unchanged.
Pos offset_position(double x, double y, Direction d, double n) {
  switch (d) {
    case Direction::left:
      return {x - n, y};
    case Direction::right:
      return {x + n, y};
    case Direction::up:
      return {x, y - n};
    case Direction::down:
      return {x, y + n};
  }
  return {x, y};
}
Pos offset_position(const Pos& p, Direction d, double n) {
  return offset_position(p.x, p.y, d, n);
}

// Compares exactly, without tolerance. From (2, 5) to (2, 3) x is equal and y shrinks, so the
// answer is up; equal positions pass both inner tests and give none.
std::optional<Direction> pos_diff_to_direction(const Pos& a, const Pos& b) {
  if (a.x == b.x) {
    if (b.y < a.y) return Direction::up;
    if (b.y > a.y) return Direction::down;
  } else if (a.y == b.y) {
    if (b.x < a.x) return Direction::left;
    if (b.x > a.x) return Direction::right;
  }
  return std::nullopt;
}

Direction reverse_direction(Direction d) {
  switch (d) {
    case Direction::up:
      return Direction::down;
    case Direction::down:
      return Direction::up;
    case Direction::left:
      return Direction::right;
    case Direction::right:
      return Direction::left;
  }
  return d;
}

Direction random_direction(Rng& rng) {
  return all_directions[rng.random_integer(4)];
}

// The x draw is taken before the y draw; swapping them changes the results for a given random
// sequence. The offset is centred on p: with a = 0.4, a draw of 0.75 shifts x by 0.3 - 0.2 = 0.1.
Pos copy_pos_plus_random_offset(const Pos& p, double a, double b, Rng& rng) {
  const double r1 = rng.random_real();
  const double r2 = rng.random_real();
  return {p.x + r1 * a - a / 2, p.y + r2 * b - b / 2};
}

double random_float_in_interval(double a, double b, Rng& rng) {
  return a + rng.random_real() * (b - a);
}

double distance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}
double pos_distance(const Pos& a, const Pos& b) {
  return distance(a.x, a.y, b.x, b.y);
}
double pos_length(const Pos& p) {
  return std::sqrt(p.x * p.x + p.y * p.y);
}
// The length must not be zero, since 0 / 0 makes both coordinates NaN. (3, 4) has length 5 and
// becomes (0.6, 0.8).
Pos norm(const Pos& p) {
  const double l = pos_length(p);
  return {p.x / l, p.y / l};
}

// The predicate holds its own copy of p, so it may outlive the argument. It accepts q when both
// coordinates are smaller than p's by the same amount: from (5, 5), (3, 3) passes and (5, 5)
// itself does not.
PosPredicate ne_diagonal_from(const Pos& p) {
  return [p](const Pos& q) {
    const double a = p.x - q.x, b = p.y - q.y;
    return a == b && a > 0;
  };
}
PosPredicate nw_diagonal_from(const Pos& p) {
  return [p](const Pos& q) {
    const double a = p.x - q.x, b = p.y - q.y;
    return a == -b && a < 0;
  };
}
PosPredicate sw_diagonal_from(const Pos& p) {
  return [p](const Pos& q) {
    const double a = p.x - q.x, b = p.y - q.y;
    return a == b && a < 0;
  };
}
PosPredicate se_diagonal_from(const Pos& p) {
  return [p](const Pos& q) {
    const double a = p.x - q.x, b = p.y - q.y;
    return a == -b && a > 0;
  };
}

// The built-in % truncates toward zero, so a remainder whose sign differs from m's is shifted by
// m: -1 % 18 is -1 and becomes 17. m must not be zero.
std::int64_t floor_mod(std::int64_t a, std::int64_t m) {
  const std::int64_t r = a % m;
  return (r != 0 && ((r < 0) != (m < 0))) ? r + m : r;
}
double floor_mod(double a, double m) {
  return a - m * std::floor(a / m);
}
// Pairs with floor_mod, so that quotient * m + remainder gives a back: -1 by 18 yields -1 here and
// 17 there.
std::int64_t floor_div(std::int64_t a, std::int64_t m) {
  const std::int64_t q = a / m;
  return (a % m != 0 && ((a < 0) != (m < 0))) ? q - 1 : q;
}

}  // namespace game
