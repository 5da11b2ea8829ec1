/*
 * Checks chips, cloudy eyes and teleports, which work in two stages. The call settles the outcome
 * at once, so cell() and get_health() give the final state when it returns; the returned DuremePtr
 * only plays it out, and drawn() catches up after the projectile has landed. The tests therefore
 * check cells before start_x or play, and drawn positions after measured stretches of run_for. The
 * last test covers the entity pools.
 */
#include "game/combat/projectiles.h"

#include <gtest/gtest.h>

#include "game/board/occupancy.h"
#include "game/combat/combat_fixture.h"
#include "game/world/body.h"

namespace game_testing {
namespace {

using namespace game;

class Projectiles : public CombatTest {};

TEST_F(Projectiles, ChipWithNothingOnTheLineFliesOffTheBoard) {
  Entity p = player(5, 5);
  // Diagonal to the player and so off the line to the right: it must keep both its cell and its
  // health.
  Entity aside = creature(6, 6, 2);
  // Taken before the chip exists, so an equal count after the flight shows that its sprite was
  // deleted.
  const int drawn_before = ecs::system_count_entities(g().sys.drawn_sprites);
  DuremePtr d = bone_chip_single_x(g(), p, Direction::right, 0.05);
  EXPECT_TRUE(pos_equal_p(cell(aside), {6, 6}));
  EXPECT_EQ(get_health(aside), 2);
  const double took = play(d);
  EXPECT_GE(took, 20 / 0.05);  // twenty cells at 0.05 cells per ms
  // The extra 20 ms leave room for time passing in whole frames.
  EXPECT_LE(took, 20 / 0.05 + 20);
  EXPECT_EQ(ecs::system_count_entities(g().sys.drawn_sprites), drawn_before);  // the chip is gone
}

// Three cells at 0.05 cells per ms take 60 ms. Until then the creature holds cell 10 for the rules
// but is still drawn at 8; the 250 ms of both runs cover the flight and the slide after it.
TEST_F(Projectiles, ChipKnocksTheThingTwoCellsOnAfterItsFlight) {
  Entity p = player(5, 5);
  Entity m = creature(8, 5, 2);
  DuremePtr d = bone_chip_single_x(g(), p, Direction::right, 0.05);
  EXPECT_TRUE(pos_equal_p(cell(m), {10, 5}));  // decided at once
  start_x(d);
  run_for(50.0, 10.0);
  EXPECT_TRUE(pos_equal_p(drawn(m), {8, 5}));  // the chip is still flying (60 ms)
  run_for(200.0, 10.0);
  EXPECT_TRUE(d->ended);
  EXPECT_TRUE(pos_equal_p(drawn(m), {10, 5}));
  EXPECT_EQ(get_health(m), 2);
}

// Two cells on from 16 would be 18, past the last column, so the creature moves only to 17 and is
// hurt: 3 health becomes 1. That is settled before anything plays.
TEST_F(Projectiles, ChipIntoTheEdgeHurtsAfterTheMove) {
  Entity p = player(5, 5);
  Entity m = creature(16, 5, 3);
  DuremePtr d = bone_chip_single_x(g(), p, Direction::right, 0.05);
  EXPECT_TRUE(pos_equal_p(cell(m), {17, 5}));
  EXPECT_EQ(get_health(m), 1);  // bash 2 against its own defence
  play(d);
}

// Player and creature trade cells. The flight and the moves take 200 ms each, 400 in all, and the
// two runs add up to 410.
TEST_F(Projectiles, CloudyEyeSwapsAfterItsFlight) {
  Entity p = player(3, 5);
  Entity m = creature(8, 5, 2);
  DuremePtr d = cloudy_eye_simple_x(g(), p, Direction::right);
  EXPECT_TRUE(pos_equal_p(cell(p), {8, 5}));
  EXPECT_TRUE(pos_equal_p(cell(m), {3, 5}));
  start_x(d);
  run_for(190.0, 10.0);  // the eye flies 5 cells in 200 ms
  EXPECT_TRUE(pos_equal_p(drawn(p), {3, 5}));
  run_for(220.0, 10.0);  // then each move lasts 5 / 0.025 = 200 ms
  EXPECT_TRUE(d->ended);
  EXPECT_TRUE(pos_equal_p(drawn(p), {8, 5}));
  EXPECT_TRUE(pos_equal_p(drawn(m), {3, 5}));
}

TEST_F(Projectiles, CloudyEyeSwapsPastStickyCells) {
  Entity p = player(3, 5);
  Entity m = creature(8, 5, 2);
  // Both ends of the swap are sticky, and the swap has to ignore that for the player and the
  // creature alike.
  ecs::entity({with(c_position, 8.0, 5.0), with(c_sticky, 3)});
  ecs::entity({with(c_position, 3.0, 5.0), with(c_sticky, 3)});
  cloudy_eye_simple_x(g(), p, Direction::right);
  EXPECT_TRUE(pos_equal_p(cell(p), {8, 5}));
  EXPECT_TRUE(pos_equal_p(cell(m), {3, 5}));
}

// On the dust mark the swap comes first, and the burst is centred where the thing lands, the
// player's former cell. In the first row the player ends at 8,3, five cells from the burst at 3,3;
// in the second at 4,10, right beside the burst at 3,10.
TEST_F(Projectiles, CloudyEyeOnTheMarkBurstsTheThingAtItsNewCell) {
  struct Row {
    const char* name;
    double y, mx;
    bool player_caught;
  } rows[] = {
      {"far: the player is out of reach", 3, 8, false},
      {"adjacent: the player is caught", 10, 4, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The things of the first row stay on the board for the second. The rows lie at y 3 and y 10,
    // so the second burst is far from what is left of the first.
    Entity p = player(3, r.y, 10);
    Entity m = creature(r.mx, r.y, 2);
    Entity by_old_cell = creature(3, r.y + 1, 5);  // next to the player's former cell
    on_death(m, "monster");
    deaths.clear();
    dust_mark(3, r.y);
    DuremePtr d = cloudy_eye_x(g(), p, Direction::right);
    EXPECT_TRUE(pos_equal_p(cell(m), {3, r.y}));
    EXPECT_EQ(deaths, std::vector<std::string>{"monster"});  // the burst kills it last
    // In the first row this creature is five columns from where the monster stood, so only a burst
    // at the new cell reaches it. Losing c_health is the sign of death here.
    EXPECT_FALSE(ecs::entity_has_component_p(by_old_cell, c_health));
    EXPECT_EQ(ecs::entity_has_component_p(p, c_health), !r.player_caught);
    play(d);
  }
}

// No cell lies to the right of x 17, so there is nothing to swap with. The call must still return
// an animation that plays to its end.
TEST_F(Projectiles, CloudyEyeAtTheEdgeIsSpent) {
  Entity p = player(17, 5);
  DuremePtr d = cloudy_eye_simple_x(g(), p, Direction::right);
  EXPECT_TRUE(pos_equal_p(cell(p), {17, 5}));
  play(d);
}

TEST_F(Projectiles, TeleportTakesTheCellWhenDecided) {
  Entity mage = creature(2, 2, 1);
  Entity victim = creature(9, 9, 2);
  g().sound.teleport = sound.load("teleport");
  // Cleared after the load, so what is recorded from here on comes from teleport_x. The sound
  // belongs to the decision and is heard before start_x.
  sound.calls.clear();
  DuremePtr d = teleport_x(g(), mage, victim, {4, 4});
  EXPECT_EQ(sound.played(), std::vector<std::string>{"teleport"});
  // A monster acting later in the same turn sees the cell taken and the old one free.
  EXPECT_EQ(living_thing_at(g(), 4, 4).entity, victim);
  EXPECT_TRUE(living_thing_at(g(), 9, 9).none());
  ecs::Grid& grid = get_default_grid(g());  // what a path search sees
  EXPECT_FALSE(ecs::grid_walkable_at_p(grid, 4, 4));
  EXPECT_TRUE(ecs::grid_walkable_at_p(grid, 9, 9));
  EXPECT_TRUE(pos_equal_p(drawn(victim), {9, 9}));  // nothing moves before the start
  // Counted after the decision but before the start, because the projectile's sprite appears only
  // once the animation runs.
  const int before = ecs::system_count_entities(g().sys.drawn_sprites);
  start_x(d);
  EXPECT_EQ(ecs::system_count_entities(g().sys.drawn_sprites), before + 1);  // the projectile
  run_for(190.0, 10.0);
  EXPECT_TRUE(pos_equal_p(drawn(victim), {9, 9}));  // the projectile flies first
  run_for(300.0, 10.0);
  EXPECT_TRUE(d->ended);
  EXPECT_TRUE(pos_equal_p(drawn(victim), {4, 4}));
  // The projectile went 100 ms after landing.
  EXPECT_EQ(ecs::system_count_entities(g().sys.drawn_sprites), before);
}

TEST_F(Projectiles, TeleportWithSoundOffIsSilent) {
  Entity mage = creature(2, 2, 1);
  Entity victim = creature(9, 9, 2);
  g().sound.teleport = sound.load("teleport");
  // The sound is loaded as in the test above, so the silence can come only from the muted state.
  g().sound.sound_state = SoundState::muted;
  sound.calls.clear();
  teleport_x(g(), mage, victim, {4, 4});
  EXPECT_TRUE(sound.played().empty());
}

TEST_F(Projectiles, TeleportFromADeletedCasterStillEnds) {
  Entity mage = creature(2, 2, 1);
  Entity victim = creature(9, 9, 2);
  DuremePtr d = teleport_x(g(), mage, victim, {4, 4});
  // The caster goes between the decision and the animation. The teleport must then still run its
  // whole length and not be cut short.
  ecs::delete_(mage);
  const double took = play(d);
  EXPECT_GE(took, 450.0);
  EXPECT_LE(took, 480.0);
  EXPECT_TRUE(pos_equal_p(drawn(victim), {4, 4}));
}

TEST_F(Projectiles, InitPoolMakesAFreshPoolOfFiveTypes) {
  init_pool(g());
  auto& first = g().pool.table.at(PoolType::pop).free;
  // Copied out before the second init_pool, since the reference points into a table which that
  // call sets up anew.
  const Entity one = first.back();
  init_pool(g());
  const std::pair<PoolType, std::size_t> sizes[] = {
      {PoolType::absorb, 12}, {PoolType::empty_health, 40}, {PoolType::full_health, 40},
      {PoolType::pop, 10},    {PoolType::tween, 30},
  };
  EXPECT_EQ(g().pool.table.size(), 5u);
  for (auto [type, n] : sizes) {
    SCOPED_TRACE(to_string(type));
    EXPECT_EQ(g().pool.table.at(type).free.size(), n);
  }
  const auto& again = g().pool.table.at(PoolType::pop).free;
  // The sizes would also be right if the first pool had been kept; that an old entity is not found
  // again shows that the pool was rebuilt.
  EXPECT_EQ(std::count(again.begin(), again.end(), one), 0);
}

}  // namespace
}  // namespace game_testing
