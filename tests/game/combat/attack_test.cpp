/*
 * Combat rules are checked in two stages on entities built by the shared fixture. Calling
 * attack_x, die_x or explode_x settles health, death hooks and shown texts straight away, so those
 * are compared right after the call. The DuremePtr it returns carries what is still to be played,
 * and start_x, run_for or play then drives it on the game clock to check movement, drawing and
 * removal. Durations are compared with a window, because the clock moves in whole frames and an
 * end falls on a frame, not on the exact millisecond.
 */
#include "game/combat/attack.h"

#include <gtest/gtest.h>

#include "game/board/items.h"
#include "game/board/occupancy.h"
#include "game/combat/combat_fixture.h"
#include "game/world/body.h"
#include "game/world/positions.h"

namespace game_testing {
namespace {

using namespace game;

// With this option a hit that takes the last health leaves the target unmarked and its death hooks
// unrun, so the caller has to finish the death.
AttackOptions deferred() {
  AttackOptions o;
  o.defer_death = true;
  return o;
}
// Only the attacking side is replaced here; ersatz_defense stays unset, so the target's own
// defence still counts. with_defense does the reverse.
AttackOptions with_attack(CombatData a) {
  AttackOptions o;
  o.ersatz_attack = a;
  return o;
}
AttackOptions with_defense(CombatData d) {
  AttackOptions o;
  o.ersatz_defense = d;
  return o;
}

// CombatData lists magic, bash and slice in that order. Each kind is compared only with the same
// kind of defence: {2, 5, 1} against {0, 1, 0} leaves 2, 4 and 1, and the result is 4, not the sum
// 7. The fractions used are exact in binary, so EXPECT_EQ on doubles holds.
TEST(Damage, LargestExcessOverTheThreeKinds) {
  struct Row {
    CombatData attack, defense;
    double damage;
  } rows[] = {
      {{0, 3, 0}, {0, 1, 5}, 2},  // bash 3 - 1; slice's deficit counts as 0
      {{0, 3, 0}, {0, 5, 0}, 0},  // never negative
      {{0, 0, 1}, {0, 0, 0.75}, 0.25}, {{100, 0, 0}, {0, 0, 0}, 100},
      {{2, 5, 1}, {0, 1, 0}, 4},  // the largest kind wins
      {{0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << r.attack.magic << "," << r.attack.bash << "," << r.attack.slice << " vs "
                 << r.defense.magic << "," << r.defense.bash << "," << r.defense.slice);
    EXPECT_EQ(calculate_damage(r.attack, r.defense), r.damage);
  }
}

// Adds nothing to the fixture but the suite's name. GoogleTest builds a new object for each
// TEST_F, so entities, texts and deaths do not carry over between tests, though they do between
// the rows of one table.
class Attack : public CombatTest {};

// Bash 2 meets a defence of slice 1 only, which does not help against bash, so the full 2 comes
// off: 3 - 2 = 1.
TEST_F(Attack, LowersHealthAtOnceAndPlaysTheHit) {
  Entity a = creature(3, 3, 2, make_combat_data_x(0, 2, 0));
  Entity t = creature(4, 3, 3, {}, make_combat_data_x(0, 0, 1));
  DuremePtr d = attack_x(g(), a, t);
  EXPECT_EQ(get_health(t), 1);
  EXPECT_EQ(g().shown_texts, std::vector<std::string>{"2"});
  // The dureme has not started although health and text have already changed, which shows that the
  // rules do not wait for the animation.
  EXPECT_FALSE(d->started);
  const double took = play(d);
  EXPECT_GE(took, 150.0);  // the hop and shake
  EXPECT_LE(took, 180.0);
  EXPECT_FALSE(to_delete_p(t));
}

// Each row spoils one side in a different way and expects the same result: no damage, no text, no
// death hook and a dureme with nothing to play. The creatures of earlier rows stay where they are,
// which does no harm because attack_x is handed its two entities directly.
TEST_F(Attack, NothingHappensUnlessBothAreAlive) {
  struct Row {
    const char* name;
    std::function<void(const Entity& attacker, const Entity& target)> spoil;
  } rows[] = {
      {"dead attacker", [](const Entity& a, const Entity&) { damage(a, 5); }},
      {"attacker marked", [](const Entity& a, const Entity&) { mark_as_to_delete(a); }},
      {"dead target", [](const Entity&, const Entity& t) { damage(t, 5); }},
      {"target marked", [](const Entity&, const Entity& t) { mark_as_to_delete(t); }},
      {"target off the board",
       [](const Entity&, const Entity& t) { ecs::remove_component(t, c_board_position); }},
      {"deleted target", [](const Entity&, const Entity& t) { ecs::delete_(t); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity a = creature(3, 3, 2, make_combat_data_x(0, 2, 0));
    Entity t = creature(4, 3, 3);
    on_death(t, "target");
    r.spoil(a, t);
    // Read after the spoiling, since that may itself lower health or take the component away. The
    // fallback -1.0 lets one comparison serve targets without c_health too: it gives -1 both
    // before and after.
    const double before = ecs::entity_component_or(t, c_health, -1.0);
    g().shown_texts.clear();
    DuremePtr d = attack_x(g(), a, t);
    EXPECT_EQ(ecs::entity_component_or(t, c_health, -1.0), before);
    EXPECT_TRUE(g().shown_texts.empty());
    // deaths is not cleared between rows, so it must stay empty throughout. It also shows that
    // damage and mark_as_to_delete alone run no death hooks.
    EXPECT_TRUE(deaths.empty());
    start_x(d);
    // Ended by start_x itself, with no frame in between, so a caller waiting on this attack loses
    // no time.
    EXPECT_TRUE(d->ended);
  }
}

// The kill has two parts on the clock: a hit of 150 ms, then a death of 211 ms, 361 ms together.
// The rules are settled before either plays, so the cell already counts as free of living things
// while the body is still to be drawn.
TEST_F(Attack, KillRunsTheDeathAtOnceAndPlaysItAfterTheHit) {
  Entity a = creature(3, 3, 2, make_combat_data_x(0, 2, 0));
  Entity t = creature(4, 3, 1);
  on_death(t, "target");
  DuremePtr d = attack_x(g(), a, t);
  EXPECT_TRUE(to_delete_p(t));
  EXPECT_FALSE(ecs::entity_has_component_p(t, c_health));  // no longer a living thing
  EXPECT_EQ(deaths, std::vector<std::string>{"target"});
  EXPECT_TRUE(living_thing_at(g(), 4, 3).none());
  start_x(d);
  // 350 ms lies just inside the 361 ms total, late enough for the body to be far down and early
  // enough for it still to exist.
  run_for(350.0, 10.0);
  EXPECT_GT(drawn(t).y, 20.0);  // the body is flying off the board
  // play calls start_x on d a second time, and the test relies on that not restarting it. A
  // restart would give about 350 + 361 = 711 ms, far over the upper bound of 391.
  const double took = 350.0 + play(d);
  EXPECT_GE(took, 150.0 + 211.0);
  EXPECT_LE(took, 150.0 + 211.0 + 30.0);
  EXPECT_EQ(t->memberships, 0);  // once off the board it has left the game
}

// Damage 2 against health 1 reads as 0 afterwards, not -1.
TEST_F(Attack, DeferredDeathLeavesTheTargetToTheCaller) {
  Entity a = creature(3, 3, 2, make_combat_data_x(0, 2, 0));
  Entity t = creature(4, 3, 1);
  on_death(t, "target");
  DuremePtr d = attack_x(g(), a, t, deferred());
  EXPECT_EQ(get_health(t), 0);
  EXPECT_FALSE(to_delete_p(t));
  EXPECT_TRUE(deaths.empty());
  // The bound leaves room for the 150 ms hit but not for a death of 211 ms after it.
  EXPECT_LE(play(d), 180.0);
}

// Both entities have bash 9, which would cancel out to no damage. Magic 3 in its place meets no
// magic defence: 10 - 3 = 7. In the second attack the attacker's own bash 9 meets the substitute
// defence 4: 7 - 5 = 2.
TEST_F(Attack, ErsatzDataReplaceTheEntitiesOwn) {
  Entity a = creature(3, 3, 2, make_combat_data_x(0, 9, 0));
  Entity t = creature(4, 3, 10, {}, make_combat_data_x(0, 9, 0));
  attack_x(g(), a, t, with_attack(make_combat_data_x(3, 0, 0)));
  EXPECT_EQ(get_health(t), 7);
  attack_x(g(), a, t, with_defense(make_combat_data_x(0, 4, 0)));
  EXPECT_EQ(get_health(t), 2);
}

TEST_F(Attack, AListOfTargetsIsOneHitForAll) {
  Entity a = creature(3, 3, 2, make_combat_data_x(0, 1, 0));
  Entity t1 = creature(4, 3, 3);
  Entity t2 = creature(2, 3, 3);
  DuremePtr d = attack_x(g(), a, std::vector<Entity>{t1, t2});
  EXPECT_EQ(get_health(t1), 2);
  EXPECT_EQ(get_health(t2), 2);
  // Two hits played one after the other would take at least 300 ms, so this bound shows that they
  // run side by side.
  EXPECT_LE(play(d), 180.0);

  // An empty list is valid input: the dureme ends on starting and the attacker is untouched.
  DuremePtr none = attack_x(g(), a, std::vector<Entity>{});
  start_x(none);
  EXPECT_TRUE(none->ended);
  EXPECT_EQ(get_health(a), 2);
}

// Bash 1 kills a target with health 1 and leaves one with health 5 alive. The attacker gains
// exactly the target's valence, so 5 becomes 7 or 5.5. A valence of 0 and a missing one both give
// neither healing nor text.
TEST_F(Attack, AbsorptionOnlyOnAKillWithPositiveValence) {
  struct Row {
    const char* name;
    bool absorbing;
    std::optional<double> valence;
    double target_health;
    double healed;
    const char* text;
  } rows[] = {
      {"kill, valence 2", true, 2.0, 1, 2, "+2"},
      {"kill, valence 0.5", true, 0.5, 1, 0.5, "+0.5"},
      {"kill, valence 0", true, 0.0, 1, 0, nullptr},
      {"kill, no valence", true, std::nullopt, 1, 0, nullptr},
      {"survivor", true, 2.0, 5, 0, nullptr},
      {"attacker not absorbing", false, 2.0, 1, 0, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Entity a = creature(3, 3, 5, make_combat_data_x(0, 1, 0));
    if (r.absorbing) ecs::add_component(a, t_health_absorbing);
    Entity t = creature(4, 3, r.target_health);
    // The component is added only when the row has a value, which keeps "no valence" distinct from
    // a valence of 0.
    if (r.valence) ecs::add_component(t, c_valence, *r.valence);
    g().shown_texts.clear();
    DuremePtr d = attack_x(g(), a, t);
    EXPECT_EQ(get_health(a), 5 + r.healed);
    // The order matters: the damage number is recorded first and the healing after it.
    std::vector<std::string> expected{"1"};
    if (r.text) expected.push_back(r.text);
    EXPECT_EQ(g().shown_texts, expected);
    play(d);
    if (r.text) {
      // The absorbed number pops up over the attacker in sky blue.
      bool seen = false;
      // The number is looked for after the attack has ended, and a few more frames are allowed for
      // it to be drawn.
      for (int i = 0; i < 3 && !seen; ++i) {
        frame();
        for (const auto& c : canvas.calls)
          if (c.kind == DrawCall::Kind::renderstring && c.text == r.text) {
            EXPECT_EQ(c.colour, core::SkyBlue);
            seen = true;
          }
      }
      EXPECT_TRUE(seen);
    }
    canvas.calls.clear();
  }
}

TEST_F(Attack, AbsorptionParticlesFlyToTheAttackerAndGoBackToThePool) {
  Entity a = creature(3, 3, 5, make_combat_data_x(0, 1, 0));
  ecs::add_component(a, t_health_absorbing);
  Entity t = creature(6, 3, 1);
  ecs::add_component(t, c_valence, 2.0);
  // Counted before the attack so that the difference is what this one kill takes. Valence 2 takes
  // two particles from the pool, and both must come back or the pool would shrink with each kill.
  const std::size_t free_before = g().pool.table.at(PoolType::absorb).free.size();
  start_x(attack_x(g(), a, t));
  frame();
  EXPECT_EQ(g().pool.table.at(PoolType::absorb).free.size(), free_before - 2);
  // At 0.005 cells per ms three cells take some 600 ms.
  run_for(1200.0, 10.0);
  EXPECT_EQ(g().pool.table.at(PoolType::absorb).free.size(), free_before);
}

// Both calls come before anything is played, so the first die_x must already have settled the
// death for the second to find nothing to do. Otherwise an entity hit twice in one turn would run
// its hooks twice.
TEST_F(Attack, DyingTwiceRunsTheHooksOnce) {
  Entity t = creature(4, 3, 1);
  on_death(t, "target");
  DuremePtr first = die_x(g(), t);
  DuremePtr second = die_x(g(), t);
  EXPECT_EQ(deaths, std::vector<std::string>{"target"});
  start_x(second);
  EXPECT_TRUE(second->ended);
  play(first);
}

TEST_F(Attack, PlayerAlive) {
  EXPECT_FALSE(player_alive_p(g()));  // no player
  Entity p = player(5, 5, 1);
  EXPECT_TRUE(player_alive_p(g()));
  damage(p, 1);
  EXPECT_FALSE(player_alive_p(g()));
  // Brings the player back to life before c_health is removed, so that the last check fails for
  // want of the component and not because health is still 0.
  heal(p, 2);
  ecs::remove_component(p, c_health);
  EXPECT_FALSE(player_alive_p(g()));
}

TEST_F(Attack, BoltRangeIsSixOrNineOnTheDustMark) {
  player(5, 5);
  EXPECT_EQ(get_bolt_range(g()), 6);
  dust_mark(5, 5);
  EXPECT_EQ(get_bolt_range(g()), 9);
  // The fixture keeps a single board.dust_mark, so this replaces the mark under the player and the
  // range falls back from 9 to 6.
  dust_mark(5, 6);
  EXPECT_EQ(get_bolt_range(g()), 6);
}

// From x = 3 a range of 6 reaches x = 9 but not 10, and range 7 or the dust mark's 9 brings in
// beyond_six. The creature at x = 4 does not shield the one at x = 9, and results come nearest
// first.
TEST_F(Attack, BoltStrikesThroughThingsUpToRangeEdgeOrBlocker) {
  Entity p = player(3, 8);
  Entity near = creature(4, 8, 1);
  Entity far = creature(9, 8, 1);
  Entity beyond_six = creature(10, 8, 1);
  Entity up = creature(3, 1, 1);
  column(3, 10);
  Entity behind_column = creature(3, 12, 1);
  (void)behind_column;
  EXPECT_EQ(bolt_ents(g(), p, Direction::right), (std::vector<Entity>{near, far}));
  EXPECT_EQ(bolt_ents(g(), p, Direction::right, 7), (std::vector<Entity>{near, far, beyond_six}));
  EXPECT_EQ(bolt_ents(g(), p, Direction::up, 9), (std::vector<Entity>{up}));
  // Empty means that the column is not reported as struck either, although it has health like a
  // creature.
  EXPECT_TRUE(bolt_ents(g(), p, Direction::down, 9).empty());  // the column stops it
  // Three cells to the left edge: at most those three, whatever the range.
  Entity edge = creature(0, 8, 1);
  EXPECT_EQ(bolt_ents(g(), p, Direction::left, 9), (std::vector<Entity>{edge}));
  dust_mark(3, 8);
  EXPECT_EQ(bolt_ents(g(), p, Direction::right), (std::vector<Entity>{near, far, beyond_six}));
}

// The reach is one step in x and in y, diagonals included, so (7, 6) is out although it is only
// one row away. Counting matches instead of testing for presence would also catch a target listed
// twice.
TEST_F(Attack, ExplosionReachesTheEightNeighboursOnly) {
  struct Row {
    double x, y;
    bool hit;
  } rows[] = {
      {5, 4, true},  {6, 4, true},  {6, 5, true},  {6, 6, true},  {5, 6, true},
      {4, 6, true},  {4, 5, true},  {4, 4, true},  {7, 5, false}, {5, 3, false},
      {3, 3, false}, {5, 7, false}, {7, 6, false},
  };
  creature(5, 5, 3);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    Entity t = creature(r.x, r.y, 3);
    const auto targets = collect_explosion_targets(g(), {5, 5});
    EXPECT_EQ(std::count(targets.begin(), targets.end(), t), r.hit ? 1 : 0);
    // Each target is removed before the next row; the size check after the loop needs a board with
    // only the centre creature left.
    ecs::delete_(t);
  }
  EXPECT_EQ(collect_explosion_targets(g(), {5, 5}).size(), 0u);  // never the centre itself
}

// The burst does 10 to each target and to the creature itself, whatever its own attack: bash 8
// would have left n2 at 12, not 10. The creature's own blow comes after its neighbours', hence
// four texts and its name last in deaths.
TEST_F(Attack, BurstHitsInOrderAndTheBurstingCreatureDiesLast) {
  Entity bloat = creature(5, 5, 3, make_combat_data_x(0, 8, 0));
  Entity n1 = creature(5, 4, 2);
  Entity n2 = creature(6, 6, 20);
  Entity n3 = creature(4, 5, 2);
  Entity far = creature(7, 5, 2);
  on_death(bloat, "bloat");
  on_death(n1, "n1");
  on_death(n3, "n3");
  // Targets come in the reverse of the board's order.
  EXPECT_EQ(collect_explosion_targets(g(), {5, 5}), (std::vector<Entity>{n3, n2, n1}));
  DuremePtr d = explode_x(g(), bloat);
  EXPECT_EQ(deaths, (std::vector<std::string>{"n3", "n1", "bloat"}));
  EXPECT_EQ(get_health(n2), 10);
  EXPECT_EQ(get_health(far), 2);
  EXPECT_EQ(g().shown_texts, (std::vector<std::string>{"10", "10", "10", "10"}));
  start_x(d);
  run_for(300.0, 10.0);
  // The neighbours' bodies are flying while the bloat's still stands.
  EXPECT_GT(drawn(n1).y, 5.0);
  EXPECT_EQ(drawn(bloat).y, 5.0);
  run_for(250.0, 10.0);
  EXPECT_EQ(n1->memberships, 0);  // gone once off the board
  EXPECT_GT(drawn(bloat).y, 20.0);
  run_for(150.0, 10.0);
  EXPECT_TRUE(d->ended);
  EXPECT_EQ(bloat->memberships, 0);
}

TEST_F(Attack, BurstThatLeavesHealthDoesNotKill) {
  Entity tough = creature(5, 5, 30);
  on_death(tough, "tough");
  DuremePtr d = explode_x(g(), tough);
  EXPECT_EQ(get_health(tough), 20);
  EXPECT_TRUE(deaths.empty());
  // A hit followed by a death would need 361 ms, so the bound rules out a death animation as well.
  EXPECT_LE(play(d), 300.0);
}

// The burst is called on a creature whose death is already settled. Both neighbour and killer
// stand next to it and would lose 10 each if it went off; the healths, the texts and the near-zero
// playing time show that it does not.
TEST_F(Attack, ACreatureKilledEarlierInTheTurnDoesNotBurst) {
  Entity bloat = creature(5, 5, 1);
  Entity neighbour = creature(5, 4, 2);
  Entity killer = creature(4, 4, 2, make_combat_data_x(0, 5, 0));
  on_death(bloat, "bloat");
  attack_x(g(), killer, bloat);
  ASSERT_EQ(deaths, std::vector<std::string>{"bloat"});
  const std::size_t texts = g().shown_texts.size();
  DuremePtr d = explode_x(g(), bloat);
  EXPECT_EQ(deaths, std::vector<std::string>{"bloat"});  // its death hooks do not run again
  EXPECT_EQ(get_health(neighbour), 2);
  EXPECT_EQ(get_health(killer), 2);
  EXPECT_EQ(g().shown_texts.size(), texts);
  EXPECT_LE(play(d), 10.0);
}

// Two spits overlap to show that each mucus waits for its own ball. With a started at 0 and b at
// 100 ms, at 220 ms a's ball has had its 200 ms and b's only 120; at 320 ms b's has had 220. Until
// then the mucus has no sprite but already counts as sticky.
TEST_F(Attack, SpitLandsTheMucusAtOnceAndShowsItWhenItsOwnBallArrives) {
  player(5, 8);
  Entity a = creature(2, 2, 3);
  Entity b = creature(9, 2, 3);
  set_position_pair(a, 2.5, 2.0);  // a is drawn half-way through a glide
  DuremePtr da = spit_x(g(), a, {5, 8});
  DuremePtr db = spit_x(g(), b, {12, 8});
  const Entity ma = sticky_thing_at(g(), 5, 8);
  const Entity mb = sticky_thing_at(g(), 12, 8);
  ASSERT_TRUE(ma && mb);  // the cells are sticky at once
  EXPECT_FALSE(ecs::entity_has_component_p(ma, c_sprite));
  EXPECT_FALSE(ecs::entity_has_component_p(mb, c_sprite));
  // Each ball leaves from where its spitter is drawn when it spat.
  set_position_pair(a, 3.0, 2.0);
  // Counts drawn sprites exactly at a point. The spitter is left out because it may stand on the
  // very spot its ball leaves from, as b does.
  auto ball_at = [&](const Pos& from, const Entity& spitter) {
    int found = 0;
    ecs::system_for_each_entity(
        [&](const Entity& e, Sprite&, PosRef& p) {
          if (e != spitter && pos_equal_p(*p, from)) ++found;
        },
        g().sys.drawn_sprites);
    return found;
  };
  start_x(da);
  // The ball is at 2.5 although a has since moved to 3.0, so the start was taken when spit_x was
  // called and not when the dureme started.
  EXPECT_EQ(ball_at({2.5, 2.0}, a), 1);
  run_for(100.0, 10.0);
  start_x(db);
  EXPECT_EQ(ball_at({9, 2}, b), 1);
  run_for(120.0, 10.0);  // a's ball has landed (200 ms), b's is still flying
  EXPECT_TRUE(ecs::entity_has_component_p(ma, c_sprite));
  EXPECT_FALSE(ecs::entity_has_component_p(mb, c_sprite));
  EXPECT_TRUE(da->ended);
  EXPECT_FALSE(db->ended);
  run_for(100.0, 10.0);
  EXPECT_TRUE(ecs::entity_has_component_p(mb, c_sprite));
  EXPECT_TRUE(db->ended);
}

TEST_F(Attack, ScriptHelpers) {
  Entity a = creature(1, 1, 1);
  Entity b = creature(2, 1, 1);
  DuremePtr d = make_dureme_x(g());
  EXPECT_EQ(add_to_user_data_list(d, {a, b}), d);
  EXPECT_EQ(d->user_data, (std::vector<Entity>{a, b}));

  DuremePtr x = make_dureme_x(g()), y = make_dureme_x(g());
  // The first dureme is stored as it is. A second call must not drop it: the stored dureme then
  // ends only when both x and y have ended, so the player's turn waits for both.
  delay_player_turn(g(), x);
  EXPECT_EQ(g().combat.and_then_player_turn, x);
  delay_player_turn(g(), y);
  start_x(g().combat.and_then_player_turn);
  end_x(x);
  EXPECT_FALSE(g().combat.and_then_player_turn->ended);
  end_x(y);
  EXPECT_TRUE(g().combat.and_then_player_turn->ended);

  DuremePtr gone = delete_dureme_x(g(), a);
  // delete_dureme_x removes nothing when called; the entity keeps its components until the dureme
  // starts.
  EXPECT_TRUE(ecs::entity_has_component_p(a, c_health));
  start_x(gone);
  EXPECT_TRUE(gone->ended);
  EXPECT_FALSE(ecs::entity_has_component_p(a, c_position));

  DuremePtr dd = die_and_delete_x(g(), b);
  EXPECT_TRUE(ecs::entity_has_component_p(b, c_position));
  play(dd);
  EXPECT_FALSE(ecs::entity_has_component_p(b, c_position));
}

}  // namespace
}  // namespace game_testing
