#pragma once
// A game: the world plus the state of every area, built on four seams.  The constructor runs
// the game module's load-time steps in their order (sound set-up, the entity vocabulary, the
// tables, the schedule, the tutorial); the program then calls game_init_procedure (after its
// window exists) and do_game once per frame.  Main thread only.  Only one Game exists at a
// time: it owns the process-wide entity registry while it lives.
#include <functional>
#include <string>
#include <string_view>

#include "game/board/state.h"
#include "game/combat/state.h"
#include "game/flow/state.h"
#include "game/monsters/state.h"
#include "game/screens/state.h"
#include "game/spawning/state.h"
#include "game/world/world.h"

namespace game {

struct GameOptions {
  std::string directory;  // stores, scripts and lore.txt live here
  // The shutdown request, asked while a store waits for a lock (none: never).
  std::function<bool()> stop_requested = {};
};

struct Game : World {
  Game(const Seams& seams, GameOptions options);
  ~Game();

  BoardState board;
  CombatState combat;
  MonsterState monsters;
  SpawnState spawning;
  ScreenState screens;
  FlowState flow;

  // Told the name of each step (the C++ name of the procedure it calls) as init_game,
  // reinit_game and setup_board build a game; empty in play.  Tests read the build's order
  // through it.
  std::function<void(std::string_view)> build_trace;
};

// The frame procedure: one queued input, the clock and timeouts, the animation systems, the
// splash texts, then the whole scene drawn.
void do_game(Game& g);
// Counts one turn, playing sound (the footstep when not given) when sound is on.
void turn_plus(Game& g);
void turn_plus(Game& g, SoundId sound);
// Drops every entity of the game from the systems (no exit hooks) and empties the dropped
// entities' components and every pending dureme hook, so nothing of the old game lingers (no
// direction hints, no target marks, the space bar back to waiting a turn).
void reset_all_systems_x(Game& g);

}  // namespace game
