#include "game/game.h"

#include "ecs/system.h"
#include "game/bindings.h"
#include "game/board/drawing.h"
#include "game/board/hop_shake.h"
#include "game/board/items.h"
#include "game/board/movement.h"
#include "game/board/splash.h"
#include "game/combat/bindings.h"
#include "game/flow/end_game.h"
#include "game/flow/input.h"
#include "game/monsters/spawners.h"
#include "game/screens/bindings.h"
#include "game/screens/lore_viewer.h"
#include "game/screens/sound.h"
#include "game/screens/tutorial.h"
#include "game/spawning/gates.h"
#include "game/spawning/items.h"
#include "game/spawning/schedule.h"
#include "game/world/script/script.h"
#include "game/world/store.h"

namespace game {

namespace {

// The behaviour the board gives the systems, bound to this game.
SystemBodies system_bodies(Game& g) {
  SystemBodies b;
  b.tweening_pre = [&g] { tweening_pre(g); };
  b.tweening_every = [&g](const Entity& e, Tween& tw) { tweening_every(g, e, tw); };
  b.drawn_sprites_every = [&g](const Entity& e, Sprite& s, PosRef& p) {
    drawn_sprites_every(g, e, s, p);
  };
  b.drawn_sprites_post = [&g] { drawn_sprites_post(g); };
  b.hopping_pre = [&g] { hopping_pre(g); };
  b.hopping_every = [&g](const Entity& e, HopPtr& h) { hopping_every(g, e, h); };
  b.hopping_post = [&g] { hopping_post(g); };
  b.shaking_pre = [&g] { shaking_pre(g); };
  b.shaking_every = [&g](const Entity& e, ShakePtr& s) { shaking_every(g, e, s); };
  b.shaking_post = [&g] { shaking_post(g); };
  b.shows_damage_every = [&g](const Entity& e, double& h, Sprite& s, HealthMapData& m) {
    shows_damage_every(g, e, h, s, m);
  };
  b.simply_animated_every = [&g](const Entity& e, Sprite& s, AnimationCycle& c) {
    simply_animated_every(g, e, s, c);
  };
  b.rotating_every = [&g](const Entity& e, Sprite& s, RotationData& r) {
    rotating_every(g, e, s, r);
  };
  b.health_capped_every = [&g](const Entity& e, PosRef& p, double& h, double& cap) {
    health_capped_every(g, e, p, h, cap);
  };
  return b;
}

}  // namespace

// The game module's load-time steps, in order.
Game::Game(const Seams& seams, GameOptions options) : World(seams, std::move(options.directory)) {
  stores.set_stop_request(std::move(options.stop_requested));
  stores.begin_frame();  // what the game writes before its first frame counts as one
  sound_setup(*this);
  sys = register_entity_model(*this, system_bodies(*this));
  spawning.spawn_scheme = make_standard_spawn_scheme(*this);
  monsters.spawn_item = spawn_item_of;  // a slot: the monsters' drops make items through it
  init_lore_data(*this);
  install_tutorial(*this);
  bind_game(*this);
  bind_combat(*this);
  bind_screens(*this);
}

Game::~Game() {
  // Nothing of this game may outlive it: entities and duremes refer to one another (and to
  // the game) in cycles, which the reset and the wipe break.
  reset_all_systems_x(*this);
  ecs::reset_tolva();  // the systems' hooks refer to this game
  the_player.reset();
  floor.reset();
  reset_simple_timeouts(*this);
  hooks.clear();
  wipe(*this);
}

void reset_all_systems_x(Game& g) {
  g.board.bodies.clear();
  ecs::reset_all_systems();
  ecs::wipe_unlinked_entities();
  wipe(static_cast<DuremeCensus&>(g));
  // A game that ended while an action waited for its direction: its hints and marks are gone
  // with the other entities, and the space bar passes again.
  g.screens.cardinal_hints.reset();
  g.screens.waiting_cancel = false;
  g.combat.highlights.reset();
}

void do_game(Game& g) {
  g.scripts->begin_frame();
  g.stores.retry_waiting_changes();
  end_game_of_a_dead_player(g);
  process_input_buffer(g);
  update_time_info(g, g.clock);
  update_timeouts(g);
  ecs::system_execute(g.sys.offset_entities);
  ecs::system_execute(g.sys.tweening);
  ecs::system_execute(g.sys.hopping);
  ecs::system_execute(g.sys.shaking);
  ecs::system_execute(g.sys.simply_animated);
  ecs::system_execute(g.sys.rotating);
  update_splash(g);
  update_tutorial_card(g);
  update_kill_screen(g);
  g.canvas.clear_frame();
  ecs::system_execute(g.sys.drawn_sprites);
}

void turn_plus(Game& g) {
  turn_plus(g, g.sound.junk);
}

void turn_plus(Game& g, SoundId sound) {
  play_sound(g.sound, g.speaker, sound);
  ++g.turn_counter;
}

}  // namespace game
