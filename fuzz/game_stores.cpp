// The game's stores as the game reads them: any bytes as dbal2, db-lore and db-tutorial of a
// game, then every look-up the game makes in them (each key through db_ref, the scores, the
// sound state, the tutorial's stage, the lore collection's flags and reading position) and the
// writes the lore collection makes when it is built, which keep a damaged file aside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/value.h"
#include "game/flow/end_game.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/sound.h"
#include "game/screens/tutorial.h"
#include "game/world/lore.h"
#include "game/world/store.h"
#include "game_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  game::Game& g = fuzz::headless_game().game();
  using core::Value;
  const Value keys[] = {Value::symbol("best"),
                        Value::symbol("last"),
                        Value::symbol("mute-state"),
                        Value::symbol("stage"),
                        Value::keyword("fragment-index"),
                        Value::list({Value::keyword("fragment-index"), Value(0)}),
                        Value::cons(Value(0), Value(0))};
  for (const std::string* db : {&g.db, &g.lore_db, &g.tutorial_db}) {
    fuzz::write_file(*db, data, size);
    (void)g.stores.read_store(*db);
    for (const Value& key : keys) (void)g.stores.db_ref(*db, key);
  }
  (void)game::read_sound_state(g.stores, g.db);
  (void)game::stored_last(g);
  (void)game::stored_best(g);
  (void)game::get_tutorial_stage(g);
  (void)game::lore::load_lore_fragment_index(g.stores, g.lore_db);
  (void)game::lore::load_lore_page_index(g.stores, g.lore_db, 0);
  game::init_lore_data(g);
  game::store_lore_indexes(g);
  fuzz::remove_kept_stores(g);
  return 0;
}
