/*
 * Checks which board cells the set-up procedures mark around the player, in what colour and at
 * what animation phase. The tests place a player and things, call a set-up, and compare the tiles
 * in g().combat.highlights, turned into short texts by marks(), with texts built by mark(). That
 * optional list is the shared state: a set-up fills it, and breakdown_highlights deletes the tiles
 * and resets it, which has to happen before another set can be made. One more test looks at the
 * dust circle.
 */
#include "game/combat/highlights.h"

#include <gtest/gtest.h>

#include <sstream>

#include "game/combat/combat_fixture.h"
#include "game/world/geometry.h"

namespace game_testing {
namespace {

using namespace game;

class Highlights : public CombatTest {
 protected:
  // The marks as "x,y:colour:phase" (phase taken modulo 16, as the tiles show it), in the
  // order they were made.  Colours: n (normal), r (red), b (blue).
  std::vector<std::string> marks() {
    std::vector<std::string> out;
    // A list that is not set and one that is empty both come out empty here, so a test that cares
    // about the difference looks at the optional itself.
    if (!g().combat.highlights) return out;
    for (const Entity& t : *g().combat.highlights) {
      const Frames& frames = ecs::entity_component(t, c_animation_cycle).frames;
      // A tile whose frames match no table comes out as "?" with phase -1, which mark() can never
      // build, so it fails a comparison instead of being dropped.
      std::string colour = "?";
      std::int64_t k = -1;
      const std::pair<const char*, const std::vector<Frames>*> tables[] = {
          {"n", &g().tables.highlight_frames_rotations},
          {"r", &g().tables.red_highlight_frames_rotations},
          {"b", &g().tables.blue_highlight_frames_rotations}};
      // Colour and phase are found backwards from the frames: the table that holds the same frame
      // list gives the letter, and the index in it gives the phase. The search does not stop at a
      // match, so the last one would win if two rotations were equal.
      for (auto [name, rotations] : tables)
        for (std::size_t i = 0; i < rotations->size(); ++i)
          if ((*rotations)[i] == frames) {
            colour = name;
            k = static_cast<std::int64_t>(i);
          }
      const Pos p = drawn(t);
      std::ostringstream s;
      s << p.x << "," << p.y << ":" << colour << ":" << k;
      out.push_back(s.str());
    }
    return out;
  }
  // The marks whose cell passes the filter.
  std::vector<std::string> marks_where(const std::function<bool(double, double)>& keep) {
    std::vector<std::string> out;
    for (const std::string& m : marks()) {
      std::istringstream s(m);
      double x = 0, y = 0;
      char comma = 0;
      // Reading stops at the colon after y: "8,7:n:10" gives 8 and 7, and the colour and phase
      // stay unread.
      s >> x >> comma >> y;
      if (keep(x, y)) out.push_back(m);
    }
    return out;
  }
  // The tests write phases as offsets of zero or less, while marks() finds a table index.
  // floor_mod brings them to the same form: -6 becomes 10, and 0 stays 0.
  static std::string mark(double x, double y, const char* colour, std::int64_t phase) {
    std::ostringstream s;
    s << x << "," << y << ":" << colour << ":" << floor_mod(phase, std::int64_t{16});
    return s.str();
  }
};

// The phase is the distance minus seven: -6 beside the player, -1 on the sixth and last cell. A
// creature's cell turns red and the line runs on behind it, while the column and the blocking
// knight end the line one cell short and get no mark themselves.
TEST_F(Highlights, BoltMarksStopBeforeABlockerAndRedOnThingsStruck) {
  player(8, 8);
  column(8, 5);               // three cells up
  creature(6, 8, 1);          // two cells left
  Entity knight = creature(8, 11, 2);
  ecs::add_component(knight, t_blocking);  // a blocking thing that is no column
  setup_bolt_highlights(g());
  auto column_x = [](double x, double) { return x == 8; };
  auto row_y = [](double, double y) { return y == 8; };
  EXPECT_EQ(marks_where([&](double x, double y) { return column_x(x, y) && y < 8; }),
            (std::vector<std::string>{mark(8, 7, "n", -6), mark(8, 6, "n", -5)}));
  EXPECT_EQ(marks_where([&](double x, double y) { return column_x(x, y) && y > 8; }),
            (std::vector<std::string>{mark(8, 9, "n", -6), mark(8, 10, "n", -5)}));
  EXPECT_EQ(marks_where([&](double x, double y) { return row_y(x, y) && x < 8; }),
            (std::vector<std::string>{mark(7, 8, "n", -6), mark(6, 8, "r", -5),
                                      mark(5, 8, "n", -4), mark(4, 8, "n", -3),
                                      mark(3, 8, "n", -2), mark(2, 8, "n", -1)}));
  // Nothing stands on this side, so the line has its full reach, cells 9 to 14.
  EXPECT_EQ(marks_where([&](double x, double y) { return row_y(x, y) && x > 8; }).size(), 6u);
}

TEST_F(Highlights, BoltMarksReachNineOnTheDustMarkAndStopAtTheEdge) {
  player(14, 8);
  dust_mark(14, 8);
  setup_bolt_highlights(g());
  // To the left the nine cells are 13 down to 5; to the right the last column, 17, ends the line
  // after three.
  EXPECT_EQ(marks_where([](double x, double y) { return y == 8 && x < 14; }).size(), 9u);
  EXPECT_EQ(marks_where([](double x, double y) { return y == 8 && x > 14; }).size(), 3u);
}

// A dash reaches four cells, and the phase is the distance minus four. Unlike a bolt it ends at
// the first obstacle and marks it red: upwards the creature at y 5 has the last mark, and y 4 gets
// none.
TEST_F(Highlights, DashMarks) {
  player(17, 8);
  creature(17, 5, 1);  // on the third cell up
  setup_dash_highlights(g());
  // Right, from next to the edge: the wall cell outside the board, in red, and nothing else.
  EXPECT_EQ(marks_where([](double x, double) { return x > 17; }),
            (std::vector<std::string>{mark(18, 8, "r", -3)}));
  EXPECT_EQ(marks_where([](double x, double y) { return x == 17 && y < 8; }),
            (std::vector<std::string>{mark(17, 7, "n", -3), mark(17, 6, "n", -2),
                                      mark(17, 5, "r", -1)}));
  // Left: four free cells, the last at phase 0.
  EXPECT_EQ(marks_where([](double x, double) { return x < 17; }),
            (std::vector<std::string>{mark(16, 8, "n", -3), mark(15, 8, "n", -2),
                                      mark(14, 8, "n", -1), mark(13, 8, "n", 0)}));
}

TEST_F(Highlights, ColumnMarks) {
  player(8, 8);
  creature(9, 8, 1);  // adjacent on the right
  setup_column_highlights(g());
  // Without the dust mark only the free neighbouring cells count, in the order up, down, left,
  // right; the creature takes the right one out.
  EXPECT_EQ(marks(), (std::vector<std::string>{mark(8, 7, "n", -1), mark(8, 9, "n", -1),
                                               mark(7, 8, "n", -1)}));
  breakdown_highlights(g());
  dust_mark(8, 8);
  creature(8, 3, 1);
  // On the dust mark a run of up to six cells is shown, with the phases of a bolt. The creature at
  // y 3 ends it, unmarked, after y 4.
  setup_column_highlights(g());
  EXPECT_EQ(marks_where([](double x, double y) { return x == 8 && y < 8; }),
            (std::vector<std::string>{mark(8, 7, "n", -6), mark(8, 6, "n", -5),
                                      mark(8, 5, "n", -4), mark(8, 4, "n", -3)}));
  EXPECT_EQ(marks_where([](double x, double y) { return x == 8 && y > 8; }).size(), 6u);
}

TEST_F(Highlights, ChipMarksOnlyTheTargets) {
  player(8, 8);
  setup_eyeball_shard_highlights(g());
  // With no target the list is set but empty, and that already counts as set up: the next call
  // leaves it alone although a creature has arrived.
  ASSERT_TRUE(g().combat.highlights);
  EXPECT_TRUE(g().combat.highlights->empty());
  creature(8, 2, 1);
  setup_eyeball_shard_highlights(g());  // marks already set: nothing changes
  EXPECT_TRUE(g().combat.highlights->empty());
  breakdown_highlights(g());
  EXPECT_FALSE(g().combat.highlights);
  // Two creatures stand on the right and only the nearer one, at x 12, gets a mark. Its phase
  // comes from the direction and not the distance, so -3 shows as 13.
  creature(15, 8, 1);
  creature(12, 8, 1);
  setup_eyeball_shard_highlights(g());
  // Directions up, down, left, right with phases 0, -1, -2, -3.
  EXPECT_EQ(marks(), (std::vector<std::string>{mark(8, 2, "r", 0), mark(12, 8, "r", -3)}));
}

// The player's cell is marked at phase 0 with or without a target, and it comes after the targets.
// The creature below has the phase of its direction, -1, shown as 15.
TEST_F(Highlights, EyeMarksThePlayersCellInBlue) {
  player(8, 8);
  setup_eyeball_shard_highlights(g(), true);
  EXPECT_EQ(marks(), std::vector<std::string>{mark(8, 8, "b", 0)});
  breakdown_highlights(g());
  creature(8, 12, 1);
  setup_eyeball_shard_highlights(g(), true);
  EXPECT_EQ(marks(), (std::vector<std::string>{mark(8, 12, "b", -1), mark(8, 8, "b", 0)}));
}

TEST_F(Highlights, BreakdownDeletesTheTiles) {
  player(8, 8);
  setup_bolt_highlights(g());
  // This is a copy, because the breakdown resets the list and the tiles are still examined
  // afterwards. Six free cells in each of four directions make 24.
  const std::vector<Entity> tiles = *g().combat.highlights;
  ASSERT_EQ(tiles.size(), 24u);
  // Counted while the tiles are up, so the sprites that are not marks cancel out in the comparison
  // below.
  const int drawn_with = ecs::system_count_entities(g().sys.drawn_sprites);
  breakdown_highlights(g());
  EXPECT_FALSE(g().combat.highlights);
  EXPECT_EQ(ecs::system_count_entities(g().sys.drawn_sprites), drawn_with - 24);
  for (const Entity& t : tiles) EXPECT_FALSE(ecs::entity_has_component_p(t, c_position));
  breakdown_highlights(g());  // nothing marked: nothing happens
}

TEST_F(Highlights, DustCircle) {
  Entity c = spawn_dust_circle_x(g(), 4, 5);
  EXPECT_TRUE(pos_equal_p(cell(c), {4, 5}));
  EXPECT_EQ(ecs::entity_component(c, c_animation_cycle).frames, g().tables.circle_frames);
  EXPECT_EQ(ecs::entity_component(c, c_animation_cycle).period, 500.0);
  EXPECT_EQ(ecs::entity_component(c, c_offset), -10.0);
}

}  // namespace
}  // namespace game_testing
