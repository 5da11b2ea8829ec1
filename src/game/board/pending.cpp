// Procedures of this area that are not built yet: they throw, except those the empty game
// runs at start and every frame, which do nothing until they are built.
#include "game/pending.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "game/board/effects.h"
#include "game/board/splash.h"
#include "game/board/columns.h"

namespace game {
DuremePtr pop_text(Game& g, const Entity& e, const std::string& text, core::PackedColor colour, const assets::FontTable& font) { throw_pending("pop_text"); }
DuremePtr die_effect_x(Game& g, const Entity& e, std::optional<double> xfd, double yf, double duration) { throw_pending("die_effect_x"); }
DuremePtr hop_and_shake_x(Game& g, const std::vector<Entity>& entities, double hop_duration, double shake_duration) { throw_pending("hop_and_shake_x"); }
Pos get_apparent_position(Game& g, const Entity& e, bool copy) { throw_pending("get_apparent_position"); }
DuremePtr bolt(Game& g, const Entity& e, Direction d, double duration, std::optional<int> range) { throw_pending("bolt"); }
DuremePtr absorb_effect(Game& g, const TweenEnd& from, const TweenEnd& to, double speed, int count) { throw_pending("absorb_effect"); }
DuremePtr explode_effect(Game& g, double x, double y) { throw_pending("explode_effect"); }
DuremePtr tiny_explode_effect(Game& g, double x, double y) { throw_pending("tiny_explode_effect"); }
double arrow_angle(double x1, double y1, double x2, double y2) { throw_pending("arrow_angle"); }
DuremePtr arrow_effect(Game& g, double x1, double y1, double x2, double y2, std::optional<Sprite> sprite) { throw_pending("arrow_effect"); }
DuremePtr throw_effect(Game& g, double x1, double y1, double x2, double y2, double speed, const Sprite& sprite) { throw_pending("throw_effect"); }
DuremePtr clear_dust_mark_effect(Game& g) { throw_pending("clear_dust_mark_effect"); }
Entity make_pop_entity(Game& g) { throw_pending("make_pop_entity"); }
void reinit_pop_entity(Game& g, const Entity& e, const PopArgs& args) { throw_pending("reinit_pop_entity"); }
void deinit_pop_entity(Game& g, const Entity& e) { throw_pending("deinit_pop_entity"); }
Entity absorb_effect_entity_x(Game& g, double x, double y) { throw_pending("absorb_effect_entity_x"); }
void splash_now(Game& g, const std::string& text, core::PackedColor colour, const assets::FontTable& font) {}
void update_splash(Game& g) {}
void reset_splash_queue(Game& g) {}
Entity spawn_column_x(Game& g, double x, double y, double health) { throw_pending("spawn_column_x"); }
std::vector<Entity> spawn_column_run_x(Game& g, int x, int y, PointFunction step, int n, const CellPredicate& pred) { throw_pending("spawn_column_run_x"); }
std::vector<Entity> spawn_column_runs_x(Game& g, int n, const CellPredicate& pred) { return {}; }
Entity spawn_highlight_tile_x(Game& g, double x, double y, std::int64_t k) { throw_pending("spawn_highlight_tile_x"); }
Entity spawn_red_highlight_tile_x(Game& g, double x, double y, std::int64_t k) { throw_pending("spawn_red_highlight_tile_x"); }
Entity spawn_blue_highlight_tile_x(Game& g, double x, double y, std::int64_t k) { throw_pending("spawn_blue_highlight_tile_x"); }
}  // namespace game
