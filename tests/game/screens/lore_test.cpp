// The lore collection and its store: the start-up marking, the found flags and the reading
// position through db-lore, damaged entries, the moves between pages and books, and the shape
// of the compiled-in books.
#include "game/world/lore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/utf8string.h"
#include "game/screens/lore_viewer.h"
#include "game/world/store.h"
#include "screens_fixture.h"

namespace game_testing {
namespace {

using core::Value;
using game::Direction;
namespace lore = game::lore;

// Builds the store key of a page, the pair (book . page), both counted from zero.
Value page_key(int f, int p) {
  return Value::cons(Value(f), Value(p));
}

// Reads the whole file, so that two snapshots can be compared to show that nothing was written in
// between.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Books of pages that build nothing (the store is what is tested here).
std::vector<std::vector<lore::PageBuilder>> books(std::vector<int> pages) {
  // books({3, 2}) gives a book of three pages followed by one of two.
  std::vector<std::vector<lore::PageBuilder>> out;
  for (int n : pages)
    out.emplace_back(static_cast<std::size_t>(n), [] { return std::vector<game::Entity>{}; });
  return out;
}

class LoreTest : public ScreensTest {};

TEST_F(LoreTest, FirstStartFindsTheFourHelpPagesAndViewsTheFirst) {
  // The fixture's game is the first start in an empty folder.
  const lore::LoreData& ld = g().screens.lore_data;
  ASSERT_EQ(lore::lore_data_fragment_count(ld), 1);
  ASSERT_EQ(ld.fragments[0].pages.size(), 4u);
  EXPECT_EQ(ld.fragment_index, 0);
  EXPECT_EQ(ld.fragments[0].page_index, 0);
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(ld.fragments[0].pages[static_cast<std::size_t>(p)].found);
    // Page 0 is viewed in memory, yet its stored entry below has false as its second flag, like
    // the other three.
    EXPECT_EQ(ld.fragments[0].pages[static_cast<std::size_t>(p)].viewed, p == 0);
    EXPECT_EQ(game::db_ref(lore_db(), page_key(0, p)), Value::list({true, false}));
  }
  // Four found pages less the one being viewed leaves three.
  EXPECT_EQ(lore::lore_fragment_unread_count(ld.fragments[0]), 3);
  EXPECT_EQ(game::lore_data_fragment_count(g()), 1);

  // A fifth mark finds nothing and writes nothing.
  const std::string before = file_text(lore_db());
  // With no unfound page left the call returns false, and the file comparison shows that it didn't
  // rewrite the store either.
  EXPECT_FALSE(game::mark_next_unfound_page_found(g(), 0));
  EXPECT_EQ(file_text(lore_db()), before);

  // Viewed flags are not stored: the next start counts three unread pages again.
  lore::mark_lore_viewed_at_x(g().screens.lore_data, 0, 2);
  // Rebuilds the flags from the stored entries, so the mark just made is lost and the count is 4 -
  // 1 = 3 once more.
  restart();
  EXPECT_EQ(lore::lore_fragment_unread_count(g().screens.lore_data.fragments[0]), 3);
}

TEST_F(LoreTest, FoundFlagsAndTheReadingPositionRoundTripThroughTheStore) {
  // A store of its own, apart from the game's, so the help pages already marked there can't affect
  // the result.
  const std::string db = (dir.path() / "lore-store").string();
  lore::LoreData ld = lore::build_lore_data(g().stores, db, books({3, 2}));
  // Marks go to the first unfound page of the given book. Book 1 has two pages, so the third call
  // finds none and returns false, while book 0 gets its first page marked.
  EXPECT_TRUE(lore::mark_next_unfound_page_found(g().stores, db, ld, 1));
  EXPECT_TRUE(lore::mark_next_unfound_page_found(g().stores, db, ld, 1));
  EXPECT_FALSE(lore::mark_next_unfound_page_found(g().stores, db, ld, 1));
  EXPECT_TRUE(lore::mark_next_unfound_page_found(g().stores, db, ld, 0));
  // Stores a position in book 1, then one in book 0. The second store must replace the current
  // book but leave page 1 remembered for book 1, so a reader returns to the page left open there.
  ld.fragment_index = 1;
  ld.fragments[1].page_index = 1;
  lore::store_lore_indexes(g().stores, db, ld);
  ld.fragment_index = 0;
  ld.fragments[0].page_index = 2;
  lore::store_lore_indexes(g().stores, db, ld);

  const lore::LoreData again = lore::build_lore_data(g().stores, db, books({3, 2}));
  EXPECT_EQ(again.fragment_index, 0);
  EXPECT_EQ(again.fragments[0].page_index, 2);
  EXPECT_EQ(again.fragments[1].page_index, 1);
  // The last entry of the second row is padding for the two-page book; the inner loop stops at the
  // real page count and never reads it.
  const bool found[2][3] = {{true, false, false}, {true, true, false}};
  for (int f = 0; f < 2; ++f)
    for (std::size_t p = 0; p < again.fragments[static_cast<std::size_t>(f)].pages.size(); ++p) {
      SCOPED_TRACE(std::to_string(f) + "." + std::to_string(p));
      EXPECT_EQ(again.fragments[static_cast<std::size_t>(f)].pages[p].found, found[f][p]);
      EXPECT_FALSE(again.fragments[static_cast<std::size_t>(f)].pages[p].viewed);
    }
  // The bare keyword holds the current book, while the list of keyword and book number holds that
  // book's page.
  EXPECT_EQ(stored_in_file(db, Value::keyword("fragment-index")), Value(0));
  EXPECT_EQ(game::db_ref(db, Value::list({Value::keyword("fragment-index"), Value(1)})), Value(1));
}

// An entry counts if it is a proper list of exactly two booleans, found then viewed. Anything else
// reads as two false flags instead of failing, even near misses such as a dotted pair or a vector
// of booleans.
TEST_F(LoreTest, EntriesOfAnotherShapeReadAsNotFoundNotViewed) {
  const std::string db = (dir.path() / "lore-store").string();
  struct Row {
    const char* name;
    Value value;
    bool found, viewed;
  };
  const Row rows[] = {
      {"(#t #f)", Value::list({true, false}), true, false},
      {"(#t #t)", Value::list({true, true}), true, true},
      {"a number", Value(1), false, false},
      {"a string", Value("found"), false, false},
      {"a keyword", Value::keyword("found"), false, false},
      {"one flag", Value::list({true}), false, false},
      {"three flags", Value::list({true, false, true}), false, false},
      {"numbers", Value::list({Value(1), Value(0)}), false, false},
      {"a dotted pair", Value::cons(Value(true), Value(false)), false, false},
      {"a vector", Value::vector({true, false}), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Empties the store first, so a row can't pass on the entry of the row before.
    game::clear_db(db);
    game::db_set(db, page_key(0, 0), row.value);
    const lore::LoreData ld = lore::build_lore_data(g().stores, db, books({1}));
    EXPECT_EQ(ld.fragments[0].pages[0].found, row.found);
    EXPECT_EQ(ld.fragments[0].pages[0].viewed, row.viewed);
  }
}

TEST_F(LoreTest, StoredIndexesOfAnotherShapeOrOutOfRangeStayWithinTheCollection) {
  const std::string db = (dir.path() / "lore-store").string();
  const Value book = Value::keyword("fragment-index");
  const Value page0 = Value::list({book, Value(0)});
  struct Row {
    const char* name;
    Value stored_book, stored_page;
    int book, page;
  };
  const Row rows[] = {
      {"in range", Value(1), Value(1), 1, 1},
      {"beyond the end", Value(7), Value(9), 1, 2},
      {"negative", Value(-3), Value(-1), 0, 0},
      {"reals", Value(1.0), Value(2.5), 0, 0},
      {"strings", Value("1"), Value("2"), 0, 0},
      {"huge", Value(std::int64_t{1} << 40), Value(std::int64_t{1} << 40), 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    game::clear_db(db);
    game::db_set(db, book, row.stored_book);
    game::db_set(db, page0, row.stored_page);
    const lore::LoreData ld = lore::build_lore_data(g().stores, db, books({3, 2}));
    EXPECT_EQ(ld.fragment_index, row.book);
    // The page was stored under book 0, so it is checked there even in the rows where book 1 is
    // current.
    EXPECT_EQ(ld.fragments[0].page_index, row.page);
  }
  // A store that is not a list at all reads as empty.
  std::ofstream(db) << "this is not a store";
  // The temporary stream above is closed at the end of its statement, so the text is in the file
  // before it is read here.
  const lore::LoreData ld = lore::build_lore_data(g().stores, db, books({2}));
  EXPECT_EQ(ld.fragment_index, 0);
  EXPECT_FALSE(ld.fragments[0].pages[0].found);
}

// Up and down change the book, left and right the page. On the middle page of book 0 both page
// moves are open; the single page of the last book allows nothing but up.
TEST_F(LoreTest, PageTurnsStayWithinBooksAndPages) {
  lore::LoreData ld = lore::build_lore_data(g().stores, (dir.path() / "s").string(), books({3, 1}));
  struct Row {
    int book, page;
    bool up, down, left, right;
  };
  const Row rows[] = {
      {0, 0, false, true, false, true},
      {0, 1, false, true, true, true},
      {0, 2, false, true, true, false},
      {1, 0, true, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.book) + "." + std::to_string(row.page));
    // Sets the position directly, so a row tests the move check without relying on the adjusting
    // functions tested further down.
    ld.fragment_index = row.book;
    ld.fragments[static_cast<std::size_t>(row.book)].page_index = row.page;
    EXPECT_EQ(lore::lore_data_can_move_p(ld, Direction::up), row.up);
    EXPECT_EQ(lore::lore_data_can_move_p(ld, Direction::down), row.down);
    EXPECT_EQ(lore::lore_data_can_move_p(ld, Direction::left), row.left);
    EXPECT_EQ(lore::lore_data_can_move_p(ld, Direction::right), row.right);
  }
  // Adjusting clamps; the book's own page index is kept when changing books.
  ld.fragment_index = 0;
  ld.fragments[0].page_index = 2;
  // Page 2 is the last of three, so the index stays there; the left turn after it gives 1.
  lore::adjust_lore_data_indexes_x(ld, Direction::right);
  EXPECT_EQ(ld.fragments[0].page_index, 2);
  lore::adjust_lore_data_indexes_x(ld, Direction::left);
  EXPECT_EQ(ld.fragments[0].page_index, 1);
  lore::adjust_lore_data_indexes_x(ld, Direction::down);
  // The first move reaches book 1, the last one, and this second has nowhere to go.
  lore::adjust_lore_data_indexes_x(ld, Direction::down);
  EXPECT_EQ(ld.fragment_index, 1);
  lore::adjust_lore_data_indexes_x(ld, Direction::up);
  EXPECT_EQ(ld.fragment_index, 0);
  // Still the page left before visiting book 1, which is why the description below reads book 0,
  // page 1.
  EXPECT_EQ(ld.fragments[0].page_index, 1);
  EXPECT_EQ(lore::lore_data_description(ld), "<lore-data @(0 1)>");

  // The help book alone: up and down never turn.
  EXPECT_FALSE(lore::lore_data_can_move_p(g().screens.lore_data, Direction::up));
  EXPECT_FALSE(lore::lore_data_can_move_p(g().screens.lore_data, Direction::down));
}

TEST(LoreBooks, FifteenBooksOfTheirShape) {
  // This test has no fixture to start a game, so the assets are prepared here before text is
  // measured with a font.
  ensure_assets();
  const auto& all = game::lore::lore_books();
  ASSERT_EQ(all.size(), 15u);
  std::vector<std::string> names;
  for (const auto& b : all) names.emplace_back(b.name);
  EXPECT_THAT(names, testing::ElementsAre(
                         "./lore/notes-01.txt", "./lore/notes-02.txt", "./lore/notes-03.txt",
                         "./lore/notes-04.txt", "./lore/notes-05.txt", "./lore/wall-01.txt",
                         "./lore/wall-02.txt", "./lore/wall-03.txt", "./lore/wall-04.txt",
                         "./lore/wall-05.txt", "./lore/wall-06.txt", "./lore/wall-07.txt",
                         "./lore/wall-08.txt", "./lore/wall-09.txt", "./lore/wall-10.txt"));
  for (const auto& b : all) {
    SCOPED_TRACE(b.name);
    EXPECT_GE(b.lines.size(), 22u);
    EXPECT_LE(b.lines.size(), 24u);
    for (std::string_view line : b.lines) {
      SCOPED_TRACE(line);
      // Counts characters, not bytes, and includes a leading <c> where the line has one.
      EXPECT_LE(core::utf8string_length(line), 44u);
      // Every line fits the page as it is drawn, so nothing is cut.
      const std::string text(line.starts_with("<c>") ? line.substr(3) : line);
      // The <c> prefix is removed before measuring, so it doesn't count towards the 300 allowed.
      EXPECT_LE(game::text_width(text, assets::ascii_18_fnt), 300.0);
      // A carriage return would mean that a line ending stayed in the text when the lines were
      // split.
      EXPECT_EQ(line.find('\r'), std::string_view::npos);
    }
  }
  // Compares addresses: the lookup returns a pointer into the list itself. Five notes and two
  // walls come before this book, hence index 7. An unknown name gives null, which callers must
  // check.
  EXPECT_EQ(game::lore::lore_book("./lore/wall-03.txt"), &all[7]);
  EXPECT_EQ(game::lore::lore_book("./lore/wall-11.txt"), nullptr);
}

}  // namespace
}  // namespace game_testing
