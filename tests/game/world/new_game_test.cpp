/*
 * Builds whole games in the test fixture and checks the steps, the contents and the timing of a
 * new game. Two entry points are compared: game_init_procedure for the first game and reinit_game
 * for the later ones. The build trace calls back with the name of a step, which lets a test look
 * at the state between steps or script the random draws just before they are made. Game time moves
 * only as far as a test runs it, so timeouts and gliding hearts can be checked at chosen moments.
 */
#include "game/flow/new_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ecs/registry.h"
#include "game/flow/end_game.h"
#include "game/game.h"
#include "game/monsters/monster.h"
#include "game/screens/tutorial.h"
#include "game/support/fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;
namespace fs = std::filesystem;

class NewGame : public GameTest {
 protected:
  // Gives the due times alone, in the order the callback table holds them. They are in game time,
  // so a test can add a delay to now_ms and compare.
  std::vector<double> pending() const {
    std::vector<double> due;
    for (const auto& [t, callbacks] : game->callback_table) due.push_back(t);
    return due;
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and is
  // complete before the game looks for it. An existing script of the same name is replaced.
  void write_script(const std::string& name, const std::string& text) {
    fs::create_directories(dir.path() / "scripts");
    std::ofstream(dir.path() / "scripts" / (name + ".lua")) << text;
  }
  // The living things on the board: (kind, x, y, health), kind "player", "column" or the
  // monster's kind.
  struct Living {
    std::string kind;
    double x, y, health;
  };
  // Collects what the living_on_board system matches at this moment. A monster still waiting in a
  // gate does not appear, which the tests use to tell it from one that has entered.
  std::vector<Living> living() {
    std::vector<Living> all;
    ecs::system_for_each_entity(
        [&](const Entity& e, PosRef& p, double& h) {
          std::string kind = player_p(e) ? "player" : column_p(e) ? "column" : "other";
          // Comes after the first choice so that a monster's own kind replaces the general
          // "other".
          if (ecs::entity_has_component_p(e, c_monster))
            kind = ecs::entity_component(e, c_monster)->kind();
          all.push_back({kind, p->x, p->y, h});
        },
        g().sys.living_on_board);
    return all;
  }
};

// The order in which a game is built, read through the build trace; at chosen steps the
// effect of the steps before it is checked, so the trace cannot run ahead of the work.
TEST_F(NewGame, BuildsTheFirstAndALaterGameInTheirOrder) {
  // Each script leaves a mark that the trace can look for: the flag must be set by the init_game
  // step, and the counter must be 1 by the start hook.
  write_script("pre-init", "game.invincible_mode = true\n");
  write_script("post-init", "game.turn_counter = game.turn_counter + 1\n");
  int starts = 0;
  // Added once, before any game is built. The count of 2 expected in the later game shows that a
  // hook procedure outlives a rebuild.
  add_to_hook(g().hooks, HookName::start, make_hook_procedure([&] { ++starts; }));
  std::vector<std::string> trace;
  // Stays empty during the first game and is filled just before the second. The step that reads
  // it, "stop deathloop", belongs to the later game only.
  Entity old;
  std::size_t texts_before_taunt = 0;
  g().build_trace = [&](std::string_view name) {
    // The name is recorded before the checks, so a failed assertion, which leaves only this
    // lambda, cannot lose a trace entry.
    trace.emplace_back(name);
    SCOPED_TRACE(std::string(name));
    const ScreenState& s = g().screens;
    if (name == "init_game") {
      EXPECT_TRUE(g().invincible_mode) << "pre-init ran first";
    }
    if (name == "init_gates") {
      EXPECT_TRUE(g().floor);
    }
    if (name == "setup_board") {
      EXPECT_EQ(g().spawning.gates.size(), 72u);
    }
    if (name == "init_turn_counter_entity") {
      EXPECT_TRUE(g().the_player);
      EXPECT_EQ(g().spawning.full_gates.size(), 2u);
    }
    if (name == "init_column_button") {
      EXPECT_TRUE(s.turn_counter_entity);
    }
    if (name == "init_health_markers") {
      for (const Entity* b :
           {&s.column_button, &s.bolt_button, &s.wait_button, &s.skull_button, &s.dust_button,
            &s.chip_button, &s.entrails_button, &s.eyeball_button, &s.lore_button, &s.mute_button})
        EXPECT_TRUE(*b);
    }
    if (name == "update_empty_health_markers") {
      // The set of markers must exist but hold nothing yet: the step being announced is the one
      // that fills it, as the check for 12 at splash_now shows.
      ASSERT_TRUE(g().board.empty_health_markers);
      EXPECT_TRUE(g().board.empty_health_markers->empty());
    }
    if (name == "splash_now") {
      EXPECT_EQ(g().board.empty_health_markers->size(), 12u);
      // Remembers how many texts were shown before the splash. The music step comes after it and
      // must find exactly one more, the taunt.
      texts_before_taunt = g().shown_texts.size();
    }
    if (name == "update_music_state") {
      EXPECT_EQ(g().shown_texts.size(), texts_before_taunt + 1);
    }
    if (name == "call_hook start:") {
      EXPECT_EQ(g().turn_counter, 1) << "the counter starts at 0, then post-init ran";
    }
    if (name == "stop deathloop") {
      EXPECT_FALSE(ecs::entity_has_component_p(old, c_position));
    }
    if (name == "accept input") {
      EXPECT_EQ(starts, 2);
    }
  };
  game_init_procedure(g());

  // The steps both kinds of game share, kept in one list so that the two expected traces can
  // differ only in what surrounds it.
  const std::vector<std::string> game_build = {"clear_dust_mark",
                                               "init_pool",
                                               "init_floor",
                                               "init_gates",
                                               "setup_board",
                                               "spawn_player_x",
                                               "spawn_column_runs_x",
                                               "put_monster_in_gate spawn_skeleton_x",
                                               "put_monster_in_gate spawn_skeleton_x",
                                               "init_turn_counter_entity",
                                               "init_column_button",
                                               "init_bolt_button",
                                               "init_wait_button",
                                               "init_skull_button",
                                               "init_dust_button",
                                               "init_chip_button",
                                               "init_entrails_button",
                                               "init_eyeball_button",
                                               "init_lore_button",
                                               "init_mute_button",
                                               "init_health_markers",
                                               "update_empty_health_markers",
                                               "timeout_x 180 update_full_health_markers",
                                               "splash_now"};
  std::vector<std::string> first = {"init_pool", "maybe_load_script pre-init", "init_game",
                                    "start the clock"};
  first.insert(first.end(), game_build.begin(), game_build.end());
  first.insert(first.end(), {"timeout_x 3000 first_load", "update_music_state",
                             "maybe_load_script post-init", "call_hook start:"});
  EXPECT_EQ(trace, first);

  // A later game, after the first load is over, in lore-writing mode.
  run_for(3100);
  g().lore_writing_mode = true;
  old = ecs::entity({with(c_position, 1.0, 1.0)});
  // Drops the first game's steps, so the next comparison sees only what reinit_game does.
  trace.clear();
  reinit_game(g());
  // Compared with the first game, pre-init, the clock start and the first_load timeout are gone.
  // In their place come the clearing of the old game, the text refresh and the opening of input.
  std::vector<std::string> later = {"init_pool", "reset_all_systems_x", "stop deathloop",
                                    "init_game"};
  later.insert(later.end(), game_build.begin(), game_build.end());
  later.insert(later.end(), {"periodically_refresh_text", "update_music_state",
                             "maybe_load_script post-init", "call_hook start:", "accept input"});
  EXPECT_EQ(trace, later);
  g().lore_writing_mode = false;
}

// What a new game holds: the player with its start values in the middle, the starting column
// runs (kept in the bottom half while the tutorial runs), two skeletons waiting in gates, the
// hearts gliding into their rows and the opening taunt with its recording.
TEST_F(NewGame, StartsWithThePlayerColumnsTwoSkeletonsInGatesHeartsAndATaunt) {
  // Line and recording share an index: the cosmetic draw is scripted to k % 2 below, so k = 3
  // expects the second of each.
  const std::string lines[] = {"DIE, FOUL WIZARD!", "SHALL HE BLEED LIKE ALL MORTALS?"};
  const std::string voices[] = {"Dialog_Session_2016_mixdown_Die_Foul_Wizard",
                                "Dialog_Session_2016_mixdown_Shall_He_Bleed_Like_All_Mortals"};
  // The five values cover each result a draw below 5 can have. The first pass builds the first
  // game, the other four go through the end of the game before.
  for (std::int64_t k = 0; k < 5; ++k) {
    SCOPED_TRACE("column-run bound " + std::to_string(10 + k));
    std::size_t drawn = 0;
    // Scripts the draws at init_game, after the previous game and its kill screen have finished,
    // so nothing there can use them up. The texts are emptied at the same point, so the taunt
    // found later belongs to this game.
    g().build_trace = [&](std::string_view name) {
      if (name != "init_game") return;
      // The list of bounds keeps growing over the games; its length here is the index of this
      // game's first draw.
      drawn = rules.integer_bounds.size();
      rules.integers = {k};
      cosmetic.integers = {k % 2};
      g().shown_texts.clear();
      sound.calls.clear();
    };
    if (k == 0) {
      game_init_procedure(g());
    } else {
      // The way a later game comes: the end of the game, its kill screen, a key there.
      end_game(g(), nullptr);
      run_for(150);
      ASSERT_EQ(g().top_level_state, TopLevelState::kill_screen);
      run_for(400);
      end_kill_screen(g());
      run_for(320);
      // The new game has to be running before its contents are read, otherwise the checks below
      // would look at the end of the old one.
      ASSERT_EQ(g().top_level_state, TopLevelState::gameplay);
    }

    // The first draws of the rules stream: n = 10 + (below 5), then 5 + (below n) runs.
    ASSERT_GE(rules.integer_bounds.size(), drawn + 2);
    EXPECT_EQ(rules.integer_bounds[drawn], 5);
    // The second bound depends on the first draw: k = 3 gives n = 13, so the number of runs lies
    // between 5 and 17.
    EXPECT_EQ(rules.integer_bounds[drawn + 1], 10 + k);

    const Entity& p = g().the_player;
    ASSERT_TRUE(p);
    EXPECT_EQ(get_position(p)->x, 9.0);
    EXPECT_EQ(get_position(p)->y, 9.0);
    EXPECT_EQ(get_health(p), 10.0);
    EXPECT_EQ(get_health_cap(p), 12.0);
    const auto inv = get_inventory(p);
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->dust, 10);
    EXPECT_EQ(inv->chips, 5);
    EXPECT_EQ(inv->entrails, 1);
    EXPECT_EQ(inv->eyeballs, 2);
    EXPECT_EQ(inv->skulls, 0);

    int columns = 0, others = 0;
    for (const Living& l : living()) {
      if (l.kind == "player") continue;
      if (l.kind != "column") {
        ++others;
        continue;
      }
      ++columns;
      // Rows are counted downwards, so a larger y is lower on the screen and row 9 is the first of
      // the bottom half.
      EXPECT_GT(l.y, 8) << "a starting column above the middle during the tutorial";
      EXPECT_TRUE(l.health == 1 || l.health == 2) << l.health;
    }
    // The number of columns varies with the draws, so only their presence is required.
    EXPECT_GE(columns, 1);
    EXPECT_EQ(others, 0) << "no monster is on the board yet";

    ASSERT_EQ(g().spawning.full_gates.size(), 2u);
    for (const Entity& gate : g().spawning.full_gates) {
      // The gate's meta data holds the waiting monster as one alternative of a variant, so its
      // type is checked before std::get, which would throw on another.
      const auto m = get_meta_data(gate, MetaKey::monster);
      ASSERT_TRUE(m && std::holds_alternative<Entity>(*m));
      const Entity skeleton = std::get<Entity>(*m);
      EXPECT_EQ(ecs::entity_component(skeleton, c_monster)->kind(), "skeleton");
      // A waiting skeleton has neither health nor a place on the board. Its health of 2 is stashed
      // on the gate, beside the number of turns left.
      EXPECT_FALSE(ecs::entity_has_component_p(skeleton, c_health));
      EXPECT_FALSE(ecs::entity_has_component_p(skeleton, c_board_position));
      EXPECT_EQ(get_meta_number(gate, MetaKey::stashed_health), 2.0);
      EXPECT_EQ(get_meta_number(gate, MetaKey::turns_left), 3.0);
    }

    EXPECT_EQ(g().shown_texts, std::vector<std::string>{lines[k % 2]});
    // Outlines glide in at once (cap 12), the filled hearts after 180 ms, then hop.
    ASSERT_TRUE(g().board.empty_health_markers && g().board.full_health_markers);
    EXPECT_EQ(g().board.empty_health_markers->size(), 12u);
    // The set exists already but is empty, because the 180 ms timeout that fills it has not come
    // due.
    EXPECT_TRUE(g().board.full_health_markers->empty());
    const Entity first_outline = g().board.empty_health_markers->at(1);
    run_for(100);
    // The outline in slot 1 is on its way to x = 2.0, so after 100 ms it must be strictly between
    // -3 and 2.
    const double halfway = get_position(first_outline)->x;
    EXPECT_GT(halfway, -3.0);
    EXPECT_LT(halfway, 2.0);
    run_for(700);
    // By now 800 ms have passed, enough for the 180 ms delay and the movement after it. Ten filled
    // hearts match the health of 10, while the twelve outlines match the cap.
    EXPECT_EQ(g().board.full_health_markers->size(), 10u);
    for (const auto& [slot, heart] : *g().board.empty_health_markers) {
      SCOPED_TRACE(slot);
      // Slots count from 1: slot 1 rests at 2.0 and slot 12 at 2.0 + 0.5625 * 11 = 8.1875.
      EXPECT_DOUBLE_EQ(get_position(heart)->x, 2.0 + 0.5625 * (slot - 1));
    }
    for (const auto& [slot, heart] : *g().board.full_health_markers) {
      SCOPED_TRACE(slot);
      EXPECT_DOUBLE_EQ(get_position(heart)->x, 2.0 + 0.5625 * (slot - 1));
      EXPECT_DOUBLE_EQ(get_position(heart)->y, -1.6);
    }
    const auto played = sound.played();
    EXPECT_NE(std::find(played.begin(), played.end(), voices[k % 2]), played.end())
        << "the taunt is spoken";
  }
  // Once the tutorial is done the starting columns may stand anywhere.
  g().build_trace = nullptr;
  set_tutorial_stage_x(g(), TutorialStage::done);
  bool above = false;
  // One game need not place a column in the upper half, so up to three are built; the loop stops
  // at the first that does.
  for (int i = 0; i < 3 && !above; ++i) {
    reinit_game(g());
    for (const Living& l : living()) above = above || (l.kind == "column" && l.y <= 8);
  }
  EXPECT_TRUE(above);
}

TEST_F(NewGame, TheFirstGameStartsTheClock) {
  clock.ms = 5000;
  game_init_procedure(g());
  EXPECT_EQ(g().last_tick, 5000.0);
  // Game time starts at 0 whatever the clock shows. That is why the timeouts below are due at 180
  // and 3000, not at 5180 and 8000.
  EXPECT_EQ(g().now_ms, 0.0);
  // The health markers' first update and the end of the first load.
  EXPECT_EQ(pending(), (std::vector<double>{180.0, 3000.0}));
  EXPECT_TRUE(g().flow.first_load);
  // Goes just past the 3000 ms timeout that ends the first load.
  run_for(3001);
  EXPECT_FALSE(g().flow.first_load);
}

TEST_F(NewGame, AGameAfterTheKillScreenHasOnlyItsOwnTimeouts) {
  game_init_procedure(g());
  run_for(3100);
  timeout_x(g(), 50, [] { ADD_FAILURE() << "a timeout of the old game ran"; });
  // What the kill screen does: drop the timeouts and restart the clock.
  reset_simple_timeouts(g());
  init_time_info(g(), clock);
  // Long enough for the 50 ms timeout to fire had it survived. It also moves the game time away
  // from 0, so that a restarted clock could be told from a running one.
  run_for(200);
  const double before = g().now_ms;
  reinit_game(g());
  EXPECT_EQ(g().now_ms, before) << "a later game keeps the running clock";
  // Only the filling of the hearts is pending; a later game sets no first_load timeout.
  EXPECT_EQ(pending(), (std::vector<double>{before + 180.0}));
  EXPECT_TRUE(g().flow.accepting_input);
  EXPECT_FALSE(g().flow.buffering_input);
}

TEST_F(NewGame, ScriptsRunBeforeTheFirstGameAndAfterEachGame) {
  write_script("pre-init", "game.invincible_mode = true\n");
  write_script("post-init", "game.turn_counter = game.turn_counter + 1\n");
  int starts = 0;
  // Every game counts its turns from 0; post-init runs after that reset and before the start
  // hook.
  add_to_hook(g().hooks, HookName::start, make_hook_procedure([&] {
                ++starts;
                EXPECT_EQ(g().turn_counter, 1) << "the start hook runs after post-init";
              }));
  game_init_procedure(g());
  EXPECT_TRUE(g().invincible_mode);
  // Undoes what pre-init did, so a second run of it would show. The counter is set to 40 for the
  // same reason: reset and post-init must bring it to 1, not 41.
  g().invincible_mode = false;
  g().turn_counter = 40;
  reinit_game(g());
  EXPECT_FALSE(g().invincible_mode) << "pre-init runs once";
  EXPECT_EQ(g().turn_counter, 1);
  EXPECT_EQ(starts, 2);
}

TEST_F(NewGame, ReinitDropsTheOldGamesEntitiesAndStopsTheDeathLoop) {
  game_init_procedure(g());
  // Marks a death loop as playing under id 7, which the stop call must carry.
  g().sound.deathloop = 7;
  Entity old = ecs::entity({with(c_position, 1.0, 1.0), with(c_health, 3.0)});
  // Forgets the first game's sounds, so that entry 0 below is the first call made by reinit_game.
  sound.calls.clear();
  reinit_game(g());
  EXPECT_FALSE(ecs::entity_has_component_p(old, c_position));
  ASSERT_FALSE(sound.calls.empty());
  EXPECT_EQ(sound.calls[0].kind, SoundCall::Kind::stop);
  EXPECT_EQ(sound.calls[0].id, 7);
}

// Fixes the border between the halves: row 8 still counts as the top, rows 9 to 17 are the bottom.
TEST_F(NewGame, TheBottomHalfOfTheArena) {
  for (int y = 0; y < 18; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(position_in_bottom_half_of_arena(4, y), y > 8);
  }
}

}  // namespace
}  // namespace game_testing
