// What start-up scripts reach of the screens: the compiled-in lore books (read, and added to the
// viewer's collection once, with their found pages kept in db-lore), the tutorial's stage.
#include "game/screens/bindings.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/tutorial.h"
#include "game/world/script/script.h"
#include "game/world/store.h"
#include "screens_fixture.h"

namespace game_testing {
namespace {

using core::Value;

class ScreensScripts : public ScreensTest {
 protected:
  void run(const std::string& code) { g().scripts->run_string(code, "test"); }
};

TEST_F(ScreensScripts, LoreBooksAreReadAndAddedToTheViewerOnce) {
  run(R"(
    local text = game.lore_book("./lore/wall-03.txt")
    assert(select(2, text:gsub("\n", "")) >= 21, "a book of 22 to 24 lines")
    assert(game.lore_data_fragment_count() == 1)
    local f = game.add_lore_book("./lore/notes-01.txt   ./lore/notes-02.txt")
    assert(f == 1 and game.lore_data_fragment_count() == 2)
    -- The same books again (a script run at every game) add nothing.
    assert(game.add_lore_book("./lore/notes-01.txt ./lore/notes-02.txt") == 1)
    assert(game.lore_data_fragment_count() == 2)
    assert(game.mark_next_unfound_page_found(1) == true)
  )");
  const game::lore::LoreFragment& book = g().screens.lore_data.fragments.at(1);
  ASSERT_EQ(book.pages.size(), 2u);
  EXPECT_TRUE(book.pages[0].found);
  EXPECT_FALSE(book.pages[1].found);
  EXPECT_EQ(stored_in_file(lore_db(), Value::cons(Value(1), Value(0))), Value::list({true, false}));

  // A page of the added book is lines of text, drawn as the viewer draws them.
  std::vector<game::Entity> lines = book.pages[0].entity_builder();
  EXPECT_GE(lines.size(), 22u);
  for (const game::Entity& e : lines) ecs::delete_(e);

  // The next start: the script adds the book again and its found page is still found.
  restart();
  run(R"(assert(game.add_lore_book("./lore/notes-01.txt ./lore/notes-02.txt") == 1))");
  EXPECT_TRUE(g().screens.lore_data.fragments.at(1).pages[0].found);
  EXPECT_FALSE(g().screens.lore_data.fragments.at(1).pages[1].found);
}

TEST_F(ScreensScripts, UnknownNamesAreScriptErrors) {
  for (const char* code :
       {R"(game.lore_book("./lore/wall-11.txt"))",
        R"(game.add_lore_book("./lore/notes-01.txt nothing"))", R"(game.add_lore_book("  "))",
        R"(game.mark_next_unfound_page_found(1))", R"(game.mark_next_unfound_page_found(1e12))",
        R"(game.tutorial_stage = "later:")"}) {
    SCOPED_TRACE(code);
    EXPECT_THROW(run(code), game::ScriptError);
  }
  EXPECT_EQ(game::lore_data_fragment_count(g()), 1);
}

TEST_F(ScreensScripts, TheTutorialStageIsReadAndWrittenByName) {
  run(R"(
    assert(game.tutorial_stage == "begin:")
    game.tutorial_stage = "bump"
    assert(game.tutorial_stage == "bump:")
  )");
  EXPECT_EQ(game::get_tutorial_stage(g()), game::TutorialStage::bump);
}

}  // namespace
}  // namespace game_testing
