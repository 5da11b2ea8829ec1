// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/board/movement.h"
#include "game/board/hop_shake.h"
#include "game/board/drawing.h"
#include "game/board/occupancy.h"
#include "game/board/items.h"
#include "game/board/buttons.h"
#include "game/board/health_markers.h"
#include "game/board/columns.h"

namespace game {
DuremePtr move_x(Game& g, const Entity& e, double duration, double x, double y) { throw_pending("move_x"); }
DuremePtr move_pos_x(Game& g, const Entity& e, double duration, const Pos& p) { throw_pending("move_pos_x"); }
DuremePtr move_pos_regardless_of_stickyness_x(Game& g, const Entity& e, double duration, const Pos& p) { throw_pending("move_pos_regardless_of_stickyness_x"); }
DuremePtr move_regardless_of_stickyness_x(Game& g, const Entity& e, double duration, const TweenEnd& target) { throw_pending("move_regardless_of_stickyness_x"); }
DuremePtr move_x_pos_case(Game& g, const Entity& e, double duration, const TweenEnd& target, std::optional<Pos> from) { throw_pending("move_x_pos_case"); }
DuremePtr move_relative_pos_x(Game& g, const Entity& e, double duration, const Pos& offset) { throw_pending("move_relative_pos_x"); }
double interp(double a, double b, double t) { throw_pending("interp"); }
Pos& interp_pos(Pos& position, const Pos& from, const Pos& to, double t) { throw_pending("interp_pos"); }
Entity make_tween_entity(Game& g) { throw_pending("make_tween_entity"); }
void reinit_tween(Game& g, const Entity& e, const TweenArgs& args) { throw_pending("reinit_tween"); }
void deinit_tween(Game& g, const Entity& e) { throw_pending("deinit_tween"); }
void tweening_pre(Game& g) {}
void tweening_every(Game& g, const Entity& e, Tween& tw) {}
HopPtr hop_x(Game& g, const Entity& e, double h, double duration) { throw_pending("hop_x"); }
HopPtr hop_now_x(Game& g, const Entity& e, double h, double duration) { throw_pending("hop_now_x"); }
ShakePtr shake_x(Game& g, const Entity& e, double duration, double magnitude) { throw_pending("shake_x"); }
ShakePtr shake_now_x(Game& g, const Entity& e, double duration, double magnitude) { throw_pending("shake_now_x"); }
double hop_arc(double t, double max_y) { throw_pending("hop_arc"); }
double random_zero_centered(Game& g, double m) { throw_pending("random_zero_centered"); }
bool hop_step(Game& g, Hop& hop) { throw_pending("hop_step"); }
bool shake_step(Game& g, Shake& shake) { throw_pending("shake_step"); }
void hopping_pre(Game& g) {}
void hopping_every(Game& g, const Entity& carrier, HopPtr& hop) {}
void hopping_post(Game& g) {}
void shaking_pre(Game& g) {}
void shaking_every(Game& g, const Entity& carrier, ShakePtr& shake) {}
void shaking_post(Game& g) {}
void draw_sprite(Game& g, double x, double y, const Sprite& s) { throw_pending("draw_sprite"); }
void draw_normal_sprite(Game& g, double x, double y, const Picture& p) { throw_pending("draw_normal_sprite"); }
void drawn_sprites_every(Game& g, const Entity& e, Sprite& s, PosRef& position) {}
void drawn_sprites_post(Game& g) {}
DuremePtr show_damage(Game& g, const Entity& e) { throw_pending("show_damage"); }
void shows_damage_every(Game& g, const Entity& e, double& health, Sprite& s, HealthMapData& map) {}
void simply_animated_every(Game& g, const Entity& e, Sprite& s, AnimationCycle& cycle) {}
void rotating_every(Game& g, const Entity& e, Sprite& s, RotationData& r) {}
void init_floor(Game& g) {}
Occupant living_thing_at(Game& g, double x, double y) { throw_pending("living_thing_at"); }
Occupant living_thing_at_pos(Game& g, const Pos& p) { throw_pending("living_thing_at_pos"); }
bool alive_p(const Entity& e) { throw_pending("alive_p"); }
bool dead_p(const Entity& e) { throw_pending("dead_p"); }
LivingPredicate living_adjacent_to_predicate(double x, double y) { throw_pending("living_adjacent_to_predicate"); }
Entity best_living_thing_satisfying(Game& g, const LivingScore& score) { throw_pending("best_living_thing_satisfying"); }
bool position_allows_bolt_p(Game& g, const Pos& p) { throw_pending("position_allows_bolt_p"); }
ecs::Grid& get_default_grid(Game& g) { throw_pending("get_default_grid"); }
std::vector<Pos> empty_positions_on_board(Game& g) { throw_pending("empty_positions_on_board"); }
std::vector<Pos> empty_edge_positions_on_board(Game& g) { throw_pending("empty_edge_positions_on_board"); }
std::vector<Pos> empty_positions_on_board_sorted_by( Game& g, const std::function<bool(const Pos&, const Pos&)>& less, const std::function<bool(const Pos&)>& filter) { throw_pending("empty_positions_on_board_sorted_by"); }
std::vector<Pos> shuffled_empty_positions_on_board(Game& g) { throw_pending("shuffled_empty_positions_on_board"); }
std::vector<Pos> shuffled_empty_edge_positions_on_board(Game& g) { throw_pending("shuffled_empty_edge_positions_on_board"); }
std::optional<Pos> random_empty_position(Game& g) { throw_pending("random_empty_position"); }
std::optional<Pos> random_empty_edge_position(Game& g) { throw_pending("random_empty_edge_position"); }
DuremePtr update_monsters(Game& g, const DuremePtr& player_dureme) { throw_pending("update_monsters"); }
DuremePtr get_monster_deletion_dureme(Game& g) { throw_pending("get_monster_deletion_dureme"); }
void update_items_on_board(Game& g) { throw_pending("update_items_on_board"); }
int number_of_items_on_board(Game& g, const ItemPredicate& pred) { throw_pending("number_of_items_on_board"); }
Entity get_item_at(Game& g, double x, double y) { throw_pending("get_item_at"); }
double calc_health_cap_decrement(double health, double cap) { throw_pending("calc_health_cap_decrement"); }
void health_capped_every(Game& g, const Entity& e, PosRef& position, double& health, double& cap) {}
Entity sticky_thing_at(Game& g, double x, double y) { throw_pending("sticky_thing_at"); }
int stickyness_at(Game& g, double x, double y) { throw_pending("stickyness_at"); }
bool decrease_stickyness_at(Game& g, double x, double y) { throw_pending("decrease_stickyness_at"); }
bool button_greater(const Entity& a, const Entity& b) { throw_pending("button_greater"); }
std::array<double, 4> get_c_sprite_rectangle(const Pos& position, const Sprite& s) { throw_pending("get_c_sprite_rectangle"); }
bool point_in_sprite_p(double px, double py, const Pos& position, const Sprite& s) { throw_pending("point_in_sprite_p"); }
bool buttons_handle_press(Game& g, int type, int x, int y) { throw_pending("buttons_handle_press"); }
Entity create_full_marker(Game& g) { throw_pending("create_full_marker"); }
Entity create_empty_marker(Game& g) { throw_pending("create_empty_marker"); }
void reset_health_marker_entity(Game& g, const Entity& marker) { throw_pending("reset_health_marker_entity"); }
void init_health_markers(Game& g) {}
void update_full_health_markers(Game& g) {}
void update_empty_health_markers(Game& g) {}
Entity spawn_column_x(Game& g, double x, double y, double health) { throw_pending("spawn_column_x"); }
std::vector<Entity> spawn_column_run_x(Game& g, int x, int y, PointFunction step, int n, const CellPredicate& pred) { throw_pending("spawn_column_run_x"); }
std::vector<Entity> spawn_column_runs_x(Game& g, int n, const CellPredicate& pred) { return {}; }
}  // namespace game
