#include "game/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/events.h"
#include "support/temp_dir.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HeadlessScript, ReadsEveryCommand) {
  const HeadlessScript s = parse_headless_script(
      "# comment\nseed 9\nframe 20\nkey up\nkey w  # trailing\nkey 32\n\n"
      "tap 1 2\nswipe 1 2 3 4\nwait 100\n");
  EXPECT_EQ(s.seed, 9u);
  EXPECT_EQ(s.frame_ms, 20.0);
  ASSERT_EQ(s.inputs.size(), 6u);
  EXPECT_EQ(s.inputs[0].code, core::EVENT_KEYUP);
  EXPECT_EQ(s.inputs[1].code, 'w');
  EXPECT_EQ(s.inputs[2].code, 32);
  EXPECT_EQ(s.inputs[3].text, "tap 1 2");
  EXPECT_EQ(s.inputs[4].y2, 4);
  EXPECT_EQ(s.inputs[5].ms, 100.0);
}

TEST(HeadlessScript, RefusesMalformedLinesByNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"jump 3", "line 1"},          {"key", "missing key"},          {"tap 1", "malformed number"},
      {"key up\nseed 3", "line 2"},  {"wait -5", "not negative"},     {"frame 0", "more than 0"},
      {"tap 1 2 3", "unexpected 3"}, {"key sideways", "unknown key"},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    try {
      parse_headless_script(text);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
  }
}

TEST(HeadlessGame, BlocksShowTextsAndSoundsOnce) {
  testing_support::TempDir dir;
  HeadlessGame h(3, dir.path().string());
  EXPECT_GE(h.settle(), 1);
  EXPECT_TRUE(h.idle());
  h.game().shown_texts.push_back("HELLO");
  h.game().sound.junk = h.game().speaker.load("junk");
  turn_plus(h.game());
  h.write_block("first");
  const std::string first = h.transcript();
  h.write_block("second");
  const std::string second = h.transcript().substr(first.size());

  // The first block: the new game's player and board, then the texts shown and the sounds
  // played since it was built (the opening taunt, the music, its recording, the footstep).
  EXPECT_EQ(first.rfind("== first\nturn 1\n"
                        "player (9, 9) health 10 cap 12 dust 10 chips 5 entrails 1 skulls 0 "
                        "eyeballs 2\n",
                        0),
            0u)
      << first;
  EXPECT_NE(first.find("\n  player (9, 9) 10\n"), std::string::npos);
  EXPECT_NE(first.find("\n  column ("), std::string::npos);
  const std::size_t texts = first.find("\ntext ");
  ASSERT_NE(texts, std::string::npos) << first;
  EXPECT_EQ(first.substr(texts + 1),
            "text \"SHALL HE BLEED LIKE ALL MORTALS?\"\n"
            "text \"HELLO\"\n"
            "sound loop quietmgtheme\n"
            "sound Dialog_Session_2016_mixdown_Shall_He_Bleed_Like_All_Mortals\n"
            "sound junk\n");
  // The second block shows the same board and nothing that was already written.
  EXPECT_EQ(second, "== second\n" + first.substr(9, texts + 1 - 9));
}

TEST(HeadlessGame, TheSameSeedAndInputsGiveTheSameTranscript) {
  const std::string script = "seed 5\nkey up\ntap 10 10\nwait 200\n";
  testing_support::TempDir a, b;
  EXPECT_EQ(run_headless_script(script, a.path().string()),
            run_headless_script(script, b.path().string()));
}

// What every turn of a game must show, whatever the game: at most one living thing per cell,
// every cell on the board, every living thing's health above 0, the player's health within its
// cap and no negative item count.  Returns the offending lines with their block's heading.
std::vector<std::string> transcript_faults(const std::string& transcript) {
  std::vector<std::string> faults;
  std::istringstream in(transcript);
  std::string heading;
  std::set<std::pair<double, double>> cells;
  for (std::string line; std::getline(in, line);) {
    const auto fault = [&] { faults.push_back(heading + ": " + line); };
    if (line.starts_with("== ")) {
      heading = line;
      cells.clear();
    } else if (line.starts_with("player (")) {
      double x = 0, y = 0, health = 0, cap = 0;
      int counts[5] = {};
      if (std::sscanf(line.c_str(),
                      "player (%lf, %lf) health %lf cap %lf dust %d chips %d entrails %d skulls %d "
                      "eyeballs %d",
                      &x, &y, &health, &cap, &counts[0], &counts[1], &counts[2], &counts[3],
                      &counts[4]) != 9 ||
          health > cap ||
          std::any_of(std::begin(counts), std::end(counts), [](int c) { return c < 0; }))
        fault();
    } else if (line.starts_with("  ")) {
      char kind[64];
      double x = 0, y = 0, health = 0;
      if (std::sscanf(line.c_str(), "  %63s (%lf, %lf) %lf", kind, &x, &y, &health) != 4 ||
          !(health > 0) || x < 0 || x > 17 || y < 0 || y > 17 || !cells.insert({x, y}).second)
        fault();
    }
  }
  return faults;
}

TEST(GoldenTranscripts, TheCheckFindsSharedCellsAndHealthOutOfBounds) {
  EXPECT_TRUE(transcript_faults("== a\nturn 1\nplayer (9, 9) health 10 cap 12 dust 1 chips 0 "
                                "entrails 0 skulls 0 eyeballs 0\n  player (9, 9) 10\n"
                                "  skeleton (9, 8) 2\n== b\n  skeleton (9, 8) 1\n")
                  .empty());
  const char* bad[] = {
      "== a\n  skeleton (3, 4) 2\n  column (3, 4) 1\n",
      "== a\n  skeleton (3, 4) 0\n",
      "== a\n  skeleton (18, 4) 1\n",
      "== a\nplayer (9, 9) health 13 cap 12 dust 1 chips 0 entrails 0 skulls 0 eyeballs 0\n",
      "== a\nplayer (9, 9) health 3 cap 12 dust 1 chips -1 entrails 0 skulls 0 eyeballs 0\n",
  };
  for (const char* t : bad) {
    SCOPED_TRACE(t);
    EXPECT_EQ(transcript_faults(t).size(), 1u);
  }
}

// Every tests/game/golden/<name>.input played in a fresh folder must give <name>.transcript
// byte for byte, and every turn of it must pass the check above.  MORROWGAST_REGENERATE_GOLDEN=1
// rewrites the transcripts instead (after a
// change that is meant to change games; review the diff before committing it).
TEST(GoldenTranscripts, MatchTheCommittedFiles) {
  const fs::path folder = fs::path(MORROWGAST_SOURCE_DIR) / "tests" / "game" / "golden";
  const char* regenerate = std::getenv("MORROWGAST_REGENERATE_GOLDEN");
  int played = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".input") continue;
    SCOPED_TRACE(entry.path().filename().string());
    testing_support::TempDir dir;
    const std::string got = run_headless_script(text_of(entry.path()), dir.path().string());
    EXPECT_EQ(transcript_faults(got), std::vector<std::string>{});
    fs::path expected = entry.path();
    expected.replace_extension(".transcript");
    if (regenerate && std::string(regenerate) == "1") {
      std::ofstream(expected, std::ios::binary) << got;
    } else {
      ASSERT_TRUE(fs::exists(expected)) << "no transcript; regenerate with "
                                           "MORROWGAST_REGENERATE_GOLDEN=1";
      EXPECT_EQ(got, text_of(expected));
    }
    ++played;
  }
  EXPECT_GE(played, 1);
}

}  // namespace
