// The lore viewer in a started game: the button's journey, page turns and their clean-up,
// the headers, text pages, and lore-writing mode with lore.txt.
#include "game/screens/lore_viewer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/events.h"
#include "core/utf8string.h"
#include "ecs/registry.h"
#include "game/board/buttons.h"
#include "game/flow/input.h"
#include "game/game.h"
#include "game/world/body.h"
#include "game/world/positions.h"
#include "game/world/store.h"
#include "screens_fixture.h"
#include "support/log_capture.h"

namespace game_testing {
namespace {

using game::Direction;
using game::Entity;
namespace lore = game::lore;

class LoreViewerTest : public ScreensTest {
 protected:
  LoreViewerTest() {
    start_game();
    run_for(2500.0);  // the opening line and the tutorial's first card have come and settled
  }

  // A collection of text books: pages[f] pages in book f, each page's first line naming it.
  void use_text_books(std::vector<int> pages, bool all_found = true) {
    std::vector<std::vector<lore::PageBuilder>> books;
    for (std::size_t f = 0; f < pages.size(); ++f) {
      books.emplace_back();
      for (int p = 0; p < pages[f]; ++p)
        books.back().push_back(game::lines_to_string_entities_x(
            g(), {"book " + std::to_string(f) + " page " + std::to_string(p), "<c>middle"}));
    }
    std::filesystem::remove(lore_db());
    g().screens.lore_data = lore::build_lore_data(g().stores, lore_db(), books);
    if (all_found)
      for (std::size_t f = 0; f < pages.size(); ++f)
        while (lore::mark_next_unfound_page_found(g().stores, lore_db(), g().screens.lore_data,
                                                  static_cast<int>(f))) {
        }
    lore::mark_lore_viewed_at_x(g().screens.lore_data, 0, 0);
  }

  const Entity& button() { return g().screens.lore_button; }
  game::Pos button_pos() { return game::get_position_copy(button()); }
  // A tap (release) on the lore button wherever it is.
  void tap_button() {
    const game::Pos p = button_pos();
    ASSERT_TRUE(game::buttons_handle_press(g(), core::EVENT_BUTTON1UP, static_cast<int>(p.x) + 12,
                                           static_cast<int>(p.y) + 12));
  }
  std::vector<Entity> parts() {
    return ecs::system_filter_entities([](const Entity&, auto&...) { return true; },
                                       g().sys.parts_of_lore_viewer);
  }
  // The texts of the viewer's parts that are on screen.
  std::vector<std::string> texts_on_screen() {
    std::vector<std::string> out;
    for (const Entity& e : parts()) {
      const game::Pos p = game::get_position_copy(e);
      if (!game::pos_on_screen_p(p)) continue;
      const game::Sprite& s = ecs::entity_component(e, game::c_sprite);
      if (const auto* t = std::get_if<game::PlainText>(&s)) out.push_back(t->text);
      if (const auto* t = std::get_if<game::AlignedText>(&s)) out.push_back(t->text);
    }
    return out;
  }
  std::optional<game::MetaValue> button_state() {
    return game::get_meta_data(button(), game::MetaKey::state);
  }
  int part_count() { return static_cast<int>(parts().size()); }
};

TEST_F(LoreViewerTest, ButtonTravelsToTheBottomRightAndBack) {
  use_text_books({3});
  EXPECT_EQ(button_pos().x, 0.0);
  EXPECT_EQ(button_pos().y, 456.0);
  tap_button();
  // The state changes as the opening starts.
  EXPECT_EQ(g().top_level_state, game::TopLevelState::lore_reading);
  EXPECT_EQ(button_state(), game::MetaValue(Direction::down));
  run_for(400.0);
  EXPECT_EQ(button_pos().x, 296.0);
  EXPECT_EQ(button_pos().y, 0.0);
  ASSERT_TRUE(g().screens.lore_backdrop);
  EXPECT_EQ(ecs::entity_component(g().screens.lore_backdrop, game::c_offset), 200.0);
  EXPECT_THAT(texts_on_screen(), testing::UnorderedElementsAre("(2 unread)", "Page 1/3", "Book 1/1",
                                                               "book 0 page 0", "middle"));

  tap_button();
  EXPECT_EQ(g().top_level_state, game::TopLevelState::gameplay);
  EXPECT_EQ(button_state(), game::MetaValue(Direction::up));
  run_for(400.0);
  EXPECT_EQ(button_pos().x, 0.0);
  EXPECT_EQ(button_pos().y, 456.0);
  EXPECT_FALSE(g().screens.lore_backdrop);
  EXPECT_THAT(parts(), testing::ElementsAre(button()));
}

TEST_F(LoreViewerTest, ASecondTurnWithin350msIsIgnored) {
  use_text_books({4});
  tap_button();
  run_for(400.0);
  game::lore_slide(g(), Direction::left);  // nothing to the left of the first page
  EXPECT_EQ(g().screens.lore_data.fragments[0].page_index, 0);
  game::lore_slide(g(), Direction::right);
  EXPECT_EQ(g().screens.lore_data.fragments[0].page_index, 1);
  run_for(200.0);
  game::lore_slide(g(), Direction::right);
  EXPECT_EQ(g().screens.lore_data.fragments[0].page_index, 1);
  run_for(200.0);
  game::lore_slide(g(), Direction::right);
  EXPECT_EQ(g().screens.lore_data.fragments[0].page_index, 2);
  game::lore_slide(g(), Direction::up);  // one book: up and down never turn
  game::lore_slide(g(), Direction::down);
  run_for(400.0);
  EXPECT_EQ(g().screens.lore_data.fragment_index, 0);
}

TEST_F(LoreViewerTest, TheNewPageSlidesInFromItsSide) {
  use_text_books({4});
  tap_button();
  run_for(400.0);
  game::lore_slide(g(), Direction::right);
  // The new page starts a screen to the right.
  bool found_new = false;
  for (const Entity& e : parts()) {
    const game::Sprite& s = ecs::entity_component(e, game::c_sprite);
    if (const auto* t = std::get_if<game::PlainText>(&s); t && t->text == "book 0 page 1") {
      EXPECT_EQ(game::get_position_copy(e).x, 330.0);
      found_new = true;
    }
  }
  EXPECT_TRUE(found_new);
  run_for(400.0);
  EXPECT_THAT(texts_on_screen(), testing::Contains("book 0 page 1"));
}

// A page on the screen counts as read, in its own header: on opening and on every turn.
TEST_F(LoreViewerTest, ThePageOnTheScreenCountsAsReadInItsHeader) {
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* unread;
    const char* page;
  };
  const auto turn = [this](Direction d) { return [this, d] { game::lore_slide(g(), d); }; };
  const Step steps[] = {
      {"opened on the first page", [this] { tap_button(); }, "(3 unread)", "Page 1/4"},
      {"the second", turn(Direction::right), "(2 unread)", "Page 2/4"},
      {"the third", turn(Direction::right), "(1 unread)", "Page 3/4"},
      {"the last", turn(Direction::right), "(All read)", "Page 4/4"},
      {"back to the third", turn(Direction::left), "(All read)", "Page 3/4"},
      {"closed", [this] { tap_button(); }, nullptr, nullptr},
      {"opened again", [this] { tap_button(); }, "(All read)", "Page 3/4"},
  };
  use_text_books({4});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    run_for(400.0);
    if (!step.unread) continue;
    EXPECT_THAT(texts_on_screen(), testing::IsSupersetOf({step.unread, step.page}));
  }
  // Opened on a page not read yet (the stored reading position): it counts at once.
  tap_button();
  run_for(400.0);
  use_text_books({4});
  g().screens.lore_data.fragments[0].page_index = 2;
  tap_button();
  run_for(400.0);
  EXPECT_THAT(texts_on_screen(), testing::IsSupersetOf({"(2 unread)", "Page 3/4"}));
  EXPECT_EQ(lore::lore_fragment_unread_count(g().screens.lore_data.fragments[0]), 2);
}

TEST_F(LoreViewerTest, EveryTurnAndCloseLeavesTheSameEntities) {
  use_text_books({3, 2});
  const int drawn = drawn_count();
  const int total = ecs::total_entity_count();
  tap_button();
  run_for(400.0);
  const int open_drawn = drawn_count();
  const Direction turns[] = {Direction::right, Direction::left, Direction::right, Direction::down,
                             Direction::up,    Direction::down, Direction::left};
  for (Direction d : turns) {
    SCOPED_TRACE(game::to_string(d));
    game::lore_slide(g(), d);
    run_for(400.0);
    EXPECT_EQ(drawn_count(), open_drawn);
    // Nothing that slid out stays on the far edge.
    for (const Entity& e : parts()) {
      if (e == button()) continue;
      EXPECT_TRUE(game::pos_on_screen_p(game::get_position_copy(e)));
    }
  }
  tap_button();
  run_for(400.0);
  EXPECT_EQ(drawn_count(), drawn);
  EXPECT_EQ(part_count(), 1);
  // Open and close again: the count holds.
  tap_button();
  run_for(400.0);
  EXPECT_EQ(drawn_count(), open_drawn);
  tap_button();
  run_for(400.0);
  EXPECT_EQ(drawn_count(), drawn);
  EXPECT_EQ(ecs::total_entity_count(), total);
}

TEST_F(LoreViewerTest, TapsWhileTheViewerMovesAreIgnored) {
  use_text_books({3});
  tap_button();
  run_for(50.0);
  tap_button();  // during the opening
  run_for(400.0);
  EXPECT_EQ(button_state(), game::MetaValue(Direction::down));
  EXPECT_EQ(button_pos().x, 296.0);
  game::lore_slide(g(), Direction::right);
  run_for(100.0);
  tap_button();  // during the turn
  run_for(400.0);
  EXPECT_EQ(button_state(), game::MetaValue(Direction::down));
  EXPECT_EQ(button_pos().x, 296.0);
  tap_button();
  run_for(50.0);
  tap_button();  // during the closing
  run_for(400.0);
  EXPECT_EQ(button_state(), game::MetaValue(Direction::up));
  EXPECT_EQ(button_pos().y, 456.0);
  EXPECT_EQ(part_count(), 1);
}

// An arrow key or a swipe made while the viewer opens turns the page once the opening has
// ended, through the game's input queue and chord interpreter as a player makes it.
TEST_F(LoreViewerTest, ATurnAskedForWhileTheViewerOpensIsTakenWhenItHasOpened) {
  const auto key = [this](int k) { game::queue_input_event(g(), core::EVENT_KEYPRESS, k, 0); };
  const auto swipe = [this](int from_x, int to_x) {
    game::queue_input_event(g(), core::EVENT_BUTTON1DOWN, from_x, 240);
    run_for(16.0);
    game::queue_input_event(g(), core::EVENT_BUTTON1UP, to_x, 240);
  };
  struct Row {
    const char* name;
    double after_ms;  // after the tap that opens the viewer
    std::function<void()> turn;
    int page;  // the page shown once everything has settled
  };
  const Row rows[] = {
      {"the right arrow at once", 0.0, [&] { key(core::EVENT_KEYRIGHT); }, 1},
      {"the right arrow while the page slides in", 100.0, [&] { key(core::EVENT_KEYRIGHT); }, 1},
      {"a swipe to the right while the button moves", 200.0, [&] { swipe(100, 220); }, 1},
      // One turn runs at a time: a second one asked for meanwhile is ignored.
      {"two right arrows", 50.0,
       [&] {
         key(core::EVENT_KEYRIGHT);
         run_for(32.0);
         key(core::EVENT_KEYRIGHT);
       },
       1},
      // A turn that cannot be made is no more made later.
      {"the left arrow on the first page", 50.0, [&] { key(core::EVENT_KEYLEFT); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    use_text_books({3});
    tap_button();
    if (row.after_ms > 0.0) run_for(row.after_ms);
    row.turn();
    run_for(900.0);
    EXPECT_EQ(g().screens.lore_data.fragments[0].page_index, row.page);
    const std::string header = "Page " + std::to_string(row.page + 1) + "/3";
    EXPECT_THAT(texts_on_screen(), testing::Contains(header));
    EXPECT_THAT(texts_on_screen(), testing::Contains("book 0 page " + std::to_string(row.page)));
    // The reading position is stored as for any turn.
    EXPECT_EQ(game::db_ref(lore_db(), core::Value::list({core::Value::keyword("fragment-index"),
                                                         core::Value(0)})),
              core::Value(row.page));
    // The viewer is still and takes the next turn at once.
    game::lore_slide(g(), Direction::right);
    EXPECT_EQ(g().screens.lore_data.fragments[0].page_index, row.page + 1);
    run_for(400.0);
    tap_button();
    run_for(400.0);
    EXPECT_EQ(part_count(), 1);
  }
}

TEST_F(LoreViewerTest, APageNotFoundShowsTheMissingPageText) {
  use_text_books({2}, /*all_found=*/false);
  tap_button();
  run_for(400.0);
  EXPECT_THAT(texts_on_screen(), testing::Contains("-= MISSING PAGE =-"));
  EXPECT_THAT(texts_on_screen(), testing::Contains("(All read)"));
  game::lore_slide(g(), Direction::right);  // found flags do not stop a turn
  run_for(400.0);
  EXPECT_EQ(g().screens.lore_data.fragments[0].page_index, 1);
}

TEST_F(LoreViewerTest, CentredAndPlainLines) {
  struct Row {
    const char* line;
    bool centred;
    const char* text;
    double x;
  };
  const Row rows[] = {{"<c>Title", true, "Title", 160.0},
                      {"<c>", true, "", 160.0},
                      {"<c", false, "<c", 10.0},
                      {"", false, "", 10.0},
                      {"plain <c> inside", false, "plain <c> inside", 10.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const Entity e = game::lore_text_entity(row.line, 10.0, 100.0);
    const game::Sprite& s = ecs::entity_component(e, game::c_sprite);
    EXPECT_EQ(game::get_position_copy(e).x, row.x);
    if (row.centred) {
      ASSERT_TRUE(std::holds_alternative<game::AlignedText>(s));
      EXPECT_EQ(std::get<game::AlignedText>(s).alignment, game::Alignment::center_aligned);
      EXPECT_EQ(std::get<game::AlignedText>(s).text, row.text);
    } else {
      ASSERT_TRUE(std::holds_alternative<game::PlainText>(s));
      EXPECT_EQ(std::get<game::PlainText>(s).text, row.text);
      EXPECT_EQ(std::get<game::PlainText>(s).colour, core::Black);
    }
    EXPECT_EQ(ecs::entity_component(e, game::c_offset), 1000.0);
    EXPECT_TRUE(game::part_of_lore_viewer_p(e));
    ecs::delete_(e);
  }
  EXPECT_EQ(game::lore_line_y(0), 460.0);
  EXPECT_EQ(game::lore_line_y(23), 0.0);
}

class LoreWritingTest : public LoreViewerTest {
 protected:
  std::string path() { return g().lore_debug_file; }
  void write(const std::string& text) { std::ofstream(path(), std::ios::binary) << text; }
  void open_viewer() {
    use_text_books({2});
    tap_button();
    run_for(400.0);
    g().lore_writing_mode = true;
    game::periodically_refresh_text(g(), path(), 500.0);
  }
  // The texts of the viewer's lines (plain and centred), top first.
  std::vector<std::string> lines() {
    std::vector<std::pair<double, std::string>> by_y;
    for (const Entity& e : parts()) {
      const game::Sprite& s = ecs::entity_component(e, game::c_sprite);
      const double y = game::get_position_copy(e).y;
      if (const auto* t = std::get_if<game::PlainText>(&s)) by_y.emplace_back(-y, t->text);
      if (const auto* t = std::get_if<game::AlignedText>(&s)) by_y.emplace_back(-y, t->text);
    }
    std::sort(by_y.begin(), by_y.end());
    std::vector<std::string> out;
    for (auto& [y, t] : by_y) out.push_back(t);
    return out;
  }
  bool blank_page_shows() {
    for (const Entity& e : parts())
      if (shows(ecs::entity_component(e, game::c_sprite), assets::lore_page_img) &&
          game::get_position_copy(e).x == 0.0 && game::get_position_copy(e).y == 0.0)
        return true;
    return false;
  }
};

TEST_F(LoreWritingTest, AMissingFileShowsABlankPageWithOneLogLine) {
  testing_support::LogCapture log;
  open_viewer();
  run_for(2100.0);  // four refreshes
  EXPECT_TRUE(blank_page_shows());
  EXPECT_TRUE(lines().empty());
  int complaints = 0;
  for (const auto& line : log.lines())
    if (line.message.find("lore.txt") != std::string::npos) ++complaints;
  EXPECT_EQ(complaints, 1);

  write("First line\n<c>Centred\r\n\nlast");
  run_for(500.0);
  EXPECT_THAT(lines(), testing::ElementsAre("First line", "Centred", "", "last"));
  // A folder in its place reads as missing again (logged again, once).
  std::filesystem::remove(path());
  std::filesystem::create_directory(path());
  run_for(1000.0);
  EXPECT_TRUE(lines().empty());
  complaints = 0;
  for (const auto& line : log.lines())
    if (line.message.find("lore.txt") != std::string::npos) ++complaints;
  EXPECT_EQ(complaints, 2);
}

TEST_F(LoreWritingTest, LongLinesAreCutByWholeCharactersAndThePageHoldsItsLines) {
  std::string text;
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "W\xC3\xA9";  // W and é (two bytes)
  text += accented + "\n";
  text += "<c>" + std::string(200, 'W') + "\n";
  text += std::string(5000, 'x') + "\n";
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  write(text);
  open_viewer();
  run_for(600.0);
  const std::vector<std::string> shown = lines();
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(game::lore_page_lines));
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(game::text_width(shown[i], assets::ascii_18_fnt), 300.0);
    EXPECT_GT(game::text_width(shown[i], assets::ascii_18_fnt), 250.0);  // cut near the edge
  }
  // Whole characters only: the cut line is a start of the original with no broken character.
  EXPECT_TRUE(accented.starts_with(shown[0]));
  EXPECT_LT(shown[0].size(), accented.size());
  for (std::uint32_t c : core::utf8string_to_unicode(shown[0])) EXPECT_TRUE(c == 'W' || c == 0xE9);
  EXPECT_EQ(shown[1].find_first_not_of('W'), std::string::npos);
  EXPECT_EQ(shown[3], "line 0");
  EXPECT_EQ(shown.back(), "line 20");
}

TEST_F(LoreWritingTest, RefreshesEveryHalfSecondWithoutDoublingAndStopsWithTheMode) {
  write("one\n");
  open_viewer();
  const auto pending = [this] {
    std::size_t n = 0;
    for (const auto& [due, callbacks] : g().callback_table) n += callbacks.size();
    return n;
  };
  const std::size_t before = pending();
  game::periodically_refresh_text(g(), path(), 500.0);  // switched on twice
  EXPECT_EQ(pending(), before);
  run_for(600.0);
  EXPECT_THAT(lines(), testing::ElementsAre("one"));
  write("two\n");
  run_for(500.0);
  EXPECT_THAT(lines(), testing::ElementsAre("two"));
  game::stop_periodically_refreshing_text(g());
  run_for(600.0);  // the last refresh runs, none follows
  write("three\n");
  run_for(1500.0);
  EXPECT_THAT(lines(), testing::ElementsAre("two"));
}

TEST_F(LoreWritingTest, NothingIsReadWhileTheViewerIsClosed) {
  write("text\n");
  use_text_books({2});
  g().lore_writing_mode = true;
  game::periodically_refresh_text(g(), path(), 500.0);
  const int parts_before = part_count();
  run_for(1200.0);
  EXPECT_EQ(part_count(), parts_before);
}

}  // namespace
}  // namespace game_testing
