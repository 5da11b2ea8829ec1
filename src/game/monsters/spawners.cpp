/*
 * Builds creatures as lists of components and supplies the hooks that run when they die. A typical
 * spawn function starts from placed, appends looks, health, combat data and tags, and passes the
 * list to make. Behaviour goes in as a factory, because a controller is constructed with the
 * entity it belongs to. The death hooks find the dying entity's board cell and leave an item there
 * through g.monsters.spawn_item. Their chances come from g.rules, so adding, removing or
 * reordering a draw shifts the later results of that stream.
 */
#include "game/monsters/spawners.h"

#include <stdexcept>

#include "assets/images.h"
#include "core/match.h"
#include "game/board/splash.h"
#include "game/game.h"
#include "game/monsters/bloat.h"
#include "game/monsters/brute.h"
#include "game/monsters/egg.h"
#include "game/monsters/evil_column.h"
#include "game/monsters/lamb.h"
#include "game/monsters/lithoxoos.h"
#include "game/monsters/mari_lwyd.h"
#include "game/monsters/skeleton_archer.h"
#include "game/monsters/skeleton_valkyrie.h"
#include "game/monsters/smart_skeleton.h"
#include "game/monsters/spectral_mage.h"
#include "game/monsters/tongue_amalgam.h"
#include "game/monsters/undead_knight.h"
#include "game/world/body.h"
#include "game/world/geometry.h"
#include "game/world/positions.h"
#include "game/world/store.h"

namespace game {

namespace {

using Additions = std::vector<ecs::Addition>;
using MonsterFactory = std::function<MonsterPtr(const Entity&)>;

Sprite picture(const assets::ImageDescriptor& img) {
  return sprite_x(img);
}

// The components every creature has: its cell (drawn and on the board) and the mapping to the
// screen.
Additions placed(double x, double y) {
  return {with(c_position, x, y), with(c_board_position, x, y),
          with(c_transform, Transform(game_pos_to_screen_pos_x))};
}

ecs::Addition born(Game& g) {
  // skeleton_death and brute_death base their drop chances on the age counted from this turn, so a
  // creature using either hook needs this component.
  return with(c_meta_data, MetaData{{MetaKey::turn_created, static_cast<double>(g.turn_counter)}});
}

// A death hook bound to this game.
ecs::Addition death_hook(Game& g, DuremePtr (*hook)(Game&, const Entity&)) {
  // The closure keeps a reference to the game, so the game must outlive the entities that carry
  // the hook.
  return with(c_death_hook,
              std::vector<DeathHook>{[&g, hook](const Entity& e) { return hook(g, e); }});
}

template <class M, class... A>
ecs::Addition monster(Game& g, A... args) {
  // The options are copied into the factory, so temporaries such as BloatOptions{} may be passed,
  // while the game is held by reference. Each call of the factory makes a new controller for the
  // entity it is given.
  return with(c_monster, MonsterFactory([&g, args...](const Entity& e) -> MonsterPtr {
                return std::make_shared<M>(g, e, args...);
              }));
}

SmartSkeletonOptions skeleton_options(int speed) {
  SmartSkeletonOptions o;
  o.speed = speed;
  return o;
}

// The spawned valkyrie takes two steps a turn.
SkeletonValkyrieOptions valkyrie_options() {
  SkeletonValkyrieOptions o;
  o.speed = 2;
  return o;
}

Entity make(Additions parts) {
  return ecs::entity(parts);
}

// The dying entity's board cell, when it has one.
std::optional<Pos> drop_cell(const Entity& e) {
  // An entity without a board position gives no cell, and the hooks then drop nothing.
  if (!e || !ecs::entity_has_component_p(e, c_board_position)) return std::nullopt;
  return get_board_position_copy(e);
}

// The item of tag dropped on cell.
void drop(Game& g, ItemTag tag, const Pos& cell) {
  g.monsters.spawn_item(g, tag, cell.x, cell.y);
}

}  // namespace

// ---- the player's character -----------------------------------------------------------------

Entity spawn_player_x(Game&, double x, double y, const PlayerStart& start) {
  const Sprite look = picture(assets::morsin_morrowgast_img);
  // The player does not go through placed, though it gets the same three components. It has no
  // c_monster factory, no valence and no death hook; t_player is the tag that sets it apart.
  return make({with(c_sprite, look), with(c_facing, look, std::optional<Sprite>()),
               with(c_position, x, y), with(c_board_position, x, y),
               with(c_transform, Transform(game_pos_to_screen_pos_x)), with(c_health, start.health),
               with(c_health_cap, start.max_health), with(t_impassable), with(t_player),
               with(c_attack, make_combat_data_x(1, 0, 0)), with(c_defense, CombatData{}),
               with(t_health_absorbing), with(c_inventory, start.inventory)});
}

// ---- monsters -------------------------------------------------------------------------------

Sprite skeleton_sprite(Game&, int speed, double health) {
  using namespace assets;
  // Health picks one of three looks: 0 or 1 is hurt, 2 is plain, and other values, such as 3, are
  // armored. Both speeds use the same split.
  const bool hurt = health == 0 || health == 1;
  if (speed == 1)
    return picture(hurt          ? ostrel_hurt_skeleton1_img
                   : health == 2 ? morsin_skeleton_img
                                 : morsin_skeleton_armored_img);
  if (speed == 2)
    return picture(hurt          ? ostrel_hurt_skeleton1_fast_img
                   : health == 2 ? morsin_skeleton_fast_img
                                 : morsin_skeleton_armored_fast_img);
  throw std::invalid_argument("A skeleton's speed must be 1 or 2.");
}

Entity spawn_skeleton_x(Game& g, double x, double y, const SkeletonOptions& o) {
  // Done first because it rejects a speed other than 1 or 2, so a bad option throws before any
  // entity exists. The choice of sprite table further down can therefore treat "not 1" as 2.
  const Sprite look = skeleton_sprite(g, o.speed, o.health);
  Additions parts = placed(x, y);
  parts.insert(
      parts.end(),
      {with(c_sprite, look), with(c_health, o.health), with(c_attack, make_combat_data_x(0, 0, 1)),
       with(c_valence, 1.0), monster<SmartSkeleton>(g, skeleton_options(o.speed)),
       with(c_defense, CombatData{}), with(t_impassable), born(g), death_hook(g, skeleton_death),
       with(c_health_sprite_map,
            o.speed == 1 ? g.tables.skeleton_sprites : g.tables.skeleton_sprites_fast, 2)});
  return make(std::move(parts));
}

Entity spawn_brute_x(Game& g, double x, double y) {
  // One value feeds both the starting sprite and c_health, so the picture matches the health from
  // the first frame.
  const double health = 2;
  Additions parts = placed(x, y);
  parts.insert(
      parts.end(),
      {with(c_sprite, brute_health_to_sprite(g, health)), with(c_health, health),
       with(c_attack, make_combat_data_x(0, 2, 0)), with(c_valence, 1.0), monster<Brute>(g, 150.0),
       with(c_defense, CombatData{}), with(t_impassable), with(t_health_absorbing), born(g),
       with(c_health_sprite_map, g.tables.brute_sprites, 3), death_hook(g, brute_death)});
  return make(std::move(parts));
}

Entity spawn_bloat_x(Game& g, double x, double y) {
  // This list has no health sprite map, birth turn or death hook, so it sets up neither a change
  // of picture with damage nor a drop.
  Additions parts = placed(x, y);
  parts.insert(parts.end(), {with(c_sprite, picture(assets::morsin_bloat2_img)),
                             with(c_health, 3.0), with(c_attack, make_combat_data_x(0, 8, 0)),
                             with(c_valence, 3.0), monster<Bloat>(g, BloatOptions{}),
                             with(c_defense, CombatData{}), with(t_impassable)});
  return make(std::move(parts));
}

Entity spawn_lamb_x(Game& g, double x, double y) {
  // The message is shown by the spawn call itself, once for each lamb spawned.
  splash_now(g, "ANTIAMNOS, ANTIAMNOS WE SING.");
  Additions parts = placed(x, y);
  parts.insert(parts.end(), {with(c_sprite, picture(assets::morsin_lamb_img)), with(c_health, 1.0),
                             with(c_attack, make_combat_data_x(0, 0, 2)), with(c_valence, 2.0),
                             monster<Lamb>(g, LambOptions{}), with(c_defense, CombatData{}),
                             with(t_impassable)});
  return make(std::move(parts));
}

Entity spawn_egg_x(Game& g, double x, double y, ItemTag holding) {
  // The item inside is stored as meta data under MetaKey::holding, where egg_death looks for it.
  // ItemTag::unknown is accepted here but is rejected by keyword_to_item_spawner when the egg
  // dies.
  Additions parts = placed(x, y);
  parts.insert(
      parts.end(),
      {with(c_sprite, picture(assets::morsin_egg_img)), with(c_health, 1.0),
       with(c_attack, make_combat_data_x(0, 0, 2)), with(c_valence, 2.0),
       monster<Egg>(g, EggOptions{}), with(c_defense, CombatData{}), with(t_impassable),
       with(c_meta_data, MetaData{{MetaKey::holding, holding}}), death_hook(g, egg_death)});
  return make(std::move(parts));
}

Sprite mari_lwyd_health_to_sprite(Game&, double health) {
  using namespace assets;
  // Full health is 3, so the pictures follow the hits of one point: 3 is unhurt, 2 is hit once,
  // and 1 or 0 is hit twice.
  if (health == 0 || health == 1) return picture(mari_lwyd_hit_twice_img);
  if (health == 2) return picture(mari_lwyd_hit_once_img);
  return picture(morsin_mari_lwyd_img);
}

Entity spawn_mari_lwyd_x(Game& g, double x, double y) {
  const double health = 3;
  Additions parts = placed(x, y);
  parts.insert(parts.end(),
               {with(c_sprite, mari_lwyd_health_to_sprite(g, health)), with(c_health, health),
                with(c_attack, make_combat_data_x(0, 0, 2)), with(c_valence, 2.0),
                monster<MariLwyd>(g, MariLwydOptions{}), with(c_defense, CombatData{}),
                with(t_impassable), with(c_health_sprite_map, g.tables.mari_lwyd_sprites, 3)});
  return make(std::move(parts));
}

Entity spawn_skeleton_archer_x(Game& g, double x, double y) {
  // The default options apply, so this archer keeps at least 4 diagonal cells from the player. Its
  // skull drop is certain and needs no birth turn.
  Additions parts = placed(x, y);
  parts.insert(parts.end(),
               {with(c_sprite, picture(assets::morsin_skeletonArcher_img)), with(c_health, 1.0),
                with(c_attack, make_combat_data_x(0, 0, 1)), with(c_valence, 1.0),
                monster<SkeletonArcher>(g, SkeletonArcherOptions{}), with(c_defense, CombatData{}),
                with(t_impassable), death_hook(g, skeleton_archer_death)});
  return make(std::move(parts));
}

Entity spawn_lithoxoos_x(Game& g, double x, double y) {
  // Which of the pictures it wears changes nothing in the game: the cosmetic stream picks it.
  const Sprite look = vector_one_of(g.tables.lithoxoos_sprites, g.cosmetic);
  Additions parts = placed(x, y);
  parts.insert(
      parts.end(),
      {with(c_sprite, look), with(c_health, 1.0), with(c_attack, make_combat_data_x(0, 0, 1)),
       with(c_valence, 2.0), monster<Lithoxoos>(g, LithoxoosOptions{}),
       with(c_defense, CombatData{}), with(t_impassable), death_hook(g, lithoxoos_death)});
  return make(std::move(parts));
}

Entity spawn_spectral_mage_x(Game& g, double x, double y) {
  Additions parts = placed(x, y);
  // The spectral_mage entry marks the entity through its meta data, so code can recognise a mage
  // without looking at its controller.
  parts.insert(parts.end(),
               {with(c_sprite, picture(assets::morsin_spectral_mage_img)), with(c_health, 1.0),
                with(c_attack, make_combat_data_x(0, 0, 1)), with(c_valence, 2.0),
                monster<SpectralMage>(g, SpectralMageOptions{}), with(c_defense, CombatData{}),
                with(t_impassable), with(c_meta_data, MetaData{{MetaKey::spectral_mage, true}})});
  return make(std::move(parts));
}

Entity spawn_tongue_amalgam_x(Game& g, double x, double y) {
  Additions parts = placed(x, y);
  parts.insert(parts.end(),
               {with(c_sprite, picture(assets::velka_tongeAmalgam_img)), with(c_health, 2.0),
                with(c_attack, make_combat_data_x(0, 0, 1)), with(c_valence, 2.0),
                monster<TongueAmalgam>(g, TongueAmalgamOptions{}), with(c_defense, CombatData{}),
                with(t_impassable), with(t_slick), born(g), death_hook(g, tongue_amalgam_death)});
  return make(std::move(parts));
}

Entity spawn_evil_column_x(Game& g, double x, double y, double health) {
  const auto& looks = g.tables.evil_column_sprites;
  // The size is converted before subtracting, since an unsigned size must not wrap. The table
  // needs at least one picture, because index 0 is the lowest result.
  const double last = static_cast<double>(looks.size()) - 1;
  // Health 1 maps to the first picture and the index is held within the table. With four pictures,
  // health 3 gives index 2, health 9 gives 3, and health 0.5 gives 0 because the negative value is
  // raised to zero before the cast.
  const auto index = static_cast<std::size_t>(std::max(0.0, std::min(health - 1, last)));
  Additions parts = placed(x, y);
  // The animates_first entry puts the column in the group that acts before the other monsters in a
  // turn.
  parts.insert(parts.end(), {with(c_sprite, looks[index]), with(c_health, health),
                             with(c_attack, make_combat_data_x(0, 0, 1)), with(c_valence, 2.0),
                             monster<EvilColumn>(g, EvilColumnOptions{}),
                             with(c_defense, CombatData{}), with(t_impassable),
                             with(c_health_sprite_map, looks, 3), death_hook(g, evil_column_death),
                             with(c_meta_data, MetaData{{MetaKey::animates_first, true}})});
  return make(std::move(parts));
}

Entity spawn_skeleton_valkyrie(Game& g, double x, double y) {
  // A valkyrie made here has no partner and hunts alone until make_partners links it. It shares
  // skeleton_death, which reads the age, hence the birth turn in the list.
  Additions parts = placed(x, y);
  parts.insert(parts.end(), {with(c_sprite, picture(assets::oversized_skeletonSpearman_img)),
                             with(c_health, 2.0), with(c_attack, make_combat_data_x(0, 2, 0)),
                             with(c_valence, 1.0), monster<SkeletonValkyrie>(g, valkyrie_options()),
                             with(c_defense, CombatData{}), with(t_impassable),
                             with(t_health_absorbing), born(g), death_hook(g, skeleton_death)});
  return make(std::move(parts));
}

Entity spawn_undead_knight(Game& g, double x, double y) {
  // The knight also starts unpaired. It carries t_blocking on top of t_impassable, a tag that the
  // other creatures built here do not have.
  Additions parts = placed(x, y);
  parts.insert(parts.end(), {with(c_sprite, picture(assets::morsin_undeadKnight_img)),
                             with(c_health, 2.0), with(c_attack, make_combat_data_x(0, 2, 0)),
                             with(c_valence, 1.0), monster<UndeadKnight>(g, UndeadKnightOptions{}),
                             with(t_impassable), with(t_blocking), with(c_defense, CombatData{}),
                             with(t_health_absorbing), born(g), death_hook(g, skeleton_death)});
  return make(std::move(parts));
}

// The order of the arguments matters: swapping them makes both casts fail and throws. Both are
// checked before either link is set, so a failure leaves existing partners as they were.
void make_partners(const Entity& valkyrie, const Entity& knight) {
  auto v = std::dynamic_pointer_cast<SkeletonValkyrie>(monster_of(valkyrie));
  auto k = std::dynamic_pointer_cast<UndeadKnight>(monster_of(knight));
  if (!v || !k)
    throw std::invalid_argument("make_partners needs a skeleton valkyrie and an undead knight.");
  v->set_partner(k);
  k->set_partner(v);
}

std::pair<Entity, Entity> spawn_undead_knight_valkyrie(Game& g, double x1, double y1, double x2,
                                                       double y2) {
  // The first coordinates and the first entity of the result belong to the valkyrie, although the
  // function's name puts the knight first.
  Entity valkyrie = spawn_skeleton_valkyrie(g, x1, y1);
  Entity knight = spawn_undead_knight(g, x2, y2);
  make_partners(valkyrie, knight);
  return {valkyrie, knight};
}

// Uses the general fast monster directly instead of a class of its own: 150.0 is the move
// duration, 1 the speed and false the starting state. Despite the name it takes part in none of
// the skeleton drops, as no death hook is attached.
Entity spawn_fast_skeleton_x(Game& g, double x, double y) {
  Additions parts = placed(x, y);
  parts.insert(parts.end(),
               {with(c_sprite, picture(assets::morsin_skeleton_red_img)), with(c_health, 3.0),
                with(c_attack, make_combat_data_x(0, 0, 1)), with(c_valence, 2.0),
                monster<FastStatefulMonster<bool>>(g, 150.0, 1, false),
                with(c_defense, CombatData{}), with(t_impassable)});
  return make(std::move(parts));
}

// ---- the training dummy ---------------------------------------------------------------------

Entity spawn_dummy_x(Game& g, double x, double y) {
  // The dummy has neither a controller nor attack data, so it only stands and takes hits. Its
  // birth turn is recorded, but dummy_death does not use the age.
  Additions parts = placed(x, y);
  parts.insert(parts.end(), {with(c_sprite, picture(assets::velka_dummy_img)), with(c_health, 10.0),
                             with(t_impassable), with(c_defense, make_combat_data_x(0, 0, 0.75)),
                             with(c_valence, 1.0), born(g), death_hook(g, dummy_death)});
  return make(std::move(parts));
}

// ---- drops ----------------------------------------------------------------------------------

DuremePtr skeleton_death(Game& g, const Entity& e) {
  display_x("skeleton death");
  const double created = get_turn_created(e).value_or(0.0);
  const std::int64_t age = get_age(e, g.turn_counter);
  display_x("age ", created, " ", age);
  if (const std::optional<Pos> cell = drop_cell(e)) {
    display_x("skeleton death after get-pos ", cell->x, " ", cell->y);
    // At age 30 the lower chance still applies; 31 is the first age with the higher one. The
    // second draw happens only when the skull fails, so dust and chips come at 0.95 × 0.13, about
    // 12%, for a young skeleton and 0.825 × 0.13, about 11%, for an old one.
    const double p = age > 30 ? 0.175 : 0.05;
    if (g.rules.random_real() < p)
      drop(g, ItemTag::skull, *cell);
    else if (g.rules.random_real() < 0.13)
      drop(g, ItemTag::dust_and_chips, *cell);
  }
  display_x("Exiting skeleton-death");
  return nullptr;
}

DuremePtr brute_death(Game& g, const Entity& e) {
  const std::optional<Pos> cell = drop_cell(e);
  if (!cell) return nullptr;
  // Past age 10 the outcome is entrails 75%, an eye 0.25 × 0.8 = 20% and nothing 5%. Up to age 10
  // it is 10%, 0.9 × 0.8 = 72% and 18%.
  const double p = get_age(e, g.turn_counter) > 10 ? 0.75 : 0.1;
  if (g.rules.random_real() < p)
    drop(g, ItemTag::entrails, *cell);
  else if (g.rules.random_real() < 0.8)
    drop(g, ItemTag::cloudy_eye, *cell);
  return nullptr;
}

DuremePtr skeleton_archer_death(Game& g, const Entity& e) {
  // The drop is certain, so no random number is used up.
  if (const std::optional<Pos> cell = drop_cell(e)) drop(g, ItemTag::skull, *cell);
  return nullptr;
}

DuremePtr lithoxoos_death(Game& g, const Entity& e) {
  const std::optional<Pos> cell = drop_cell(e);
  if (!cell) return nullptr;
  // A single draw settles it and something is left either way: a skull one time in ten, entrails
  // otherwise.
  if (g.rules.random_real() < 0.1)
    drop(g, ItemTag::skull, *cell);
  else
    drop(g, ItemTag::entrails, *cell);
  return nullptr;
}

DuremePtr tongue_amalgam_death(Game& g, const Entity& e) {
  if (const std::optional<Pos> cell = drop_cell(e)) drop(g, ItemTag::entrails, *cell);
  return nullptr;
}

DuremePtr evil_column_death(Game& g, const Entity& e) {
  const std::optional<Pos> cell = drop_cell(e);
  // The cell is tested first, so an entity without one takes no number from the rules stream.
  if (cell && g.rules.random_real() < 0.3) drop(g, ItemTag::dust_and_chips, *cell);
  return nullptr;
}

std::function<Entity(Game&, double, double)> keyword_to_item_spawner(ItemTag tag) {
  // The unknown tag is refused when the spawner is looked up, not later when it is called.
  if (tag == ItemTag::unknown) core::match_failed(core::Value::keyword("unknown"));
  // The spawner keeps only the tag and receives the game as an argument, so it can be stored
  // without tying it to one game.
  return [tag](Game& g, double x, double y) { return g.monsters.spawn_item(g, tag, x, y); };
}

DuremePtr egg_death(Game& g, const Entity& e) {
  const std::optional<Pos> cell = drop_cell(e);
  if (!cell) return nullptr;
  const auto held = get_meta_data(e, MetaKey::holding);
  // A missing entry and an entry holding another type both give null here. The next line turns
  // that into ItemTag::unknown, which ends in match_failed instead of an egg that silently drops
  // nothing.
  const ItemTag* tag = held ? std::get_if<ItemTag>(&*held) : nullptr;
  keyword_to_item_spawner(tag ? *tag : ItemTag::unknown)(g, cell->x, cell->y);
  return nullptr;
}

DuremePtr dummy_death(Game& g, const Entity& e) {
  if (const std::optional<Pos> cell = drop_cell(e)) drop(g, ItemTag::cloudy_eye, *cell);
  return nullptr;
}

}  // namespace game
