#include "game/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

// Every tests/game/golden/<name>.input played in a fresh folder must give <name>.transcript
// byte for byte.  MORROWGAST_REGENERATE_GOLDEN=1 rewrites the transcripts instead (after a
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
