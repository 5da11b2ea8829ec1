#pragma once
// What the input, the chord table, the player's actions, the turn driver and the kill screen
// ask of the other areas, as one table of functions.  A game starts with every entry bound to
// the real procedure (real_flow_services); tests replace single entries with small fakes to
// read the flow on its own.  Main thread only; the entries fail as the procedures they stand for.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/color.h"
#include "game/board/occupancy.h"
#include "game/combat/attack.h"
#include "game/combat/dash.h"
#include "game/spawning/gates.h"
#include "game/spawning/items.h"
#include "game/spawning/schedule.h"
#include "game/world/entity_model.h"

namespace game {

struct Game;

struct FlowServices {
  template <class R, class... A>
  using F = std::function<R(Game&, A...)>;

  // Board: hops and shakes, moves, occupancy, items, hearts, button hits.
  F<HopPtr, const Entity&, double, double> hop_x;           // entity, h, duration
  F<ShakePtr, const Entity&, double, double> shake_x;       // entity, duration, magnitude
  F<ShakePtr, const Entity&, double, double> shake_now_x;   // entity, duration, magnitude
  F<DuremePtr, const Entity&, double, const Pos&> move_pos_x;
  F<DuremePtr, const Entity&, double, const TweenEnd&> move_x_pos_case;
  F<DuremePtr, const Entity&, double, const Pos&> move_pos_regardless_of_stickyness_x;
  F<Occupant, double, double> living_thing_at;
  F<LivingPredicate, double, double> living_adjacent_to_predicate;
  F<DuremePtr, const DuremePtr&> update_monsters;
  F<void> update_items_on_board;
  F<void> update_full_health_markers;
  F<void> update_empty_health_markers;
  F<bool, int, int, int> buttons_handle_press;

  // Effects and splash texts.
  F<void, const std::string&, core::PackedColor, const assets::FontTable&> splash_now;
  F<void> reset_splash_queue;
  F<DuremePtr, const Entity&, const std::string&, core::PackedColor> pop_text;
  F<DuremePtr, const TweenEnd&, const TweenEnd&, double, int> absorb_effect;
  F<DuremePtr, const Entity&, Direction, double, std::optional<int>> bolt;  // duration, range
  F<DuremePtr> clear_dust_mark_effect;

  // Combat.
  F<DuremePtr, const Entity&, const Entity&, const AttackOptions&> attack_x;
  F<DuremePtr, const Entity&, const std::vector<Entity>&> attack_x_list;  // all at once
  F<std::vector<Entity>, const Entity&, Direction, std::optional<int>> bolt_ents;
  F<bool> player_alive_p;
  F<DuremePtr, const Entity&, Direction, double, double, const WallHandler&,
    const EntityHandler&>
      dash_x;  // length, speed, handlers
  F<DuremePtr, const Entity&, Direction, double> bone_chip_single_x;
  F<DuremePtr, const Entity&, Direction, bool> cloudy_eye_simple_x;
  F<void> breakdown_highlights;
  F<void> setup_bolt_highlights;
  F<void> setup_dash_highlights;
  F<void> setup_column_highlights;
  F<void, bool> setup_eyeball_shard_highlights;
  F<Entity, double, double> spawn_dust_circle_x;

  // Spawning: the schedule, the gates, columns, texts and the kill screen's button.
  F<void, std::int64_t> execute_spawn_scheme;
  F<SpawnAction, Spawner> spawn_at_empty_spot;
  F<void, std::int64_t> spawn_undead_knight_valkyrie_at_empty_position;
  F<GateRelease> gate_release_dureme;
  F<Entity, double, double, double> spawn_column_x;
  F<Entity, double, double, const std::string&, const TextOptions&> spawn_text;
  F<Entity> spawn_kill_screen_button;

  // Screens: the direction hints and the wait button, the lore viewer, a new game.
  F<void, double, double> cue_cardinal_hints;
  F<void> kill_cardinal_hints;
  F<void> cancel_button_to_wait_button;
  F<void, Direction> lore_slide;
  F<void> store_lore_indexes;
  F<void, const std::string&, double> periodically_refresh_text;
  F<void> reinit_game;
};

// Every entry bound to the procedure of the area that owns it.
FlowServices real_flow_services();

}  // namespace game
