// The tutorial led by the game's hooks: its stages and cards in order, the stage stored at
// every transition, the timed cards, restarts of the program and of the game.
#include "game/screens/tutorial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ecs/registry.h"
#include "game/flow/new_game.h"
#include "game/game.h"
#include "game/world/hooks.h"
#include "game/world/positions.h"
#include "game/world/store.h"
#include "screens_fixture.h"
#include "support/log_capture.h"

namespace game_testing {
namespace {

using game::HookName;
using S = game::TutorialStage;

class TutorialTest : public ScreensTest {
 protected:
  std::optional<core::Value> stored_stage() {
    return stored_in_file(tutorial_db(), core::Value::symbol("stage"));
  }
  void store_stage(const char* keyword) {
    g().stores.db_set(tutorial_db(), core::Value::symbol("stage"), core::Value::keyword(keyword));
  }
  // The number (1 to 9) of the card on screen, or 0.
  int card() {
    const game::Entity& c = g().screens.tutorial.card;
    if (!c || !ecs::entity_has_component_p(c, game::c_sprite)) return 0;
    const auto& cards = g().screens.tutorial.cards;
    for (std::size_t i = 0; i < cards.size(); ++i)
      if (same_picture(ecs::entity_component(c, game::c_sprite), cards[i]))
        return static_cast<int>(i) + 1;
    return -1;
  }
  void hook(HookName h) { game::call_hook(g().hooks, h); }
  // Play for ms in frames of 100 ms (a frame may take up to 180 ms): the cards' timers are on
  // the game clock, and fewer frames keep the test quick.  A timer runs in the first frame that
  // ends after it is due, so "5 s later" is waited as 5.1 s.
  void wait(double ms) { run_for(ms, 100.0); }
};

TEST_F(TutorialTest, StagesAndCardsInOrderWithTheStageStoredAtEachStep) {
  EXPECT_EQ(stored_stage(), core::Value::keyword("begin"));  // written at start-up
  struct Step {
    const char* name;
    std::function<void()> act;
    int card;
    const char* stage;
  };
  const Step steps[] = {
      {"a game starts", [this] { start_game(); }, 1, "move"},
      // Out of order: nothing happens until the stage it serves.
      {"a bolt too early", [this] { hook(HookName::bolt); }, 1, "move"},
      {"an item too early", [this] { hook(HookName::any_item); }, 1, "move"},
      {"the first move", [this] { hook(HookName::move); }, 2, "column"},
      {"a second move", [this] { hook(HookName::move); }, 2, "column"},
      {"a column", [this] { hook(HookName::column); }, 3, "bolt"},
      {"the bolt", [this] { hook(HookName::bolt); }, 4, "bolt-notes"},
      {"4.8 s later", [this] { wait(4800.0); }, 4, "bolt-notes"},
      {"5 s later", [this] { wait(300.0); }, 5, "bolt-notes-2"},
      {"5 s more", [this] { wait(5100.0); }, 6, "bump"},
      {"a bump", [this] { hook(HookName::bump); }, 7, "bump"},
      {"5 s after the bump", [this] { wait(5100.0); }, 8, "items"},
      {"an item", [this] { hook(HookName::any_item); }, 9, "done"},
      {"4.8 s after the item", [this] { wait(4800.0); }, 9, "done"},
      {"5 s after the item", [this] { wait(300.0); }, 0, "done"},
      {"another game", [this] { hook(HookName::start); }, 0, "done"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(card(), step.card);
    EXPECT_EQ(stored_stage(), core::Value::keyword(step.stage));
  }
  EXPECT_FALSE(g().screens.tutorial.card);
  EXPECT_TRUE(game::tutorial_done_p(g()));
  // Every callback has left its hook; only the one that takes up waits stays at start:.
  for (HookName h :
       {HookName::move, HookName::bump, HookName::any_item, HookName::column, HookName::bolt})
    EXPECT_TRUE(game::get_hook(g().hooks, h).empty());
  EXPECT_EQ(game::get_hook(g().hooks, HookName::start).size(), 1u);
}

TEST_F(TutorialTest, CardsSlideInFromTheLeftOverTheBoard) {
  start_game();
  const game::Entity c = g().screens.tutorial.card;
  EXPECT_EQ(game::get_position_copy(c).x, -320.0);
  EXPECT_EQ(ecs::entity_component(c, game::c_offset), 300.0);
  run_for(150.0);
  EXPECT_GT(game::get_position_copy(c).x, -320.0);
  EXPECT_LT(game::get_position_copy(c).x, 0.0);
  run_for(200.0);
  EXPECT_EQ(game::get_position_copy(c).x, 0.0);
  EXPECT_EQ(game::get_position_copy(c).y, 0.0);
  // The next card replaces it.
  hook(HookName::move);
  EXPECT_FALSE(ecs::entity_has_component_p(c, game::c_sprite));
  EXPECT_EQ(card(), 2);
}

TEST_F(TutorialTest, LogsEachAdvance) {
  testing_support::LogCapture log;
  start_game();
  EXPECT_TRUE(log.contains("SYSTEM", "Advancing tutorial stage from begin: to move:"));
}

TEST_F(TutorialTest, AProgramStartResetsAnUnfinishedTutorial) {
  const char* unfinished[] = {"move", "bolt-notes", "bump", "items", "nonsense"};
  for (const char* stage : unfinished) {
    SCOPED_TRACE(stage);
    store_stage(stage);
    restart();
    EXPECT_EQ(stored_stage(), core::Value::keyword("begin"));
    start_game();
    EXPECT_EQ(card(), 1);
    EXPECT_EQ(stored_stage(), core::Value::keyword("move"));
  }
  // A finished tutorial stays finished and shows nothing.
  store_stage("done");
  restart();
  start_game();
  EXPECT_EQ(card(), 0);
  EXPECT_EQ(stored_stage(), core::Value::keyword("done"));
  EXPECT_TRUE(game::tutorial_done_p(g()));
  // No store at all is a first run.
  std::filesystem::remove(tutorial_db());
  restart();
  EXPECT_FALSE(game::tutorial_done_p(g()));
  EXPECT_EQ(game::get_tutorial_stage(g()), S::begin);
}

TEST_F(TutorialTest, AGameInterruptedAtTheBumpRestartsFromCardOneOnTheNextStart) {
  start_game();
  for (HookName h : {HookName::move, HookName::column, HookName::bolt}) hook(h);
  wait(10300.0);
  EXPECT_EQ(stored_stage(), core::Value::keyword("bump"));
  restart();  // the player quits and starts the program again
  start_game();
  EXPECT_EQ(card(), 1);
  hook(HookName::bump);  // the stage is begin: again: a bump shows nothing
  EXPECT_EQ(card(), 1);
  hook(HookName::move);
  EXPECT_EQ(card(), 2);
}

TEST_F(TutorialTest, ACardWaitingWhenThePlayerDiesGoesOnInTheNextGame) {
  const auto to_bolt = [this] {
    for (HookName h : {HookName::move, HookName::column, HookName::bolt}) hook(h);
  };
  struct Row {
    const char* name;
    std::function<void()> reach;
    int card_at_death;
    const char* stage_at_death;
    std::vector<std::pair<int, const char*>> next_game;  // card and stage 0 s, 5 s, 10 s in
  };
  const Row rows[] = {
      {"after the bolt",
       [&] {
         to_bolt();
         wait(1000.0);
       },
       4,
       "bolt-notes",
       {{4, "bolt-notes"}, {5, "bolt-notes-2"}, {6, "bump"}}},
      {"after the second card",
       [&] {
         to_bolt();
         wait(6000.0);
       },
       5,
       "bolt-notes-2",
       {{5, "bolt-notes-2"}, {6, "bump"}, {6, "bump"}}},
      {"after the bump",
       [&] {
         to_bolt();
         wait(10300.0);
         hook(HookName::bump);
         wait(1000.0);
       },
       7,
       "bump",
       {{7, "bump"}, {8, "items"}, {8, "items"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(tutorial_db());
    restart();
    start_game();
    row.reach();
    EXPECT_EQ(card(), row.card_at_death);
    EXPECT_EQ(stored_stage(), core::Value::keyword(row.stage_at_death));
    // The end of the game drops every timer and every entity; a new game is built.
    game::reset_simple_timeouts(g());
    game::reinit_game(g());
    for (std::size_t i = 0; i < row.next_game.size(); ++i) {
      SCOPED_TRACE(i);
      if (i > 0) wait(5100.0);
      EXPECT_EQ(card(), row.next_game[i].first);
      EXPECT_EQ(stored_stage(), core::Value::keyword(row.next_game[i].second));
    }
  }
}

TEST_F(TutorialTest, TheLastCardLeavesWithItsGame) {
  // items: is only reached in play; set it after the start-up reset.
  store_stage("items");
  start_game();
  hook(HookName::any_item);
  EXPECT_EQ(card(), 9);
  game::reset_simple_timeouts(g());
  game::reinit_game(g());
  EXPECT_EQ(card(), 0);
  wait(6000.0);
  EXPECT_EQ(card(), 0);
  EXPECT_EQ(stored_stage(), core::Value::keyword("done"));
}

TEST_F(TutorialTest, StageNames) {
  const S all[] = {S::begin,        S::move, S::column, S::bolt, S::bolt_notes,
                   S::bolt_notes_2, S::bump, S::items,  S::done};
  const char* names[] = {"begin:",        "move:", "column:", "bolt:", "bolt-notes:",
                         "bolt-notes-2:", "bump:", "items:",  "done:"};
  for (std::size_t i = 0; i < std::size(all); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(game::to_string(all[i]), names[i]);
    EXPECT_EQ(game::tutorial_stage_from_string(names[i]), all[i]);
    if (i + 1 < std::size(all)) {
      EXPECT_EQ(game::next_tutorial_stage(all[i]), all[i + 1]);
    }
  }
  EXPECT_EQ(game::next_tutorial_stage(S::done), std::nullopt);
  EXPECT_EQ(game::tutorial_stage_from_string("begin"), std::nullopt);
  // A stored value that is no stage reads as none, and advancing it writes nothing.
  store_stage("sideways");
  EXPECT_EQ(game::get_tutorial_stage(g()), std::nullopt);
  game::advance_tutorial_stage(g());
  EXPECT_EQ(stored_stage(), core::Value::keyword("sideways"));
  hook(HookName::start);
  EXPECT_EQ(card(), 0);
}

}  // namespace
}  // namespace game_testing
