/*
 * Checks the short animations of a fight: texts, deaths, bolts, explosions, arrows and thrown
 * things, and the text and angle helpers they use. An effect is built as a dureme, started by
 * start_x or by play, and then ended by the passing frames; play returns the milliseconds this
 * took. What an effect does when built, when started and after its end differs from one to the
 * next, so the tests count drawn sprites and free pool entities at each of these moments. A turn
 * waits on the dureme, so it has to end on time whatever happens to its entities.
 */
#include "game/board/effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/board/dust_mark.h"
#include "game/board/splash.h"
#include "game/combat/attack.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/projectiles.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;

TEST(NumberText, WholeNumbersWithoutPointOthersShortestWithLeadingZero) {
  // The edges: -0.0 loses its sign, 0.00001 and 1e20 are written out without an exponent, and 1/3
  // gets just the digits needed to read the same double back.
  const std::pair<double, const char*> rows[] = {
      {2, "2"},
      {-2, "-2"},
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {0.25, "0.25"},
      {-0.5, "-0.5"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.00001, "0.00001"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e20, "100000000000000000000"},
  };
  for (auto [x, text] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(number_text(x), text);
  }
  // The plus goes to numbers above zero; 0 stays bare and a negative number keeps its minus.
  const std::pair<double, const char*> signed_rows[] = {
      {1, "+1"}, {0.25, "+0.25"}, {-2, "-2"}, {0, "0"}, {3.5, "+3.5"}};
  for (auto [x, text] : signed_rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(signed_number_text(x), text);
  }
}

TEST(ArrowAngle, DegreesOfTheDirectionInBoardCoordinates) {
  struct Row {
    const char* name;
    double x2, y2, angle;
  } rows[] = {
      {"right", 7, 5, 0},  {"up", 5, 2, 90},           {"down", 5, 9, -90},
      {"left", 1, 5, 180}, {"up and right", 6, 4, 45},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // y grows downward on the board, so the rise is y1 - y2: from (5, 5) to (6, 4) both sides are
    // 1, which gives 45.
    EXPECT_NEAR(arrow_angle(5, 5, r.x2, r.y2), r.angle, 1e-6);
    // EXPECT_NEAR takes -0 for 0, so the sign is asked for separately.
    EXPECT_FALSE(std::signbit(arrow_angle(5, 5, 7, 5)));
  }
}

class Effects : public CombatTest {
 protected:
  std::size_t free_of(PoolType t) { return g().pool.table.at(t).free.size(); }
  int drawn_count() { return ecs::system_count_entities(g().sys.drawn_sprites); }
};

TEST_F(Effects, PopTextGoesBackToThePoolOnlyAfterItsAnimation) {
  Entity e = creature(4, 4, 1);
  DuremePtr d = pop_text(g(), e, "-3", core::Red);
  EXPECT_EQ(g().shown_texts, std::vector<std::string>{"-3"});
  // Counted after building and before starting, because the pool entity is taken by start_x; the
  // text is in shown_texts already.
  const std::size_t free = free_of(PoolType::pop);
  start_x(d);
  EXPECT_TRUE(d->ended);  // never holds anything back
  EXPECT_EQ(free_of(PoolType::pop), free - 1);
  // The text is still out after 1550 ms and back by 1650, long after its dureme has ended. Steps
  // of 50 ms fix the moment to within the last 100 ms.
  run_for(400.0 + 1150.0, 50.0);
  EXPECT_EQ(free_of(PoolType::pop), free - 1);
  run_for(100.0, 50.0);
  EXPECT_EQ(free_of(PoolType::pop), free);
}

TEST_F(Effects, PopTextOnADeletedEntityShowsNothingAndEnds) {
  Entity e = creature(4, 4, 1);
  DuremePtr d = pop_text(g(), e, "2");
  // The entity goes between building and starting, so the effect has to look at it again on its
  // start, or it would take a pool entity for nothing.
  ecs::delete_(e);
  const std::size_t free = free_of(PoolType::pop);
  start_x(d);
  EXPECT_TRUE(d->ended);
  EXPECT_EQ(free_of(PoolType::pop), free);
}

TEST_F(Effects, DieEffectTakesHealthAtOnceAndFliesOffTheBoard) {
  Entity e = creature(4, 4, 2);
  DuremePtr d = die_effect_x(g(), e, 1.0);
  // The health is gone before d is started, so code that runs between building and playing no
  // longer finds a living thing.
  EXPECT_FALSE(ecs::entity_has_component_p(e, c_health));
  EXPECT_TRUE(pos_equal_p(cell(e), {4, 4}));  // its cell stays; it is no living thing now
  const double took = play(d);
  EXPECT_GE(took, 200.0);
  EXPECT_LE(took, 220.0);
  EXPECT_TRUE(pos_equal_p(drawn(e), {5, 39}));
}

TEST_F(Effects, HopAndShakeAnimatesEachEntityOnce) {
  Entity a = creature(4, 4, 2);
  Entity b = creature(5, 4, 2);
  const int hops = ecs::system_count_entities(g().sys.hopping);
  const int shakes = ecs::system_count_entities(g().sys.shaking);
  // a is listed twice but counts once: two hops and two shakes are added, and they are in place
  // before the dureme is played.
  DuremePtr d = hop_and_shake_x(g(), {a, b, a});
  EXPECT_EQ(ecs::system_count_entities(g().sys.hopping), hops + 2);
  EXPECT_EQ(ecs::system_count_entities(g().sys.shaking), shakes + 2);
  const double took = play(d);
  EXPECT_GE(took, 150.0);
  EXPECT_LE(took, 170.0);
}

TEST_F(Effects, AbsorbWithNoParticleEndsAtOnce) {
  Entity e = creature(4, 4, 2);
  const std::size_t free = free_of(PoolType::absorb);
  DuremePtr d = absorb_effect(g(), Pos{1, 1}, e, 0.005, 0);
  start_x(d);
  EXPECT_TRUE(d->ended);
  EXPECT_EQ(free_of(PoolType::absorb), free);
}

TEST_F(Effects, AbsorbParticlesFollowTheirTargetAndReturnWhenTheyArrive) {
  Entity e = creature(4, 4, 2);
  const std::size_t free = free_of(PoolType::absorb);
  DuremePtr d = absorb_effect(g(), Pos{10, 4}, e, 0.01, 3);
  start_x(d);
  EXPECT_TRUE(d->ended);  // the particles fly on their own
  EXPECT_EQ(free_of(PoolType::absorb), free - 3);
  set_position_pair(e, 2, 4);  // the target walks away: the particles follow
  run_for(1000.0, 10.0);
  EXPECT_EQ(free_of(PoolType::absorb), free);
}

TEST_F(Effects, BoltAtAnAdjacentWallMakesNoLightningAndEndsOnTime) {
  Entity p = player(17, 8);
  const int before = drawn_count();
  DuremePtr d = bolt(g(), p, Direction::right);
  start_x(d);
  EXPECT_EQ(drawn_count(), before);
  // With no cell to light, the bolt still lasts 150 ms, so what waits for it does not depend on
  // how far it reaches.
  const double took = play(d);
  EXPECT_GE(took, 150.0);
  EXPECT_LE(took, 160.0);
}

TEST_F(Effects, BoltLightningReachesSixNineOnTheMarkAndStopsAtABlocker) {
  struct Row {
    const char* name;
    double y;
    bool on_mark;
    std::optional<double> column_x;
    int pieces;
  } rows[] = {
      {"six cells", 2, false, {}, 6},
      {"nine on the dust mark", 5, true, {}, 9},
      {"stops before a column", 8, false, 6, 2},
      {"passes a monster", 11, false, {}, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity p = player(3, r.y);
    if (r.on_mark) dust_mark(3, r.y);
    if (r.column_x) column(*r.column_x, r.y);
    if (std::string(r.name) == "passes a monster") creature(5, r.y, 1);
    // Taken after the column or monster is placed, so the difference is lightning alone: from x =
    // 3 it covers 4 to 9, on the mark 4 to 12, and before a column on 6 just 4 and 5.
    const int before = drawn_count();
    DuremePtr d = bolt(g(), p, Direction::right);
    start_x(d);
    EXPECT_EQ(drawn_count(), before + r.pieces);
    play(d);
    EXPECT_EQ(drawn_count(), before);
    // Keeps the mark of one row from lengthening the bolts of the next.
    clear_dust_mark(g());
  }
}

TEST_F(Effects, ExplosionPuffsShowOnlyWhenStarted) {
  const int before = drawn_count();
  DuremePtr d = explode_effect(g(), 5, 5);
  EXPECT_EQ(drawn_count(), before);
  start_x(d);
  EXPECT_EQ(drawn_count(), before + 8);
  const double took = play(d);
  EXPECT_GE(took, 250.0);
  EXPECT_LE(took, 260.0);
  EXPECT_EQ(drawn_count(), before);
}

TEST_F(Effects, TinyExplosionHopsAndShakesOnePuff) {
  const int before = drawn_count();
  DuremePtr d = tiny_explode_effect(g(), 5, 5);
  EXPECT_EQ(drawn_count(), before);
  start_x(d);
  EXPECT_EQ(drawn_count(), before + 1);
  const double took = play(d);
  EXPECT_GE(took, 200.0);
  EXPECT_LE(took, 210.0);
  EXPECT_EQ(drawn_count(), before);
}

TEST_F(Effects, ArrowIsTurnedTowardItsTargetAndGoesAfterLanding) {
  const int before = drawn_count();
  DuremePtr d = arrow_effect(g(), 2, 6, 2, 1);
  EXPECT_EQ(drawn_count(), before + 1);  // shown at once
  Entity arrow;
  // The effect hands out no entity, so the arrow is found by what it shows: a picture still on the
  // starting cell (2, 6).
  ecs::system_for_each_entity(
      [&](const Entity& e, Sprite& s, PosRef& p) {
        if (pos_equal_p(*p, {2, 6}) && std::holds_alternative<Picture>(s)) arrow = e;
      },
      g().sys.drawn_sprites);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(std::get<Picture>(ecs::entity_component(arrow, c_sprite)).angle, 90.0);
  const double took = play(d);
  EXPECT_GE(took, 200.0);
  EXPECT_LE(took, 210.0);
  // The dureme ends at the landing while the arrow stays on view; it is taken away within the next
  // 110 ms, without holding up the turn.
  EXPECT_EQ(drawn_count(), before + 1);
  run_for(110.0, 10.0);
  EXPECT_EQ(drawn_count(), before);
}

TEST_F(Effects, EveryEffectEndsOnTimeEvenWhenItsEntityWasDeletedFirst) {
  struct Row {
    const char* name;
    std::function<DuremePtr(Game&)> make;
    double ms;
  } rows[] = {
      {"throw", [](Game& g) { return throw_effect(g, 2, 2, 6, 2, 0.02, bone_chip_sprite()); }, 200},
      {"arrow", [](Game& g) { return arrow_effect(g, 2, 2, 6, 2); }, 200},
      {"explosion", [](Game& g) { return explode_effect(g, 4, 4); }, 250},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<Entity> old = ecs::live_entities();
    const int before = drawn_count();
    DuremePtr d = r.make(g());
    // What is alive now and was not before building belongs to the effect. Its entities with a
    // position are deleted before the start, so the timing can't come from a moving entity.
    for (const Entity& e : ecs::live_entities())
      if (std::find(old.begin(), old.end(), e) == old.end() &&
          ecs::entity_has_component_p(e, c_position))
        ecs::delete_(e);
    const double took = play(d);
    EXPECT_GE(took, r.ms);
    EXPECT_LE(took, r.ms + 10);
    EXPECT_EQ(drawn_count(), before);  // nothing came back to life
    // Lets what follows the landing, such as the removal of the arrow, run out before the next row
    // takes its counts.
    run_for(120.0, 10.0);
  }
  // A body deleted mid-flight still lands on time.
  Entity e = creature(4, 4, 2);
  DuremePtr d = die_effect_x(g(), e, 1.0);
  start_x(d);
  frame(10.0);
  ecs::delete_(e);
  const double took = play(d);
  // One frame of 10 ms has passed before play, so 190 of the 200 ms remain.
  EXPECT_GE(took, 190.0);
  EXPECT_LE(took, 200.0);
}

// The turn keeps only its combined animation: an effect that ends itself later must still end
// when nothing but the composition that started it refers to it.
TEST_F(Effects, EffectsEndWhenOnlyTheirCompositionHoldsThem) {
  Entity mage = creature(2, 2, 1);
  Entity victim = creature(9, 9, 2);
  Entity spitter = creature(12, 2, 3);
  struct Row {
    const char* name;
    std::function<DuremePtr(Game&)> make;
    double ms;
  } rows[] = {
      {"bolt", [&](Game& g) { return bolt(g, victim, Direction::up); }, 150},
      {"tiny explosion", [](Game& g) { return tiny_explode_effect(g, 4, 4); }, 200},
      {"spit",
       [&](Game& g) {
         return spit_x(g, spitter, {12, 6});
       },
       200},
      {"teleport",
       [&](Game& g) {
         return teleport_x(g, mage, victim, {5, 5});
       },
       450},
      {"splash", [](Game& g) { return splash(g, "HELD BY NOBODY"); }, 2300},
      {"splash line", [](Game& g) { return splash_raw(g, "HELD BY NOBODY"); }, 2300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::weak_ptr<Dureme> weak;
    DuremePtr all;
    {
      // d goes out of scope with this block; after it the test holds the effect through all alone,
      // while weak watches without keeping it alive.
      DuremePtr d = r.make(g());
      weak = d;
      all = in_parallel(g(), {d, trivial_dureme(g())});
    }
    const double took = play(all, 5000.0);
    EXPECT_TRUE(all->ended);
    EXPECT_GE(took, r.ms);
    EXPECT_LE(took, r.ms + 40);
    // Drops the test's last hold on the effect. Once 150 ms more have run, a callback that still
    // captured its own dureme would keep weak from expiring.
    all.reset();
    run_for(150.0, 10.0);
    EXPECT_TRUE(weak.expired());  // and nothing keeps it once it has ended
  }
}

TEST_F(Effects, ThrownThingShowsItsSpriteOnlyInFlight) {
  const int before = drawn_count();
  DuremePtr d = throw_effect(g(), 2, 2, 2, 8, 0.05, cloudy_eye_sprite());
  EXPECT_EQ(drawn_count(), before);
  start_x(d);
  EXPECT_EQ(drawn_count(), before + 1);
  const double took = play(d);
  // Six cells at 0.05 cells a millisecond take 120 ms.
  EXPECT_GE(took, 6 / 0.05);
  EXPECT_EQ(drawn_count(), before);
}

TEST_F(Effects, ClearDustMarkEffectRemovesTheMarkWhenStarted) {
  player(3, 3);
  dust_mark(3, 3);
  DuremePtr d = clear_dust_mark_effect(g());
  // Building the effect leaves the mark in place, so it can be put later in a sequence and the
  // player stands on the mark until then.
  EXPECT_TRUE(player_on_dust_mark_p(g()));
  start_x(d);
  EXPECT_TRUE(d->ended);
  EXPECT_FALSE(player_on_dust_mark_p(g()));
}

}  // namespace
}  // namespace game_testing
