/*
 * Drives the game clock, the timeout queue and the turn predicates with scripted inputs. Clock
 * tests move a fake clock through a Timeline, whose frames first advance game time and then run
 * whatever is due, and they read the outcome from the order of the recorded names. Callbacks that
 * arm, re-arm or reset while a pass is running get the closest attention, because they change the
 * queue being walked. The predicate tests need no Timeline: they call the predicates directly with
 * turn numbers, and a scripted generator supplies the random draws.
 */
#include "game/world/timeouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/support/fakes.h"

namespace {

using namespace game;
using game_testing::FakeClock;
using game_testing::ScriptedRng;

// A clock and its timeouts; frame(ms) does what the frame procedure does for them.
struct Timeline {
  TimeState t;
  FakeClock clock;
  std::vector<std::string> ran;
  Timeline() { init_time_info(t, clock); }
  void frame(double ms) {
    // The order matters: update_time_info turns the moved clock into now_ms, and update_timeouts
    // then compares due times with that new now_ms. Swapped, every timeout would run a frame late.
    clock.ms += ms;
    update_time_info(t, clock);
    update_timeouts(t);
  }
  Procedure note(std::string s) {
    // The callback keeps a pointer to this Timeline, so the Timeline must stay in place and
    // outlive any frame that can run it. The name is copied into the callback.
    return [this, s] { ran.push_back(s); };
  }
};

TEST(GameClock, FrameTimeIsCappedAndNeverNegative) {
  struct Case {
    // elapsed is how far the clock moves, advance is what game time may gain from it: 180.5 is cut
    // to 180, and a clock that steps back by 40 gives 0.
    double elapsed, advance;
  } cases[] = {{16, 16}, {180, 180}, {180.5, 180}, {500, 180}, {0, 0}, {-40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    Timeline l;
    l.frame(c.elapsed);
    EXPECT_EQ(l.t.now_ms, c.advance);
    EXPECT_EQ(l.t.dt, c.advance);
  }
}

TEST(GameClock, StartsFromTheLastTickAfterAReset) {
  Timeline l;
  l.frame(100);
  // Had the reset kept the old tick, the next frame would measure 5016 ms and advance by the 180
  // cap instead of 16.
  l.clock.ms += 5000;  // a kill screen long after
  init_time_info(l.t, l.clock);
  EXPECT_EQ(l.t.now_ms, 0.0);
  l.frame(16);
  EXPECT_EQ(l.t.now_ms, 16.0);
}

TEST(Timeouts, DueTimesAreStrictAndRunEarliestFirst) {
  Timeline l;
  timeout_x(l.t, 32, l.note("32"));
  timeout_x(l.t, 16, l.note("16"));
  l.frame(16);
  EXPECT_TRUE(l.ran.empty()) << "a due time equal to the clock waits for the next frame";
  // The clock is now 32: 16 lies before it and runs, while 32 is equal and waits until the clock
  // reads 33.
  l.frame(16);
  EXPECT_EQ(l.ran, (std::vector<std::string>{"16"}));
  l.frame(1);
  EXPECT_EQ(l.ran, (std::vector<std::string>{"16", "32"}));
}

TEST(Timeouts, EqualDueTimesRunNewestFirstInOneFrame) {
  Timeline l;
  timeout_x(l.t, 10, l.note("first"));
  timeout_x(l.t, 10, l.note("second"));
  timeout_x(l.t, 10, l.note("third"));
  l.frame(16);
  EXPECT_EQ(l.ran, (std::vector<std::string>{"third", "second", "first"}));
  // The table and the heap must empty together, even when several callbacks shared one due time.
  EXPECT_TRUE(l.t.callback_table.empty());
  EXPECT_EQ(l.t.timeout_heap.size, 0u);
}

TEST(Timeouts, ATimeoutOfZeroFromACallbackWaitsAFrame) {
  Timeline l;
  timeout_x(l.t, 0, [&] {
    l.ran.push_back("outer");
    // Armed at clock 16 with delay 0, so it is due at 16, which is not before 16. The frame that
    // reaches 32 runs it.
    timeout_x(l.t, 0, l.note("inner"));
  });
  l.frame(16);
  EXPECT_EQ(l.ran, (std::vector<std::string>{"outer"}));
  l.frame(16);
  EXPECT_EQ(l.ran, (std::vector<std::string>{"outer", "inner"}));
}

// A callback that arms itself again with a delay of 0 or less: the copy is due before the
// frame's clock, yet it waits for the next frame, so that every frame ends.
TEST(Timeouts, ATimeoutArmedDuringAPassWaitsForALaterPassWhateverItsDelay) {
  // With -1e300 the due time stays hugely negative whatever the clock adds, so comparing due times
  // alone could not hold the copy back.
  for (double delay : {0.0, -1.0, -16.0, -1e300}) {
    SCOPED_TRACE(delay);
    Timeline l;
    int runs = 0;
    // The lambda refers to itself through the variable, so again must outlive the frames below.
    std::function<void()> again = [&] {
      // The limit of 100 makes a pass that wrongly runs re-armed copies end with a failed count
      // instead of looping forever.
      if (++runs < 100) timeout_x(l.t, delay, again);
    };
    timeout_x(l.t, delay, again);
    for (int frame = 1; frame <= 3; ++frame) {
      l.frame(16);
      EXPECT_EQ(runs, frame);
    }
  }
}

// Timeouts armed during a pass join the pending ones as if armed between frames: equal due
// times run newest first, and a reset in a callback drops what that callback armed before it.
TEST(Timeouts, TimeoutsArmedDuringAPassJoinThePendingOnesInOrder) {
  Timeline l;
  timeout_x(l.t, 20, l.note("pending at 20"));
  timeout_x(l.t, 4, [&l] {  // runs at 6
    timeout_x(l.t, 16, l.note("first at 22"));
    timeout_x(l.t, 16, l.note("second at 22"));
    timeout_x(l.t, 14, l.note("armed at 20"));
  });
  // The clock reads 6 when the callback runs, so delays 16 and 14 give due times 22 and 20, the
  // latter tying with the pending one. The next frame reaches 36 and runs all of them.
  l.frame(6);
  l.frame(30);
  EXPECT_EQ(l.ran, (std::vector<std::string>{"armed at 20", "pending at 20", "second at 22",
                                             "first at 22"}));

  l.ran.clear();
  // The clock stands at 36, so this is due at 41 and runs at 42. Both inner timeouts would be due
  // at 52, and only the one armed after the reset is left when the clock reaches 58.
  timeout_x(l.t, 5, [&l] {
    timeout_x(l.t, 10, l.note("dropped"));
    reset_simple_timeouts(l.t);
    timeout_x(l.t, 10, l.note("kept"));
  });
  l.frame(6);
  l.frame(16);
  EXPECT_EQ(l.ran, (std::vector<std::string>{"kept"}));
}

TEST(Timeouts, NothingPendingAnswersTrue) {
  Timeline l;
  EXPECT_TRUE(update_timeouts(l.t));
  // An empty queue is never due, however far ahead the time asked about.
  EXPECT_FALSE(need_to_run_timeouts_p(l.t, 1e9));
}

// The kill screen drops every timeout and resets the clock from inside a callback; a guard set
// there must wait its whole delay of the new clock.
TEST(Timeouts, ACallbackThatResetsEndsThePass) {
  const std::pair<const char*, void (*)(Timeline&)> resets[] = {
      {"clear", [](Timeline& l) { reset_simple_timeouts(l.t); }},
      {"clock", [](Timeline& l) { init_time_info(l.t, l.clock); }},
      {"both", [](Timeline& l) {
         reset_simple_timeouts(l.t);
         init_time_info(l.t, l.clock);
       }}};
  for (const auto& [name, reset] : resets) {
    SCOPED_TRACE(name);
    Timeline l;
    l.frame(100);
    double set_at = -1, ran_at = -1;
    timeout_x(l.t, 10, l.note("later, same pass"));
    // The init-capture is needed because reset is a structured binding, which lambdas could not
    // capture by plain name before C++20.
    timeout_x(l.t, 5, [&l, &set_at, &ran_at, reset = reset] {
      l.ran.push_back("kill screen");
      reset(l);
      // Read after the reset: 150 when only the timeouts were cleared, 0 when the clock was
      // restarted too.
      set_at = l.t.now_ms;
      timeout_x(l.t, 300, [&l, &ran_at] { ran_at = l.t.now_ms; });
    });
    l.frame(50);
    // The frame reached 150, past the other timeout's 110, yet the pass must not carry on to it
    // after the reset.
    EXPECT_EQ(l.ran, (std::vector<std::string>{"kill screen"}));
    while (ran_at < 0 && l.t.now_ms < 2000) l.frame(16);
    // Frames of 16 ms first pass 300 at 304, within the one-frame allowance of 316. If the guard
    // never runs, the loop stops at 2000 ms with ran_at still -1 and this check fails.
    EXPECT_GT(ran_at - set_at, 300.0) << "the guard waited 300 ms of game time";
    EXPECT_LE(ran_at - set_at, 316.0);
  }
}

TEST(Timeouts, AfterAResetTheSameDueTimeRunsAgain) {
  Timeline l;
  timeout_x(l.t, 20, l.note("cancelled"));
  reset_simple_timeouts(l.t);
  EXPECT_TRUE(l.t.callback_table.empty());
  EXPECT_EQ(l.t.timeout_heap.size, 0u);
  // Reuses the cancelled due time, so a callback left behind under 20 would show up in ran.
  timeout_x(l.t, 20, l.note("kept"));
  l.frame(30);
  EXPECT_EQ(l.ran, (std::vector<std::string>{"kept"}));
}

TEST(SchedulePredicates, TurnPredicatesUseFlooredModulo) {
  struct Case {
    const char* name;
    TurnPredicate p;
    // Turns on which the predicate must hold, and turns on which it must not. Negative turns tell
    // floored modulo from the % operator: for on_exactly_mod(5, 3), -4 floors to 2, the same as 5,
    // whereas % would give -1.
    std::vector<std::int64_t> yes, no;
  };
  const Case cases[] = {
      {"on_exactly 40", on_exactly(40), {40}, {39, 41, -40}},
      {"on_exactly_mod 5 3", on_exactly_mod(5, 3), {2, 5, 8, -1, -4}, {0, 3, 4, -2}},
      {"between_inclusive 3 5", between_inclusive(3, 5), {3, 4, 5}, {2, 6, -4}},
      {"between_inclusive_mod 0 4 100",
       between_inclusive_mod(0, 4, 100),
       {0, 4, 100, 104, 204, -100, -96},
       {5, 99, 105, -1, -95}},
      {"andf", andf({on_exactly_mod(0, 2), between_inclusive(0, 10)}), {0, 2, 10}, {1, 12, -2}},
      {"orf", orf({on_exactly(1), on_exactly(7)}), {1, 7}, {0, 2}},
      {"orf of nothing", orf({}), {}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto t : c.yes) EXPECT_TRUE(c.p(t)) << t;
    for (auto t : c.no) EXPECT_FALSE(c.p(t)) << t;
  }
}

TEST(SchedulePredicates, WithProbabilityDrawsOneRealPerTest) {
  ScriptedRng rng;
  // Consumed in order, one per call below. The turn-dependent cases compare 0.5 with 0.6 for turn
  // 60, and 0.2 with 0.1 for turn 10.
  rng.reals = {0.0, 0.999, 0.5, 0.5, 0.2};
  EXPECT_FALSE(w_prob(0.0, rng)(1)) << "0 never succeeds";
  EXPECT_TRUE(w_prob(1.0, rng)(1)) << "1 always succeeds";
  EXPECT_FALSE(w_prob(0.5, rng)(1)) << "the test is strict";
  // A probability that depends on the turn.
  const TurnPredicate by_turn =
      w_prob([](std::int64_t t) { return static_cast<double>(t) / 100.0; }, rng);
  EXPECT_TRUE(by_turn(60));
  EXPECT_FALSE(by_turn(10));
  // Probabilities 0 and 1 draw as well, although their outcome is fixed, so the random sequence
  // advances equally whatever the probability.
  EXPECT_EQ(rng.reals_drawn, 5);
}

}  // namespace
