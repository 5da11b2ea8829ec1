/*
 * Builds a game whose flow talks to recording lambdas, then drives it by queued events and frames.
 * Construction and restart both end in install, which puts a player and a shared button entity
 * into the current game and overwrites its flow services. A test then queues input, runs frames
 * until the turn settles, and compares the lines gathered in calls. Several lambdas read fixture
 * fields such as action_ms when they are called, so a test may change those between turns without
 * installing again.
 */
#include "flow_fixture.h"

#include <cmath>
#include <sstream>

#include "core/events.h"
#include "ecs/system.h"
#include "game/board/dust_mark.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"

namespace game_testing {

using namespace game;

// Returned unstarted: the ms count from the start, not from this call. The start procedure belongs
// to the dureme, so it holds a weak pointer; a strong one would make the dureme own itself.
DuremePtr timed_dureme(Game& g, double ms) {
  DuremePtr d = make_dureme_x(g);
  std::weak_ptr<Dureme> weak = d;
  on_start(d, Procedure([&g, weak, ms] {
    // The pending timeout keeps the running dureme alive, as a real animation's carrier does.
    if (auto self = weak.lock()) timeout_x(g, ms, [self] { end_x(self); });
  }));
  return d;
}

namespace {

// Streaming prints whole doubles without decimals, so (9.0, 8.0) gives "9,8", where std::to_string
// would give "9.000000".
std::string cell(double x, double y) {
  std::ostringstream out;
  out << x << "," << y;
  return out.str();
}

// The null and component checks come first because the health is read only after them. Zero health
// or a pending deletion already counts as not living, even while the entity still exists.
bool living_p(const Entity& e) {
  return e && ecs::entity_has_component_p(e, c_health) &&
         ecs::entity_has_component_p(e, c_board_position) &&
         ecs::entity_component(e, c_health) > 0 && !ecs::entity_has_tag_p(e, t_to_delete);
}

// A cell off the board gives no entity and the out-of-bounds flag; an empty cell on it gives
// neither. Coordinates are compared exactly, which suits whole-numbered cells.
Occupant occupant(Game& g, double x, double y) {
  if (!point_on_board_p(x, y)) return Occupant{nullptr, true};
  Occupant r;
  ecs::system_for_each_entity(
      [&](const Entity& e, const PosRef& p, double) {
        // The loop visits the whole system, so the test on r.entity keeps the first match when two
        // living things share a cell.
        if (!r.entity && p->x == x && p->y == y && living_p(e)) r.entity = e;
      },
      g.sys.living_on_board);
  return r;
}

// Same scheme as timed_dureme, but it keeps the concrete type, since the hop and shake services
// must return a Hop or a Shake.
template <class T>
std::shared_ptr<T> timed(Game& g, double ms) {
  auto d = make_dureme_of<T>(g);
  std::weak_ptr<T> weak = d;
  on_start(d, Procedure([&g, weak, ms] {
    // The pending timeout keeps the running dureme alive, as a real animation's carrier does.
    if (auto self = weak.lock()) timeout_x(g, ms, [self] { end_x(self); });
  }));
  return d;
}

}  // namespace

FlowTest::FlowTest() {
  install();
}

// The handles into the old game are dropped before it is destroyed, and it is destroyed before its
// successor is built. action_ms keeps whatever value the test gave it.
void FlowTest::restart() {
  calls.clear();
  monsters_dureme = nullptr;
  gates_near = false;
  button_mark.reset();
  game.reset();
  game = std::make_unique<Game>(Seams{clock, rules, cosmetic, canvas, sound},
                                GameOptions{dir.path().string()});
  install();
}

void FlowTest::install() {
  Game& gm = g();
  button_mark = ecs::entity({with(c_position, 0.0, 0.0)});
  ScreenState& sc = gm.screens;
  // All eight buttons are one entity, so a logged shake cannot tell which button was meant.
  sc.column_button = sc.wait_button = sc.bolt_button = sc.skull_button = sc.dust_button =
      sc.chip_button = sc.entrails_button = sc.eyeball_button = button_mark;
  // The counts leave most items usable at once, while zero skulls gives the case of an item the
  // player lacks.
  gm.the_player = ecs::entity(
      {with(c_position, 9.0, 9.0), with(c_board_position, 9.0, 9.0), with(c_health, 10.0),
       with(c_health_cap, 10.0),
       with(c_inventory, Inventory{.dust = 10, .chips = 5, .entrails = 1, .skulls = 0, .eyeballs = 2}),
       with(t_player)});

  FlowServices& s = gm.flow.services;
  // Each service copies this closure and with it the fixture pointer, so games made by restart
  // write to the same list.
  auto log = [this](std::string line) { calls.push_back(std::move(line)); };

  s.hop_x = [log](Game& gg, const Entity&, double, double ms) {
    log("hop");
    return timed<Hop>(gg, ms);
  };
  // The duration is cut to an int but the magnitude keeps six decimals: 200.0 and 3.0 give "shake
  // 200 3.000000".
  s.shake_x = [log](Game& gg, const Entity&, double ms, double m) {
    log("shake " + std::to_string(static_cast<int>(ms)) + " " + std::to_string(m));
    return timed<Shake>(gg, ms);
  };
  // Unlike shake_x, which hands back an unstarted shake, this one is already running when the
  // caller gets it.
  s.shake_now_x = [log](Game& gg, const Entity&, double ms, double m) {
    log("shake_now " + std::to_string(static_cast<int>(ms)) + " " + std::to_string(m));
    ShakePtr sh = timed<Shake>(gg, ms);
    start_x(sh);
    return sh;
  };
  // Both positions jump to the target during the call, before the returned dureme starts. Later
  // occupancy checks in the same turn therefore see the new cell, and the dureme only takes up
  // time.
  auto move = [log](const char* name) {
    return [log, name](Game& gg, const Entity& e, double ms, const Pos& t) {
      log(std::string(name) + " " + cell(t.x, t.y));
      set_board_position_pair(e, t.x, t.y);
      set_position_pair(e, t.x, t.y);
      return timed_dureme(gg, ms);
    };
  };
  s.move_pos_x = move("move_pos_x");
  s.move_pos_regardless_of_stickyness_x = move("move_pos_regardless_of_stickyness_x");
  // std::get throws if the tween end holds anything but a Pos.
  s.move_x_pos_case = [move](Game& gg, const Entity& e, double ms, const TweenEnd& t) {
    return move("move_x_pos_case")(gg, e, ms, std::get<Pos>(t));
  };
  s.living_thing_at = [](Game& gg, double x, double y) { return occupant(gg, x, y); };
  s.living_adjacent_to_predicate = [](Game&, double x, double y) -> LivingPredicate {
    // A sum of exactly 1 admits the four orthogonal neighbours: a diagonal gives 1 + 1 = 2 and the
    // cell itself 0. Columns are refused even when adjacent.
    return [x, y](const Entity& e, const PosRef& p, double) {
      if (ecs::entity_has_tag_p(e, t_column)) return false;
      return std::abs(p->x - x) + std::abs(p->y - y) == 1.0;
    };
  };
  s.update_monsters = [this, log](Game& gg, const DuremePtr&) {
    log("update_monsters");
    // The same object is returned on each call while the field is set, so a test clears it before
    // a further turn needs a fresh animation.
    return monsters_dureme ? monsters_dureme : trivial_dureme(gg);
  };
  s.update_items_on_board = [log](Game&) { log("update_items_on_board"); };
  s.update_full_health_markers = [log](Game&) { log("update_full_health_markers"); };
  s.update_empty_health_markers = [log](Game&) { log("update_empty_health_markers"); };
  s.buttons_handle_press = [log](Game&, int t, int x, int y) {
    log("tap " + std::to_string(t) + " " + std::to_string(x) + " " + std::to_string(y));
    return false;
  };

  // The font is recognised by its address. The text also goes to shown_texts, as the flow's tests
  // may look in either place.
  s.splash_now = [log](Game& gg, const std::string& text, core::PackedColor c,
                       const assets::FontTable& f) {
    log("splash " + text + (c == core::White ? "" : " coloured") +
        (&f == &assets::ascii_14_fnt ? " small" : ""));
    gg.shown_texts.push_back(text);
  };
  s.reset_splash_queue = [log](Game&) { log("reset_splash_queue"); };
  s.pop_text = [log](Game& gg, const Entity&, const std::string& text, core::PackedColor c) {
    log("pop " + text + (c == core::SkyBlue ? " skyblue" : c == core::Red ? " red" : ""));
    gg.shown_texts.push_back(text);
    return trivial_dureme(gg);
  };
  s.absorb_effect = [log](Game& gg, const TweenEnd&, const TweenEnd&, double, int n) {
    log("absorb " + std::to_string(n));
    return trivial_dureme(gg);
  };
  // Logs and takes time but hurts nobody; the targets come from bolt_ents. A missing range is
  // logged as -1.
  s.bolt = [log](Game& gg, const Entity&, Direction d, double ms, std::optional<int> range) {
    log("bolt " + to_string(d) + " " + std::to_string(range.value_or(-1)));
    return timed_dureme(gg, ms);
  };
  s.clear_dust_mark_effect = [log](Game& gg) {
    log("clear_dust_mark_effect");
    // The call is logged at once, but clearing the mark is left to the procedure inside the
    // dureme.
    return duremeify(gg, [&gg]() -> DuremePtr {
      clear_dust_mark(gg);
      return nullptr;
    });
  };

  // The cell is read before the damage is dealt. A thing with the default 2 health survives one
  // such hit and is dead after the second.
  s.attack_x = [log](Game& gg, const Entity&, const Entity& t, const AttackOptions& o) {
    const Pos p = get_board_position_copy(t);
    log("attack " + cell(p.x, p.y) +
        (o.ersatz_attack ? " magic " + std::to_string(static_cast<int>(o.ersatz_attack->magic))
                         : ""));
    damage(t, 1.0);
    return trivial_dureme(gg);
  };
  s.attack_x_list = [log](Game& gg, const Entity&, const std::vector<Entity>& ts) {
    log("attack_list " + std::to_string(ts.size()));
    for (const Entity& t : ts) damage(t, 1.0);
    return trivial_dureme(gg);
  };
  // Starts one cell ahead, so the shooter is never among the hits. Living things do not stop the
  // line, but the board's edge or a blocking entity does, and the blocker itself is not returned.
  s.bolt_ents = [](Game& gg, const Entity& e, Direction d, std::optional<int> range) {
    std::vector<Entity> hits;
    Pos p = direction_to_next_pos(d)(get_board_position_copy(e));
    // Without a range six cells are searched: from (9, 9) to the left, x runs from 8 down to 3.
    for (int n = range.value_or(6); n > 0; --n, p = direction_to_next_pos(d)(p)) {
      const Occupant r = occupant(gg, p.x, p.y);
      if (r.out_of_bounds() || (r.entity && ecs::entity_has_tag_p(r.entity, t_blocking))) break;
      if (r.entity) hits.push_back(r.entity);
    }
    return hits;
  };
  s.player_alive_p = [](Game& gg) {
    // A player whose health component is gone counts as dead, and the check keeps the health from
    // being read then.
    return ecs::entity_has_component_p(gg.the_player, c_health) && get_health(gg.the_player) > 0;
  };
  // The player stays put and neither handler is called, so only the log shows that a dash took
  // place.
  s.dash_x = [this, log](Game& gg, const Entity&, Direction d, double length, double speed,
                         const WallHandler&, const EntityHandler&) {
    std::ostringstream out;
    out << "dash " << to_string(d) << " " << length << " " << speed;
    log(out.str());
    return timed_dureme(gg, action_ms);
  };
  s.bone_chip_single_x = [this, log](Game& gg, const Entity&, Direction d, double) {
    log("chip " + to_string(d));
    return timed_dureme(gg, action_ms);
  };
  s.cloudy_eye_simple_x = [this, log](Game& gg, const Entity&, Direction d, bool explode) {
    log("cloudy_eye " + to_string(d) + (explode ? " explode" : ""));
    return timed_dureme(gg, action_ms);
  };
  s.breakdown_highlights = [log](Game&) { log("breakdown_highlights"); };
  s.setup_bolt_highlights = [log](Game&) { log("setup_bolt_highlights"); };
  s.setup_dash_highlights = [log](Game&) { log("setup_dash_highlights"); };
  s.setup_column_highlights = [log](Game&) { log("setup_column_highlights"); };
  s.setup_eyeball_shard_highlights = [log](Game&, bool eye) {
    log(std::string("setup_eyeball_shard_highlights") + (eye ? " eyeball" : ""));
  };
  s.spawn_dust_circle_x = [log](Game&, double x, double y) {
    log("dust_circle " + cell(x, y));
    // With no health component the circle fails living_p, so it never occupies its cell.
    return ecs::entity({with(c_position, x, y), with(c_board_position, x, y)});
  };

  s.execute_spawn_scheme = [log](Game&, std::int64_t turn) {
    log("execute_spawn_scheme " + std::to_string(turn));
  };
  s.spawn_at_empty_spot = [log](Game&, Spawner) -> SpawnAction {
    // The line is written when the returned action runs with its turn; merely asking for the
    // action leaves no trace.
    return [log](std::int64_t turn) { log("spawn_at_empty_spot " + std::to_string(turn)); };
  };
  s.spawn_undead_knight_valkyrie_at_empty_position = [log](Game&, std::int64_t turn) {
    log("knight_valkyrie " + std::to_string(turn));
  };
  s.gate_release_dureme = [this, log](Game& gg) {
    log("gate_release_dureme");
    return GateRelease{gates_near, trivial_dureme(gg)};
  };
  s.spawn_column_x = [this, log](Game&, double x, double y, double health) {
    log("column " + cell(x, y));
    Entity c = column(x, y);
    // column() gives 3 health, so the value asked for has to be written over it.
    ecs::entity_component(c, c_health) = health;
    return c;
  };
  s.spawn_text = [log](Game&, double x, double y, const std::string& text, const TextOptions& o) {
    log("text " + text + " at " + cell(x, y) +
        (o.justify == Justify::center ? " centred" : "") +
        (o.transform == null_transform_x ? " on screen" : ""));
    return ecs::entity({with(c_position, x, y)});
  };
  s.spawn_kill_screen_button = [log](Game&) {
    log("kill_screen_button");
    return ecs::entity({with(c_position, 0.0, 0.0)});
  };

  // The flag matters as well as the log: while waiting_cancel is set, the space key means cancel
  // instead of pass. kill_cardinal_hints clears it again.
  s.cue_cardinal_hints = [log](Game& gg, double x, double y) {
    log("cue_cardinal_hints " + cell(x, y));
    gg.screens.waiting_cancel = true;
  };
  s.kill_cardinal_hints = [log](Game& gg) {
    log("kill_cardinal_hints");
    gg.screens.waiting_cancel = false;
  };
  s.cancel_button_to_wait_button = [log](Game&) { log("cancel_button_to_wait_button"); };
  s.lore_slide = [log](Game&, Direction d) { log("lore_slide " + to_string(d)); };
  s.store_lore_indexes = [log](Game&) { log("store_lore_indexes"); };
  s.periodically_refresh_text = [log](Game&, const std::string& path, double ms) {
    // Only the file name is logged, which keeps the temporary directory out of the expected lines.
    // With no slash, rfind's npos plus 1 wraps to 0 and the whole path is kept.
    log("periodically_refresh_text " + path.substr(path.rfind('/') + 1) + " " +
        std::to_string(static_cast<int>(ms)));
  };
  s.reinit_game = [log](Game&) { log("reinit_game"); };
}

void FlowTest::key(int k, double ms) {
  queue_input_event(g(), core::EVENT_KEYPRESS, k, 0);
  frame(ms);
}

// The press codes of successive buttons lie two apart, so button 3 is the first code plus 4;
// release uses the same step from its own base.
void FlowTest::press(int x, int y, int button) {
  queue_input_event(g(), core::EVENT_BUTTON1DOWN + 2 * (button - 1), x, y);
  frame();
}

void FlowTest::release(int x, int y, int button) {
  queue_input_event(g(), core::EVENT_BUTTON1UP + 2 * (button - 1), x, y);
  frame();
}

// Returns at once when no turn is playing. The limit keeps an animation that never ends from
// hanging the test, so buffering_input can still be true afterwards.
void FlowTest::settle(double limit) {
  const double until = g().now_ms + limit;
  while (g().flow.buffering_input && g().now_ms < until) frame();
}

Entity FlowTest::thing(double x, double y, double health) {
  return ecs::entity({with(c_position, x, y), with(c_board_position, x, y),
                      with(c_health, health)});
}

// t_blocking ends a bolt's line in bolt_ents, and t_column keeps the column out of the adjacency
// predicate.
Entity FlowTest::column(double x, double y) {
  Entity c = thing(x, y, 3.0);
  ecs::add_component(c, t_column);
  ecs::add_component(c, t_blocking);
  return c;
}

Pos FlowTest::player_cell() {
  return get_board_position_copy(g().the_player);
}

double FlowTest::player_health() {
  return get_health(g().the_player);
}

// Returns a copy, so a test can hold it and compare it with the inventory after a turn.
Inventory FlowTest::inventory() {
  return *get_inventory(g().the_player);
}

// Searching backwards from position 0 can match only at the start of the line. A bare "attack"
// also finds "attack_list 2"; a trailing space tells them apart. Call order is kept.
std::vector<std::string> FlowTest::calls_of(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

}  // namespace game_testing
