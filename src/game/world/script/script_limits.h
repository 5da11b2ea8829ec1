#pragma once
// What start-up scripts may ask of the game beyond their own state: the procedures that need a
// game (there is none while pre-init runs), and how much a script may make the game hold.
// Every bound is far above what a script that does its job comes near; a call past one fails
// as a script error at the script's place ("game.splash: too many lines waiting to be shown:
// scripts may not go past 10000").  The
// script state's own memory has its cap in script.h.  Main thread only.
#include <cstddef>
#include <string>

#include "game/world/script/script.h"

namespace game {

struct World;

// Things in the game (entities: creatures, items, marks, effects, pooled carriers).  A long
// game holds about 500.
inline constexpr std::size_t script_entity_limit = 10000;
// Script timeouts set and not yet run (nor dropped).
inline constexpr std::size_t script_timeout_limit = 10000;
// Procedures on the six hooks together (the tutorial's included).
inline constexpr std::size_t script_hook_limit = 10000;
// Splash lines waiting to slide in (each takes 2.3 s of game time on the screen).
inline constexpr std::size_t script_splash_limit = 10000;
// Lore books added to the viewer.
inline constexpr std::size_t script_lore_book_limit = 100;

// How a bound procedure meets the game.
enum class InGame {
  reads,  // needs a game
  makes,  // needs a game, and makes things in it: refused once it holds script_entity_limit
};

// True once a game has been built (there is a player); false while pre-init runs.
bool game_built_p(const World& w);

// game.<name>: f, run only when the checks `in_game` names pass; otherwise a script error.
void bind_in_game(World& w, const std::string& name, InGame in_game, ScriptProcedure f);

// Fails the call when count has reached limit: "too many <what>: scripts may not go past <limit>".
void check_room(const ScriptCall& c, std::size_t count, std::size_t limit, const char* what);

}  // namespace game
