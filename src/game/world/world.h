#pragma once
// The world: the lowest layer of a game's state, which knows no other area.  It holds the
// seams, the game clock and timeouts, the dureme census, the entity systems, the hooks, the
// pool, the turn counter, the chord, the stores, the sound cues and the sprite tables.
// `Game` (game/game.h) extends it with the state of every other area.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/seams.h"
#include "game/world/chord.h"
#include "game/world/dureme.h"
#include "game/world/entity_model.h"
#include "game/world/hooks.h"
#include "game/world/pool.h"
#include "game/world/sound_cues.h"
#include "game/world/sprite_tables.h"
#include "game/world/store.h"
#include "game/world/timeouts.h"

namespace game {

struct Seams {
  Clock& clock;
  Rng& rules;     // everything that can change a game's outcome
  Rng& cosmetic;  // jitter, angles, which of several texts is shown
  Canvas& canvas;
  Sound& sound;
};

class ScriptHost;  // game/world/script/script.h

struct World : DuremeCensus, TimeState, ChordState {
  World(const Seams& seams, std::string directory);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Clock& clock;
  Rng& rules;
  Rng& cosmetic;
  Canvas& canvas;
  Sound& speaker;

  // The folder of the stores, scripts and lore.txt (the executable's folder in the program).
  std::string directory;
  std::string db, lore_db, tutorial_db;  // dbal2, db-lore, db-tutorial in directory
  Stores stores;                         // what the game reads of them and what waits to be written

  Systems sys;
  SpriteTables tables;
  HookTable hooks;
  EntityPool pool;
  SoundCues sound;
  std::unique_ptr<ScriptHost> scripts;

  std::int64_t turn_counter = 0;
  // The texts shown to the player (splash lines, pop-up texts), oldest first; the turn
  // transcript reads and clears it.  Kept through note_shown_text, which bounds it.
  std::vector<std::string> shown_texts;
  Entity the_player;
  Entity floor;
  bool invincible_mode = false;
  const std::string platform = "linux";
  // Lore-writing mode (a debug command) re-reads lore_debug_file (lore.txt in directory).
  bool lore_writing_mode = false;
  std::string lore_debug_file;
};

// What a game holds, for debugging and the long tests: the live entities (of the process-wide
// registry), those of them marked for deletion (killed things on their way out), the live
// duremes, and those of them built more than never_started_after_ms of game time ago and still
// not started: animations that were dropped, which keep their carriers for good.  Over a long
// game the first three stay bounded and the last stays 0.
struct LiveCounts {
  std::size_t entities = 0;
  std::size_t marked_for_deletion = 0;
  std::size_t duremes = 0;
  std::size_t never_started_duremes = 0;
};
inline constexpr double never_started_after_ms = 5000.0;
LiveCounts live_counts(World& w);

// Keeps text in w.shown_texts.  Nothing reads them in play, so only the newest are kept: when
// shown_texts_kept * 2 are held, the oldest shown_texts_kept go.
inline constexpr std::size_t shown_texts_kept = 1000;
void note_shown_text(World& w, std::string text);

// Binds the world's procedures and variables for start-up scripts (game.timeout_x, the hooks,
// the turn counter, invincible mode, the sound state, the body and tag procedures ...).
void bind_world(World& w);

}  // namespace game
