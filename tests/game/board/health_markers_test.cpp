/*
 * Drives the two rows of hearts above the board through a player's health and cap, and checks what
 * moves. The fixture gives the player health 10 and cap 10 and sets the markers up; update() then
 * starts the slides, and nothing moves until frames run the clock. Tests read the result back from
 * the marker maps as x positions, hop offsets and counts of running tweens. A change of health
 * therefore has to be followed by update() and enough clock time before the rows are compared.
 */
#include "game/board/health_markers.h"

#include <gtest/gtest.h>

#include "assets/images.h"
#include "game/board/board_fixture.h"
#include "game/board/movement.h"
#include "game/world/body.h"

namespace game_testing {
namespace {

using namespace game;

class HealthMarkers : public BoardTest {
 protected:
  HealthMarkers() {
    g().the_player = living(9, 9, 10);
    ecs::add_component(g().the_player, c_health_cap, 10.0);
    init_health_markers(g());
  }
  void update() {
    update_empty_health_markers(g());
    update_full_health_markers(g());
  }
  // Slots count from 1 and lie 0.5625 cells apart, so slot 1 is at 2.0 and slot 10 at 2.0 + 9 *
  // 0.5625 = 7.0625.
  static double slot(int k) { return 2.0 + (k - 1) * 0.5625; }
  // The x of each slot's marker.
  std::vector<double> row(const std::optional<std::map<int, Entity>>& markers) {
    std::vector<double> xs;
    // The map runs in key order, so index i of the result is heart i + 1. The optional must hold a
    // map here, as it is dereferenced unchecked.
    for (const auto& [k, m] : *markers) xs.push_back(get_position(m)->x);
    return xs;
  }
  std::vector<double> full() { return row(g().board.full_health_markers); }
  std::vector<double> empty() { return row(g().board.empty_health_markers); }
  // The lowest y each heart of the filled row reached while the clock ran for ms.
  std::vector<double> lowest_offsets(double ms) {
    // Up is negative y. A heart that never rises keeps its starting 0.0, which is how a test tells
    // that it did not hop.
    std::vector<double> low(g().board.full_health_markers->size(), 0.0);
    const double until = g().now_ms + ms;
    while (g().now_ms < until) {
      frame(20);
      std::size_t i = 0;
      for (const auto& [k, m] : *g().board.full_health_markers) {
        // A heart has no offset component until something offsets it, so reading one without
        // asking first would break on hearts that are still parked.
        if (ecs::entity_has_component_p(m, c_offset_position))
          low[i] = std::min(low[i], get_offset_position(m)->y);
        ++i;
      }
    }
    return low;
  }
  int tweens_running() {
    int n = 0;
    // A tween that was built but not started has no start time and is not counted.
    ecs::system_for_each_entity([&](const Entity&, Tween& tw) { n += tw.start_time ? 1 : 0; },
                                g().sys.tweening);
    return n;
  }
};

TEST_F(HealthMarkers, NewGameFillsBothRowsAndFilledHeartsHopOnArrival) {
  update();
  EXPECT_EQ(full().size(), 10u);
  EXPECT_EQ(empty().size(), 10u);
  EXPECT_EQ(full().front(), -3.0);  // they start parked
  const std::vector<double> low = lowest_offsets(420);
  std::vector<double> slots;
  for (int k = 1; k <= 10; ++k) slots.push_back(slot(k));
  EXPECT_EQ(full(), slots);
  EXPECT_EQ(empty(), slots);
  EXPECT_DOUBLE_EQ(slots.back(), 7.0625);
  for (double y : low) EXPECT_LT(y, -0.4);  // each filled heart hopped
  for (const auto& [k, m] : *g().board.empty_health_markers) {
    EXPECT_EQ(get_position(m)->y, -1.6);
    EXPECT_FALSE(ecs::entity_has_component_p(m, c_offset_position));  // outlines never hop
    EXPECT_EQ(std::get<Picture>(ecs::entity_component(m, c_sprite)).texture,
              assets::small_heart_empty_img.texture);
  }
  EXPECT_EQ(std::get<Picture>(ecs::entity_component(g().board.full_health_markers->at(1), c_sprite))
                .texture,
            assets::small_heart_health_bar_img.texture);
}

TEST_F(HealthMarkers, LosingAndHealingParkAndBringBackTheSameHearts) {
  update();
  run_for(420);
  // The handle is kept so that the end of the test can tell a heart brought back from a new one
  // put in its place.
  const Entity eighth = g().board.full_health_markers->at(8);
  damage(g().the_player, 3);
  update();
  run_for(250);
  std::vector<double> expected;
  for (int k = 1; k <= 7; ++k) expected.push_back(slot(k));
  // Health 10 - 3 = 7, so hearts 8 to 10 slide back to x = -3. They stay in the map, which is why
  // the row still has ten entries.
  expected.insert(expected.end(), {-3.0, -3.0, -3.0});
  EXPECT_EQ(full(), expected);
  EXPECT_EQ(empty().back(), slot(10));  // the outlines stay
  heal(g().the_player, 2);
  update();
  const std::vector<double> low = lowest_offsets(420);
  // Health 7 + 2 = 9 brings back hearts 8 and 9, at indexes 7 and 8. Heart 10 stays parked, so its
  // lowest offset must be exactly 0.
  expected[7] = slot(8);
  expected[8] = slot(9);
  EXPECT_EQ(full(), expected);
  EXPECT_LT(low[7], -0.4);
  EXPECT_LT(low[8], -0.4);
  EXPECT_EQ(low[9], 0.0);
  EXPECT_EQ(g().board.full_health_markers->at(8), eighth);
  EXPECT_EQ(g().board.full_health_markers->size(), 10u);
}

TEST_F(HealthMarkers, RaisingTheCapAddsAnOutlineSlot) {
  update();
  run_for(420);
  invigorate(g().the_player, 1);
  update();
  EXPECT_EQ(g().board.empty_health_markers->size(), 11u);
  // The ten older outlines already stand in their slots, so the one running tween is the new
  // outline's slide to 2.0 + 10 * 0.5625 = 7.625.
  EXPECT_EQ(tweens_running(), 1);
  run_for(250);
  EXPECT_EQ(empty().back(), slot(11));
  EXPECT_EQ(full().size(), 10u);
}

TEST_F(HealthMarkers, UpdateWithNothingChangedStartsNothing) {
  update();
  run_for(420);
  update();
  // The first update's slides and hops are over after 420 ms, so anything counted here would have
  // been started by the second update.
  EXPECT_EQ(tweens_running(), 0);
  EXPECT_EQ(ecs::system_count_entities(g().sys.hopping), 0);
}

TEST_F(HealthMarkers, PooledHeartsAreParkedWhenMadeAndReset) {
  Entity m = create_full_marker(g());
  EXPECT_EQ(get_position(m)->x, -3.0);
  EXPECT_EQ(get_position(m)->y, -1.6);
  set_position(m, 4.0, 4.0);
  reset_health_marker_entity(g(), m);
  EXPECT_EQ(get_position(m)->x, -3.0);
  Pos screen;
  ecs::entity_component(m, c_transform)(*get_position(m), screen);
  // The cell y of -1.6 gives 447 + 25.6 = 472.6: a negative cell y comes out as a larger screen y.
  EXPECT_DOUBLE_EQ(screen.y, 447.0 + 16.0 * 1.6);  // above the board
}

}  // namespace
}  // namespace game_testing
