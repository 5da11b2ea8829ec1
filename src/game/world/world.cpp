/*
 * Builds and tears down the lowest layer of the game state, trims the list of shown texts and
 * gathers census figures for debugging. Construction makes the script host first, then binds
 * script procedures that refer back to this very object.
 */
#include "game/world/world.h"

#include "game/world/script/script.h"

namespace game {

World::World(const Seams& s, std::string dir)
    : clock(s.clock),
      rules(s.rules),
      cosmetic(s.cosmetic),
      canvas(s.canvas),
      speaker(s.sound),
      directory(std::move(dir)),
      db(directory + "/dbal2"),
      lore_db(directory + "/db-lore"),
      tutorial_db(directory + "/db-tutorial"),
      tables(make_sprite_tables()),
      scripts(std::make_unique<ScriptHost>()) {
  clock_ms = &now_ms;
  lore_debug_file = directory + "/lore.txt";
  declare_hooks(hooks);
  bind_world(*this);
}

// Defined here, where ScriptHost is a complete type, as unique_ptr needs to destroy it.
World::~World() = default;

void note_shown_text(World& w, std::string text) {
  std::vector<std::string>& texts = w.shown_texts;
  // At 2000 held texts the oldest 1000 go, so the push leaves 1001.
  if (texts.size() >= 2 * shown_texts_kept)
    texts.erase(texts.begin(), texts.end() - static_cast<std::ptrdiff_t>(shown_texts_kept));
  texts.push_back(std::move(text));
}

LiveCounts live_counts(World& w) {
  LiveCounts c;
  const std::vector<Entity> entities = ecs::live_entities();
  c.entities = entities.size();
  for (const Entity& e : entities) c.marked_for_deletion += ecs::entity_has_tag_p(e, t_to_delete);
  c.duremes = live_dureme_count(w);
  c.never_started_duremes = never_started_dureme_count(w, never_started_after_ms);
  return c;
}

}  // namespace game
