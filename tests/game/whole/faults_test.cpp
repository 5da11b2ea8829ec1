// The whole game meeting bad files: damaged stores, a missing sounds folder, a failing
// start-up script and broken UTF-8 in lore.txt.  Each gives its decided behaviour with a log
// line, and nothing that was stored is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audiofile.h"
#include "core/events.h"
#include "core/value.h"
#include "ecs/registry.h"
#include "ecs/system.h"
#include "game/flow/input.h"
#include "game/flow/new_game.h"
#include "game/headless.h"
#include "game/platform/real_seams.h"
#include "game/screens/lore_viewer.h"
#include "game/world/positions.h"
#include "game/world/sprite.h"
#include "game/world/store.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace game;
using core::Value;
namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A tap (press and release) on the middle of a button entity, fed as input.
void tap_entity(HeadlessGame& h, const Entity& button) {
  ASSERT_TRUE(button);
  const Pos p = get_position_copy(button);
  h.tap(static_cast<int>(p.x) + 12, static_cast<int>(p.y) + 12);
  h.settle();
}

// Good stores for the two the case leaves whole, so that their keeping can be checked.
void write_good_stores(const fs::path& dir) {
  db_set((dir / "dbal2").string(), Value::symbol("best"), Value(57));
  db_set((dir / "dbal2").string(), Value::symbol("last"), Value(12));
  db_set((dir / "db-lore").string(), Value::keyword("fragment-index"), Value(0));
  db_set((dir / "db-tutorial").string(), Value::symbol("stage"), Value::keyword("done"));
}

TEST(DamagedStores, ReadAsEmptyWithALogLineAndAreKeptAsideBeforeTheFirstWrite) {
  // (The Store suite covers every way a file can fail to parse; two suffice here.)
  const char* const corruptions[] = {"((best 3) (last", "\x01\x02(\xff\xfe"};
  for (const char* store : {"dbal2", "db-lore", "db-tutorial"}) {
    for (const char* bytes : corruptions) {
      SCOPED_TRACE(std::string(store) + " holding " + bytes);
      testing_support::TempDir dir;
      write_good_stores(dir.path());
      const fs::path damaged = dir.path() / store;
      write_bytes(damaged, bytes);
      testing_support::LogCapture log;
      {
        HeadlessGame h(7, dir.path().string());
        h.settle();
        ASSERT_TRUE(h.game().the_player) << "the game starts";
        EXPECT_TRUE(log.contains("WARNING", damaged.string() + " reads as empty"));
        // Play a little, and for the settings store make the game write it: the sound button.
        for (int k : {core::EVENT_KEYUP, core::EVENT_KEYLEFT, int{' '}}) {
          h.key(k);
          h.settle();
        }
        if (std::string(store) == "dbal2") tap_entity(h, h.game().screens.mute_button);
      }
      // The damaged bytes survive beside the store, which now reads as a list.
      const fs::path kept = dir.path() / (std::string(store) + ".corrupt");
      ASSERT_TRUE(fs::exists(kept)) << "the first write keeps the damaged file";
      EXPECT_EQ(text_of(kept), bytes);
      EXPECT_TRUE(log.contains("WARNING", "it was kept as " + kept.string()));
      EXPECT_TRUE(read_store(damaged.string()).is_list());
      // The stores that were whole keep their entries.
      if (std::string(store) != "dbal2") {
        EXPECT_EQ(*db_ref((dir.path() / "dbal2").string(), Value::symbol("best")), Value(57));
        EXPECT_EQ(*db_ref((dir.path() / "dbal2").string(), Value::symbol("last")), Value(12));
      } else {
        EXPECT_EQ(*db_ref(damaged.string(), Value::symbol("mute-state")),
                  Value::keyword("sound-only"));
      }
      if (std::string(store) != "db-tutorial") {
        EXPECT_EQ(*db_ref((dir.path() / "db-tutorial").string(), Value::symbol("stage")),
                  Value::keyword("done"));
      }
    }
  }
}

TEST(DamagedStores, ASecondDamageIsKeptUnderANewName) {
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "db-lore").string();
  write_bytes(db, "(((0 . 0)");
  write_bytes(db + ".corrupt", "earlier damage");
  testing_support::LogCapture log;
  EXPECT_TRUE(clear_db(db));
  EXPECT_EQ(text_of(db + ".corrupt"), "earlier damage");
  EXPECT_EQ(text_of(db + ".corrupt-2"), "(((0 . 0)");
  EXPECT_TRUE(read_store(db).is_list());
}

TEST(DamagedStores, StoredValuesOfTheWrongShapeFallBackToTheirDefaults) {
  testing_support::TempDir dir;
  write_bytes(dir.path() / "dbal2", "((mute-state . banana) (best . \"many\") (last 1 2))");
  write_bytes(dir.path() / "db-tutorial", "((stage . 17))");
  write_bytes(dir.path() / "db-lore", "((fragment-index: . \"x\") ((0 . 0) . 5))");
  testing_support::LogCapture log;
  HeadlessGame h(11, dir.path().string());
  h.settle();
  ASSERT_TRUE(h.game().the_player);
  EXPECT_EQ(h.game().sound.sound_state, SoundState::sound_and_music);
  EXPECT_TRUE(log.contains("WARNING", "is not a sound state"));
  // The tutorial started again from its first stage, whose card the new game showed.
  EXPECT_EQ(*db_ref((dir.path() / "db-tutorial").string(), Value::symbol("stage")),
            Value::keyword("move"));
}

TEST(MissingSounds, EveryLoadLogsItsFileAndTheGamePlaysSilently) {
  testing_support::TempDir dir;  // no "sounds" folder in it
  audio::audiofile_set_appdirectory(dir.path().string());
  testing_support::LogCapture log;
  {
    ensure_engine_tables();
    FrameClock clock;
    SeededRng rules(3), cosmetic(4);
    NullCanvas canvas;
    AudioSound speaker;  // the real sound layer, with no output stream opened
    Game g(Seams{clock, rules, cosmetic, canvas, speaker}, GameOptions{dir.path().string()});
    EXPECT_FALSE(g.sound.junk);
    EXPECT_FALSE(g.sound.music);
    EXPECT_FALSE(g.sound.splash_sound_map.at("DIE, FOUL WIZARD!"));
    EXPECT_TRUE(log.contains(
        "SYSTEM",
        "audiofile: file " + (dir.path() / "sounds" / "altFootstep.ogg").string() + " not found"));
    EXPECT_TRUE(log.contains("SYSTEM", "quietmgtheme.ogg not found"));
    game_init_procedure(g);
    for (int k : {core::EVENT_KEYUP, int{'z'}, core::EVENT_KEYRIGHT, int{' '}, int{'c'},
                  core::EVENT_KEYLEFT}) {
      queue_input_event(g, core::EVENT_KEYPRESS, k, 0);
      for (int f = 0; f < 80; ++f) {
        clock.ms += 16.0;
        do_game(g);
      }
    }
    EXPECT_GE(g.turn_counter, 2);
  }
  audio::audiofile_set_appdirectory(std::nullopt);
}

TEST(StartUpScriptErrors, EndTheStartWithFileLineAndMessageAndKeepTheStores) {
  struct Case {
    const char* script;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"pre-init", "local x = 1\nerror('broken on purpose')\n",
       "scripts/pre-init.lua:2: broken on purpose"},
      {"pre-init", "game.no_such_thing = 3\n", "scripts/pre-init.lua:1:"},
      {"post-init", "\n\nlocal t = nil\nprint(t.field)\n", "scripts/post-init.lua:4:"},
      {"post-init", "game.turn_counter = = 1\n", "scripts/post-init.lua:1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing_support::TempDir dir;
    write_good_stores(dir.path());
    fs::create_directory(dir.path() / "scripts");
    write_bytes(dir.path() / "scripts" / (std::string(c.script) + ".lua"), c.text);
    try {
      HeadlessGame h(5, dir.path().string());
      ADD_FAILURE() << "the game started";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    // What the start had done before the script stands; nothing stored is lost.
    EXPECT_EQ(*db_ref((dir.path() / "dbal2").string(), Value::symbol("best")), Value(57));
    EXPECT_EQ(*db_ref((dir.path() / "dbal2").string(), Value::symbol("last")), Value(12));
    EXPECT_EQ(*db_ref((dir.path() / "db-tutorial").string(), Value::symbol("stage")),
              Value::keyword("done"));
    EXPECT_TRUE(db_ref((dir.path() / "db-lore").string(), Value::keyword("fragment-index")));
  }
}

TEST(LoreText, BrokenUtf8IsCutAtWholeCharactersAndShown) {
  testing_support::TempDir dir;
  std::string wide_and_broken;
  for (int i = 0; i < 60; ++i) wide_and_broken += "W\xff";
  const std::string lines[] = {
      "bad \xff\xfe bytes",  "cut \xe2\x82",  "overlong \xc0\xaf surrogate \xed\xa0\x80",
      "<c>\x80\x80 centred", wide_and_broken, std::string(100, 'W') + "\xf0\x9f"};
  std::string file;
  for (const std::string& l : lines) file += l + "\n";
  write_bytes(dir.path() / "lore.txt", file);
  // The game first: it starts the fonts that cutting a line to the page measures with.
  HeadlessGame h(9, dir.path().string());
  const auto read = lore_file_lines((dir.path() / "lore.txt").string());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), std::size(lines));
  for (std::size_t i = 0; i < read->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].compare(0, (*read)[i].size(), (*read)[i]), 0) << "a start of the line";
  }
  EXPECT_EQ((*read)[0], lines[0]) << "a short line is kept whole, bad bytes and all";
  EXPECT_LT((*read)[4].size(), lines[4].size()) << "a wide line is cut";
  EXPECT_LT((*read)[5].size(), 100u);

  // In the game: lore-writing mode on (t l), the viewer open, the page refreshed from the file.
  h.settle();
  for (int k : {'t', 'l'}) {
    h.key(k);
    h.settle();
  }
  ASSERT_TRUE(h.game().lore_writing_mode);
  tap_entity(h, h.game().screens.lore_button);
  for (int f = 0; f < 120; ++f) h.frame();
  std::vector<std::string> shown;
  for (const Entity& e : ecs::system_filter_entities([](const Entity&, auto&...) { return true; },
                                                     h.game().sys.parts_of_lore_viewer)) {
    if (!ecs::entity_has_component_p(e, c_sprite)) continue;
    const Sprite& s = ecs::entity_component(e, c_sprite);
    if (const auto* t = std::get_if<PlainText>(&s)) shown.push_back(t->text);
    if (const auto* t = std::get_if<AlignedText>(&s)) shown.push_back(t->text);
  }
  EXPECT_NE(std::find(shown.begin(), shown.end(), lines[0]), shown.end())
      << "the file's lines are on the page";
}

}  // namespace
