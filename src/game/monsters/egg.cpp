#include "game/monsters/egg.h"

#include "assets/images.h"
#include "game/board/hop_shake.h"
#include "game/board/occupancy.h"
#include "game/board/splash.h"
#include "game/game.h"
#include "game/monsters/spawners.h"

namespace game {

Egg::Egg(Game& g, Entity entity, const EggOptions& o)
    : PlainMonster(g, std::move(entity), o.move_duration), age_(o.age) {}

Pos Egg::get_target_position() {
  return get_my_position();
}

DuremePtr Egg::act_arrived() {
  const int age = get_ai_age();
  DuremePtr d;
  if (age == 3) {
    DuremePtr crack = trivial_dureme(g_);
    on_start(crack, [egg = entity_] {
      if (ecs::entity_has_component_p(egg, c_position))
        ecs::add_component(egg, c_sprite, Sprite(sprite_x(assets::morsin_egg_cracked_img)));
    });
    d = sequentially(g_, {hop_x(g_, entity_), crack});
  } else if (age == 6) {
    const Pos m = get_my_position();
    HopPtr h = hop_x(g_, entity_);
    // The mari-lwyd comes when the hatching hop has ended and the egg has gone: only then is
    // the cell free for it (cell_holder).  Should another thing hold the cell by then, none
    // comes.
    Game& g = g_;
    on_end(h, [&g, egg = entity_, m] {
      ecs::delete_(egg);
      if (cell_holder(g, m)) return;
      static const char* const messages[] = {"LAMB BUT NOT A LAMB", "SKULL BUT NOT A SKULL"};
      splash_now(g, messages[g.cosmetic.random_integer(2)]);
      spawn_mari_lwyd_x(g, m.x, m.y);
    });
    d = h;
  } else {
    d = trivial_dureme(g_);
  }
  set_ai_age(age + 1);
  return d;
}

}  // namespace game
