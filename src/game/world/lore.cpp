/*
 * Tracks which lore pages have been found and viewed and which book and page are current, in
 * memory and in a store. Building overlays the stored flags and indexes on the page builders given
 * by the caller. Moving about and marking pages viewed change memory only, and store_lore_indexes
 * saves the position, while marking pages found writes to the store at once. The text books at the
 * end are separate: they are split into lines once and shared.
 */
#include "game/world/lore.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "game/world/lore_sources.h"
#include "game/world/store.h"

namespace game::lore {

namespace {

core::Value fragment_index_key() {
  return core::Value::keyword("fragment-index");
}
// The key is the list (fragment-index f), which keeps a book's current page apart from the bare
// keyword that holds the current book and from the (f . p) pairs that hold page flags.
core::Value page_index_key(int f) {
  return core::Value::list({fragment_index_key(), core::Value(f)});
}
core::Value page_key(int f, int p) {
  return core::Value::cons(core::Value(f), core::Value(p));
}

// A stored index: a whole number that fits an int, else 0.
int stored_index(const std::optional<core::Value>& v) {
  if (!v || !v->is_integer()) return 0;
  const std::int64_t i = v->as_integer();
  // Checked while still 64 bits wide, so the cast below cannot overflow.
  if (i < 0 || i > 1'000'000) return 0;
  return static_cast<int>(i);
}

// With 3 entries, 5 becomes 2 and -1 becomes 0. An empty list also gives 0, which is no valid
// index, so users of the result still have to check with within.
int clamp_index(int i, std::size_t count) {
  if (count == 0) return 0;
  return std::clamp(i, 0, static_cast<int>(count) - 1);
}

bool within(int i, std::size_t count) {
  return i >= 0 && static_cast<std::size_t>(i) < count;
}

LoreFragment& current_fragment(LoreData& ld) {
  if (!within(ld.fragment_index, ld.fragments.size()))
    throw std::out_of_range("No lore book " + std::to_string(ld.fragment_index));
  return ld.fragments[static_cast<std::size_t>(ld.fragment_index)];
}

// The reference points into the vectors of ld, so adding a book or a page can invalidate it.
LorePage& page_at(LoreData& ld, int f, int p) {
  if (!within(f, ld.fragments.size())) throw std::out_of_range("No lore book " + std::to_string(f));
  LoreFragment& fragment = ld.fragments[static_cast<std::size_t>(f)];
  if (!within(p, fragment.pages.size()))
    throw std::out_of_range("No lore page " + std::to_string(p) + " in book " + std::to_string(f));
  return fragment.pages[static_cast<std::size_t>(p)];
}

void trace(const char* name, const LoreData& ld) {
  display_x(name, " ", lore_data_description(ld));
}

}  // namespace

namespace {

// Book f of the given pages, with its flags and current page from the store read whole.
LoreFragment stored_fragment(const core::Value& stored, int f, std::vector<PageBuilder> pages) {
  LoreFragment fragment;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    LorePage page;
    page.entity_builder = std::move(pages[p]);
    // (found viewed): anything else reads as neither.
    const auto flags = stored_value(stored, page_key(f, static_cast<int>(p)));
    if (flags && flags->is_list() && flags->items().size() == 2 && flags->items()[0].is_boolean() &&
        flags->items()[1].is_boolean()) {
      page.found = flags->items()[0].as_boolean();
      page.viewed = flags->items()[1].as_boolean();
    }
    fragment.pages.push_back(std::move(page));
  }
  // Has to follow the loop, because the clamp needs the final page count.
  fragment.page_index =
      clamp_index(stored_index(stored_value(stored, page_index_key(f))), fragment.pages.size());
  return fragment;
}

}  // namespace

// The store is read once, so all flags and indexes come from the same state of it. If it names
// book 4 and only 3 books are given, book 2 becomes current.
LoreData build_lore_data(Stores& stores, const std::string& db,
                         const std::vector<std::vector<PageBuilder>>& books) {
  LoreData ld;
  const core::Value stored = stores.read_store(db);
  for (std::size_t f = 0; f < books.size(); ++f)
    ld.fragments.push_back(stored_fragment(stored, static_cast<int>(f), books[f]));
  ld.fragment_index =
      clamp_index(stored_index(stored_value(stored, fragment_index_key())), ld.fragments.size());
  return ld;
}

int add_lore_fragment(Stores& stores, const std::string& db, LoreData& ld,
                      std::vector<PageBuilder> pages) {
  const core::Value stored = stores.read_store(db);
  // Taken before the push, so it is the index the new book will have. The push can move the other
  // books, which ends the validity of references to them.
  const int f = lore_data_fragment_count(ld);
  ld.fragments.push_back(stored_fragment(stored, f, std::move(pages)));
  // A stored current book that did not exist until now becomes current again.
  const int wanted = stored_index(stored_value(stored, fragment_index_key()));
  // With three books a stored index of 3 was clamped to 2 when the data was built; adding the
  // fourth book gives f = 3, and the reader's place is restored.
  if (wanted == f) ld.fragment_index = f;
  return f;
}

// The result is not clamped to the books that exist, so it needs a check before it is used as an
// index.
int load_lore_fragment_index(Stores& stores, const std::string& db) {
  return stored_index(stores.db_ref(db, fragment_index_key()));
}

int load_lore_page_index(Stores& stores, const std::string& db, int f) {
  return stored_index(stores.db_ref(db, page_index_key(f)));
}

// Writes the store only; a LoreData already in memory keeps its own index.
void set_lore_fragment_index_x(Stores& stores, const std::string& db, int f) {
  stores.db_set(db, fragment_index_key(), core::Value(f));
}

void set_lore_page_index_x(Stores& stores, const std::string& db, int f, int p) {
  stores.db_set(db, page_index_key(f), core::Value(p));
}

// Builds one flat list of alternating keys and values for a single write. Only the current book's
// page is included, so a page reached in another book is not saved once the reader has moved on.
// With no books, just the book index is written.
void store_lore_indexes(Stores& stores, const std::string& db, const LoreData& ld) {
  std::vector<core::Value> kvs{fragment_index_key(), core::Value(ld.fragment_index)};
  if (within(ld.fragment_index, ld.fragments.size())) {
    kvs.push_back(page_index_key(ld.fragment_index));
    kvs.push_back(
        core::Value(ld.fragments[static_cast<std::size_t>(ld.fragment_index)].page_index));
  }
  stores.db_set(db, kvs);
}

// Takes unfound pages in page order and stops after count of them or at the end of the book, so
// the result can be less than count. A count of zero or less marks nothing.
int mark_unfound_pages_found(Stores& stores, const std::string& db, LoreData& ld, int f,
                             int count) {
  if (!within(f, ld.fragments.size())) throw std::out_of_range("No lore book " + std::to_string(f));
  std::vector<LorePage>& pages = ld.fragments[static_cast<std::size_t>(f)].pages;
  std::vector<core::Value> kvs;
  int marked = 0;
  for (std::size_t p = 0; p < pages.size() && marked < count; ++p) {
    if (pages[p].found) continue;
    pages[p].found = true;
    kvs.push_back(page_key(f, static_cast<int>(p)));
    // Found but not viewed, in the two-boolean form that stored_fragment accepts.
    kvs.push_back(core::Value::list({true, false}));
    ++marked;
  }
  if (marked > 0) stores.db_set(db, kvs);
  return marked;
}

// False means the book has no unfound page left; a book index out of range throws instead.
bool mark_next_unfound_page_found(Stores& stores, const std::string& db, LoreData& ld, int f) {
  return mark_unfound_pages_found(stores, db, ld, f, 1) == 1;
}

// Sets the flag in memory without writing the store, and does not ask whether the page has been
// found.
LorePage& mark_lore_viewed_at_x(LoreData& ld, int f, int p) {
  LorePage& page = page_at(ld, f, p);
  page.viewed = true;
  return page;
}

LorePage& mark_current_lore_viewed_x(LoreData& ld) {
  LorePage& page = fetch_current_lore_page(ld);
  page.viewed = true;
  return page;
}

LorePage& fetch_current_lore_page(LoreData& ld) {
  return page_at(ld, ld.fragment_index, current_fragment(ld).page_index);
}

// Looks ahead without moving. Left and right give the neighbouring page of the same book, while up
// and down give the page at which the neighbouring book was left. It throws past either end, so
// ask lore_data_can_move_p first.
LorePage& fetch_next_lore_page(LoreData& ld, Direction d) {
  const int f = next_lore_data_fragment_index(d, ld.fragment_index);
  if (!within(f, ld.fragments.size())) throw std::out_of_range("No lore book " + std::to_string(f));
  const int p = next_lore_page_index(d, ld.fragments[static_cast<std::size_t>(f)].page_index);
  return page_at(ld, f, p);
}

int lore_data_fragment_count(const LoreData& ld) {
  return static_cast<int>(ld.fragments.size());
}

int lore_fragment_unread_count(const LoreFragment& fragment) {
  return static_cast<int>(std::count_if(fragment.pages.begin(), fragment.pages.end(),
                                        [](const LorePage& p) { return lore_page_unread_p(p); }));
}

// Reports page 0 when there is no current book instead of throwing, because the moves trace their
// state before they check it. Book 1 at page 4 reads "<lore-data @(1 4)>".
std::string lore_data_description(const LoreData& ld) {
  const int page = within(ld.fragment_index, ld.fragments.size())
                       ? ld.fragments[static_cast<std::size_t>(ld.fragment_index)].page_index
                       : 0;
  return "<lore-data @(" + std::to_string(ld.fragment_index) + " " + std::to_string(page) + ")>";
}

void display_lore_data(const LoreData& ld) {
  display_x(lore_data_description(ld));
}

// Up and down ask only whether the neighbouring book exists, not whether it has pages; left and
// right need a current book.
bool lore_data_can_move_p(const LoreData& ld, Direction d) {
  switch (d) {
    case Direction::up:
    case Direction::down:
      return within(next_lore_data_fragment_index(d, ld.fragment_index), ld.fragments.size());
    case Direction::left:
    case Direction::right: {
      if (!within(ld.fragment_index, ld.fragments.size())) return false;
      const LoreFragment& fragment = ld.fragments[static_cast<std::size_t>(ld.fragment_index)];
      return within(next_lore_page_index(d, fragment.page_index), fragment.pages.size());
    }
  }
  return false;
}

// Not clamped, so the result can be -1 or one past the last book; callers test it. Left and right
// leave the book unchanged, which lets fetch_next_lore_page apply this and next_lore_page_index
// for the same direction.
int next_lore_data_fragment_index(Direction d, int f) {
  switch (d) {
    case Direction::up:
      return f - 1;
    case Direction::down:
      return f + 1;
    default:
      return f;
  }
}

int next_lore_page_index(Direction d, int p) {
  switch (d) {
    case Direction::left:
      return p - 1;
    case Direction::right:
      return p + 1;
    default:
      return p;
  }
}

void adjust_lore_data_indexes_x(LoreData& ld, Direction d) {
  switch (d) {
    case Direction::left:
      adjust_lore_data_index_left(ld);
      return;
    case Direction::right:
      adjust_lore_data_index_right(ld);
      return;
    case Direction::up:
      adjust_lore_data_index_up(ld);
      return;
    case Direction::down:
      adjust_lore_data_index_down(ld);
      return;
  }
}

// The trace shows the position before the move. At page 0 the step to -1 is clamped back to 0, so
// moving past the edge does nothing.
void adjust_lore_data_index_left(LoreData& ld) {
  trace("adjust_lore_data_index_left", ld);
  if (!within(ld.fragment_index, ld.fragments.size())) return;
  LoreFragment& fragment = current_fragment(ld);
  fragment.page_index = clamp_index(fragment.page_index - 1, fragment.pages.size());
}

void adjust_lore_data_index_right(LoreData& ld) {
  trace("adjust_lore_data_index_right", ld);
  if (!within(ld.fragment_index, ld.fragments.size())) return;
  LoreFragment& fragment = current_fragment(ld);
  fragment.page_index = clamp_index(fragment.page_index + 1, fragment.pages.size());
}

// Only the book index changes. Each book keeps its own page index, so coming back resumes at the
// page that was left. No check for an empty list is needed, as clamp_index then gives 0.
void adjust_lore_data_index_up(LoreData& ld) {
  trace("adjust_lore_data_index_up", ld);
  ld.fragment_index = clamp_index(ld.fragment_index - 1, ld.fragments.size());
}

void adjust_lore_data_index_down(LoreData& ld) {
  trace("adjust_lore_data_index_down", ld);
  ld.fragment_index = clamp_index(ld.fragment_index + 1, ld.fragments.size());
}

// Returns the first book of that name, or null when there is none. The pointer refers to the
// static list of lore_books and stays valid while the program runs.
const LoreBook* lore_book(std::string_view name) {
  for (const LoreBook& b : lore_books())
    if (b.name == name) return &b;
  return nullptr;
}

}  // namespace game::lore

namespace game::lore {

const std::vector<LoreBook>& lore_books() {
  // Split once into lines (without line ends; a final line end closes the last line).
  static const std::vector<LoreBook> books = [] {
    std::vector<LoreBook> out;
    for (const LoreSource& source : lore_sources()) {
      LoreBook book{source.name, {}};
      std::string_view rest = source.text;
      while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // When no line end is left, end is npos and this takes all the remaining text.
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        book.lines.push_back(line);
        // Must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be cut off
        // and the loop would never end.
        if (end == std::string_view::npos) break;
        // Steps over the line end as well. "a\n\nb\n" gives "a", "" and "b"; after the last line
        // end the rest is empty and no extra line is added.
        rest.remove_prefix(end + 1);
      }
      out.push_back(std::move(book));
    }
    return out;
  }();
  return books;
}

}  // namespace game::lore
