#pragma once
// Positions and combat data.  A `Pos` holds reals: board cells (x 0..17 left to right, y 0..17
// top to bottom) or screen units where stated.  Entities hold their positions as shared records
// (`PosRef`) so that a tween or a hop can change the very record the entity draws from.
#include <memory>

namespace game {

struct Pos {
  double x = 0.0;
  double y = 0.0;
};
using PosRef = std::shared_ptr<Pos>;

inline Pos make_pos_x(double x, double y) {
  return {x, y};
}
inline PosRef make_pos_ref(double x, double y) {
  return std::make_shared<Pos>(Pos{x, y});
}
inline PosRef make_pos_ref(const Pos& p) {
  return std::make_shared<Pos>(p);
}
inline Pos copy_pos(const Pos& p) {
  return p;
}
inline Pos& copy_pos_to(const Pos& from, Pos& to) {
  to = from;
  return to;
}
inline void pos_set(Pos& p, double x, double y) {
  p.x = x;
  p.y = y;
}
inline bool pos_equal_p(const Pos& a, const Pos& b) {
  return a.x == b.x && a.y == b.y;
}
inline bool pos_eq(const Pos& a, const Pos& b) {
  return pos_equal_p(a, b);
}

// What an attack deals or a defence resists, by kind.
struct CombatData {
  double magic = 0.0;
  double bash = 0.0;
  double slice = 0.0;
};
inline CombatData make_combat_data_x(double magic = 0.0, double bash = 0.0, double slice = 0.0) {
  return {magic, bash, slice};
}

}  // namespace game
