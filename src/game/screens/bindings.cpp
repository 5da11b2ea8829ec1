#include "game/screens/bindings.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/screens/controls.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/tutorial.h"
#include "game/world/script.h"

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
// run at every game's start adds it once.
int add_lore_book(Game& g, const std::string& names) {
  std::vector<std::string> words;
  std::istringstream in(names);
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) throw ScriptError("add_lore_book: no book named");
  std::string key;
  for (const std::string& w : words) key += (key.empty() ? "" : " ") + w;
  if (const auto it = g.screens.added_lore_books.find(key); it != g.screens.added_lore_books.end())
    return it->second;
  std::vector<lore::PageBuilder> pages;
  for (const std::string& w : words)
    pages.push_back(lines_to_string_entities_x(g, lines_of(book_named(w))));
  const int f = lore::add_lore_fragment(g.lore_db, g.screens.lore_data, std::move(pages));
  g.screens.added_lore_books.emplace(key, f);
  return f;
}

std::string joined_lines(const lore::LoreBook& b) {
  std::string text;
  for (std::size_t i = 0; i < b.lines.size(); ++i) {
    if (i) text += '\n';
    text += b.lines[i];
  }
  return text;
}

}  // namespace

void bind_screens(Game& g) {
  ScriptHost& s = *g.scripts;
  bind(s, "lore_book", [](std::string name) { return joined_lines(book_named(name)); });
  bind(s, "add_lore_book", [&g](std::string names) { return add_lore_book(g, names); });
  bind(s, "lore_data_fragment_count", [&g] { return lore_data_fragment_count(g); });
  bind(s, "mark_next_unfound_page_found", [&g](std::int64_t f) {
    if (f < 0 || f >= lore_data_fragment_count(g))
      throw ScriptError("no lore book " + std::to_string(f));
    return mark_next_unfound_page_found(g, static_cast<int>(f));
  });
  bind_variable<std::string>(
      s, "tutorial_stage",
      [&g] {
        const std::optional<TutorialStage> st = get_tutorial_stage(g);
        return st ? to_string(*st) : std::string();
      },
      [&g](std::string name) {
        if (!name.empty() && name.back() != ':') name += ':';
        const std::optional<TutorialStage> st = tutorial_stage_from_string(name);
        if (!st) throw ScriptError("no such tutorial stage: " + name);
        set_tutorial_stage_x(g, *st);
      });
  bind(s, "cue_cardinal_hints", [&g](double x, double y) { cue_cardinal_hints(g, x, y); });
  bind(s, "kill_cardinal_hints", [&g] { kill_cardinal_hints(g); });
}

}  // namespace game
