/*
 * Gives start-up scripts access to the lore books, the tutorial's stage and the direction hints.
 * bind_screens registers lambdas on g.scripts that check the script's arguments, call the screens'
 * functions and push any result back. The lambdas that touch the game hold g by reference, so g
 * must outlive the bindings, and g.scripts must be set before bind_screens runs. Books added by
 * scripts are remembered in g.screens.added_lore_books.
 */
#include "game/screens/bindings.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/screens/controls.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/tutorial.h"
#include "game/world/script/script.h"
#include "game/world/script/script_limits.h"

namespace game {

namespace {

const lore::LoreBook& book_named(const std::string& name) {
  const lore::LoreBook* b = lore::lore_book(name);
  if (!b) throw ScriptError("no such lore book: " + name);
  return *b;
}

std::vector<std::string> lines_of(const lore::LoreBook& b) {
  return {b.lines.begin(), b.lines.end()};
}

// A book of the viewer made of compiled-in books, one page each, named one after another
// ("./lore/notes-01.txt ./lore/notes-02.txt").  The same names give the same book: a script
// run at every game's start adds it once.  At most script_lore_book_limit books are added.
int add_lore_book(Game& g, const ScriptCall& c, const std::string& names) {
  std::vector<std::string> words;
  std::istringstream in(names);
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) throw ScriptError("add_lore_book: no book named");
  std::string key;
  // The key is rebuilt from the split words, so extra spaces do not make a new book, but another
  // order of the names does.
  for (const std::string& w : words) key += (key.empty() ? "" : " ") + w;
  if (const auto it = g.screens.added_lore_books.find(key); it != g.screens.added_lore_books.end())
    return it->second;
  // The limit is checked after the lookup, so a book already added is still returned when no more
  // may be added.
  check_room(c, g.screens.added_lore_books.size(), script_lore_book_limit, "lore books added");
  std::vector<lore::PageBuilder> pages;
  for (const std::string& w : words)
    pages.push_back(lines_to_string_entities_x(g, lines_of(book_named(w))));
  // Every name has been resolved by now; an unknown one throws above, before the collection or the
  // map of added books changes.
  const int f = lore::add_lore_fragment(g.stores, g.lore_db, g.screens.lore_data, std::move(pages));
  g.screens.added_lore_books.emplace(key, f);
  return f;
}

std::string joined_lines(const lore::LoreBook& b) {
  std::string text;
  for (std::size_t i = 0; i < b.lines.size(); ++i) {
    // The newline goes between lines, so the text does not end in one and a book without lines
    // gives an empty string.
    if (i) text += '\n';
    text += b.lines[i];
  }
  return text;
}

}  // namespace

void bind_screens(Game& g) {
  ScriptHost& s = *g.scripts;
  s.bind("lore_book", [](ScriptCall& c) { c.push(joined_lines(book_named(c.string(1)))); });
  s.bind("add_lore_book",
         [&g](ScriptCall& c) { c.push(add_lore_book(g, c, c.string(1, script_text_limit))); });
  s.bind("lore_data_fragment_count", [&g](ScriptCall& c) { c.push(lore_data_fragment_count(g)); });
  s.bind("mark_next_unfound_page_found", [&g](ScriptCall& c) {
    const int count = lore_data_fragment_count(g);
    // With no books the range below would run from 0 to -1, so that case gets its own message;
    // with 3 books the argument may be 0 to 2.
    if (count == 0) c.fail("there is no lore book");
    c.push(mark_next_unfound_page_found(g, static_cast<int>(c.whole(1, 0, count - 1))));
  });
  s.bind_variable(
      "tutorial_stage",
      [&g](ScriptCall& c) {
        const std::optional<TutorialStage> st = get_tutorial_stage(g);
        c.push(st ? to_string(*st) : std::string());
      },
      [&g](ScriptCall& c) {
        std::string name = c.string(1);
        // A script may leave off the closing colon; an empty name is looked up as it is.
        if (!name.empty() && name.back() != ':') name += ':';
        const std::optional<TutorialStage> st = tutorial_stage_from_string(name);
        if (!st) throw ScriptError("no such tutorial stage: " + name.substr(0, 100));
        set_tutorial_stage_x(g, *st);
      });
  bind_in_game(g, "cue_cardinal_hints", InGame::makes, [&g](ScriptCall& c) {
    const Pos at = c.cell(1);
    cue_cardinal_hints(g, at.x, at.y);
  });
  bind_in_game(g, "kill_cardinal_hints", InGame::reads,
               [&g](ScriptCall&) { kill_cardinal_hints(g); });
}

}  // namespace game
