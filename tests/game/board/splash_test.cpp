#include "game/board/splash.h"

#include <gtest/gtest.h>

#include <map>

#include "game/combat/combat_fixture.h"

namespace game_testing {
namespace {

using namespace game;

class Splash : public CombatTest {
 protected:
  // The splash lines on screen now, by text, with their entities.
  std::map<std::string, Entity> lines() {
    std::map<std::string, Entity> out;
    ecs::system_for_each_entity(
        [&](const Entity& e, Sprite& s, PosRef&) {
          if (const auto* t = std::get_if<AlignedText>(&s)) out[t->text] = e;
        },
        g().sys.drawn_sprites);
    return out;
  }
  // Runs frames of ms for total ms and records when each text was first and last on screen.
  struct Seen {
    double first = -1, last = -1;
  };
  std::map<std::string, Seen> watch(double total, double ms = 10.0) {
    std::map<std::string, Seen> seen;
    const double until = now() + total;
    while (now() < until) {
      step(ms);
      for (const auto& [text, e] : lines()) {
        Seen& s = seen[text];
        if (s.first < 0) s.first = now();
        s.last = now();
      }
    }
    return seen;
  }
};

TEST_F(Splash, LinesShowOneAtATimeInRequestOrder2300MsApart) {
  const std::size_t duremes = live_dureme_count(g());
  splash_now(g(), "FIRST");
  EXPECT_EQ(live_dureme_count(g()), duremes);  // a request is no dureme: none can end twice
  splash_now(g(), "SECOND");
  splash_now(g(), "THIRD");
  EXPECT_EQ(g().shown_texts, (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
  auto seen = watch(7000.0, 20.0);
  ASSERT_EQ(seen.size(), 3u);
  const double first = seen["FIRST"].first, second = seen["SECOND"].first,
               third = seen["THIRD"].first;
  EXPECT_GE(second - first, 2300.0);
  EXPECT_LE(second - first, 2340.0);  // up to a frame late at each of the two waits
  EXPECT_GE(third - second, 2300.0);
  EXPECT_LE(third - second, 2340.0);
  EXPECT_LT(seen["FIRST"].last, second);  // never two at once
  EXPECT_LT(seen["SECOND"].last, third);
  EXPECT_FALSE(g().board.splashing);
}

// Nothing reads the shown texts in play: a game of many lines keeps only the newest.
TEST_F(Splash, OnlyTheNewestShownTextsAreKept) {
  for (int i = 0; i < 5000; ++i) splash_now(g(), "LINE " + std::to_string(i));
  EXPECT_LE(g().shown_texts.size(), 2000u);
  EXPECT_GE(g().shown_texts.size(), 1000u);
  EXPECT_EQ(g().shown_texts.back(), "LINE 4999");
  EXPECT_EQ(g().shown_texts.front(),
            "LINE " + std::to_string(5000 - g().shown_texts.size()));  // in order, none missing
}

TEST_F(Splash, ALineSlidesInRestsInTheMiddleAndSlidesOut) {
  splash_now(g(), "HELLO");
  frame(10.0);
  Entity e = lines().at("HELLO");
  EXPECT_LT(drawn(e).x, 0.0);  // starts left of the screen
  run_for(400.0, 10.0);
  EXPECT_EQ(drawn(e).x, 9.0);  // centred on the screen's middle
  EXPECT_EQ(drawn(e).y, 20.0);
  run_for(1000.0, 10.0);
  EXPECT_GT(drawn(e).x, 9.0);  // on its way out
  run_for(1000.0, 10.0);
  EXPECT_TRUE(lines().empty());
}

TEST_F(Splash, AnEmptyTextStillTakesTheFullTime) {
  splash_now(g(), "");
  splash_now(g(), "NEXT");
  auto seen = watch(2400.0, 20.0);
  ASSERT_EQ(seen.count("NEXT"), 1u);
  EXPECT_GE(seen["NEXT"].first - seen[""].first, 2300.0);
}

TEST_F(Splash, TheEndOfAGameDropsQueuedLines) {
  splash_now(g(), "SHOWING");
  splash_now(g(), "QUEUED 1");
  splash_now(g(), "QUEUED 2");
  run_for(1000.0, 10.0);
  reset_splash_queue(g());
  splash_now(g(), "AFTER 1");
  splash_now(g(), "AFTER 2");
  auto seen = watch(2500.0, 20.0);
  EXPECT_EQ(seen.count("QUEUED 1"), 0u);
  EXPECT_EQ(seen.count("QUEUED 2"), 0u);
  ASSERT_EQ(seen.count("AFTER 1"), 1u);
  ASSERT_EQ(seen.count("AFTER 2"), 1u);
  // The old line going (while the first new one shows) does not release the queue.
  EXPECT_GE(seen["AFTER 2"].first - seen["AFTER 1"].first, 2300.0);
}

TEST_F(Splash, SpokenRecordingForTheExactTextOnly) {
  g().sound.splash_sound_map["THE LAMB IS COMING"] = sound.load("lamb");
  struct Row {
    const char* text;
    SoundState state;
    bool plays;
  } rows[] = {
      {"THE LAMB IS COMING", SoundState::sound_and_music, true},
      {"THE LAMB IS COMING", SoundState::sound_only, true},
      {"THE LAMB IS COMING.", SoundState::sound_and_music, false},
      {"THE LAMB IS COMING", SoundState::muted, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    g().sound.sound_state = r.state;
    sound.calls.clear();
    splash_now(g(), r.text);
    step();  // the recording plays as the line starts
    EXPECT_EQ(sound.played().size(), r.plays ? 1u : 0u);
    reset_splash_queue(g());
  }
}

TEST_F(Splash, TheDuremeFormEndsOnceWhenItsLineHasGone) {
  DuremePtr d = splash(g(), "WAIT FOR ME");
  int ends = 0;
  on_end(d, [&ends] { ++ends; });
  run_for(100.0, 10.0);
  EXPECT_TRUE(g().board.splash_queue.empty());  // nothing queued before the start
  start_x(d);
  EXPECT_EQ(g().shown_texts, std::vector<std::string>{"WAIT FOR ME"});
  run_for(2200.0, 10.0);
  EXPECT_FALSE(d->ended);
  run_for(200.0, 10.0);
  EXPECT_TRUE(d->ended);
  EXPECT_EQ(ends, 1);
}

TEST_F(Splash, ALineDeletedMeanwhileFinishesAndTheNextStarts) {
  splash_now(g(), "GONE");
  splash_now(g(), "NEXT");
  frame(10.0);
  ecs::delete_(lines().at("GONE"));
  auto seen = watch(1500.0);
  // The line ends at its slide-out time instead of sliding out.
  ASSERT_EQ(seen.count("NEXT"), 1u);
  EXPECT_GE(seen["NEXT"].first, 1300.0);
  EXPECT_LE(seen["NEXT"].first, 1400.0);
}

}  // namespace
}  // namespace game_testing
