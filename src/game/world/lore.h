#pragma once
// The game's readable pages: a collection of books, each a row of pages with found and viewed
// flags, a current book and a current page in each book; the lore store (db-lore) that keeps
// the found flags and the reading position (through the game's Stores); the rules of moving through
// the collection; and the fifteen compiled-in books of text.  Main thread only.  A store entry that
// is missing or not of the expected shape reads as its default (not found, not viewed; book and
// page 0), and stored indexes are kept within the collection, so a damaged store never breaks the
// viewer.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/entity_model.h"
#include "game/world/store.h"

// A namespace of its own: the game's area procedures of the same names (taking the Game) are
// what the rest of the game calls.
namespace game::lore {

// Creates a page's entities and returns them.
using PageBuilder = std::function<std::vector<Entity>()>;

struct LorePage {
  PageBuilder entity_builder;
  bool found = false;
  bool viewed = false;
};

struct LoreFragment {
  std::vector<LorePage> pages;
  int page_index = 0;  // the current page of this book
};

struct LoreData {
  std::vector<LoreFragment> fragments;
  int fragment_index = 0;  // the current book
};

inline bool lore_page_found_p(const LorePage& p) {
  return p.found;
}
inline bool lore_page_viewed_p(const LorePage& p) {
  return p.viewed;
}
inline bool lore_page_unread_p(const LorePage& p) {
  return p.found && !p.viewed;
}

// The collection of the given books (each a list of page builders, in book order), with the
// found flags and the reading position read from the store db.
LoreData build_lore_data(Stores& stores, const std::string& db,
                         const std::vector<std::vector<PageBuilder>>& books);
// Appends a book of the given pages (its flags and current page read from the store, as for the
// books above) and returns its index.  When the store's current book is this one, it becomes
// the current book.
int add_lore_fragment(Stores& stores, const std::string& db, LoreData& ld,
                      std::vector<PageBuilder> pages);

// The stored current book, or 0; the stored current page of book f, or 0.
int load_lore_fragment_index(Stores& stores, const std::string& db);
int load_lore_page_index(Stores& stores, const std::string& db, int f);
void set_lore_fragment_index_x(Stores& stores, const std::string& db, int f);
void set_lore_page_index_x(Stores& stores, const std::string& db, int f, int p);
// Writes the current book and that book's current page, in one change of the store.
void store_lore_indexes(Stores& stores, const std::string& db, const LoreData& ld);

// Marks the first page of book f that is not found as found and stores it; false when every
// page of the book is found already (nothing is written then).  A book that does not exist
// raises std::out_of_range.
bool mark_next_unfound_page_found(Stores& stores, const std::string& db, LoreData& ld, int f);
// The same for the first `count` pages of book f that are not found, in one change of the store;
// the number of pages marked.
int mark_unfound_pages_found(Stores& stores, const std::string& db, LoreData& ld, int f, int count);
// The viewed flag lives in memory only.  Pages that do not exist raise std::out_of_range.
LorePage& mark_lore_viewed_at_x(LoreData& ld, int f, int p);
LorePage& mark_current_lore_viewed_x(LoreData& ld);

LorePage& fetch_current_lore_page(LoreData& ld);
// The page a move in direction d would show.
LorePage& fetch_next_lore_page(LoreData& ld, Direction d);
int lore_data_fragment_count(const LoreData& ld);
int lore_fragment_unread_count(const LoreFragment& fragment);
// "<lore-data @(book page)>", written as a SYSTEM log line.
std::string lore_data_description(const LoreData& ld);
void display_lore_data(const LoreData& ld);

// Moving through the collection: up and down change the book, left and right the page.
bool lore_data_can_move_p(const LoreData& ld, Direction d);
int next_lore_data_fragment_index(Direction d, int f);
int next_lore_page_index(Direction d, int p);
// Applies the step of d to the current indexes, kept within the collection; each step writes
// a trace line.
void adjust_lore_data_indexes_x(LoreData& ld, Direction d);
void adjust_lore_data_index_left(LoreData& ld);
void adjust_lore_data_index_right(LoreData& ld);
void adjust_lore_data_index_up(LoreData& ld);
void adjust_lore_data_index_down(LoreData& ld);

// A compiled-in book of text: its name ("./lore/wall-03.txt") and its lines.  A line that
// begins with "<c>" is shown centred without those three characters.
struct LoreBook {
  std::string_view name;
  std::vector<std::string_view> lines;
};
// The fifteen books, notes-01 to notes-05 then wall-01 to wall-10.
const std::vector<LoreBook>& lore_books();
// The book of that name, or null.
const LoreBook* lore_book(std::string_view name);

}  // namespace game::lore
