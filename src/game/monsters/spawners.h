#pragma once
// One spawner per creature kind and the player's character, each building the entity on a cell
// (picture, health, combat data, behaviour, drops); gates are the caller's business.  Also the
// training dummy, and the death hooks that drop items where a creature died (draws from the
// rules stream; the items are made through the slot MonsterState::spawn_item).  Main thread
// only.  Mucus is the board's (board/items.h), lightning the bolt's (board/effects.h).
#include <functional>
#include <optional>
#include <utility>

#include "game/world/entity_model.h"

namespace game {

struct Game;

struct PlayerStart {
  double health = 10;
  double max_health = 12;
  Inventory inventory{.dust = 10, .chips = 5, .entrails = 1, .skulls = 0, .eyeballs = 2};
};
Entity spawn_player_x(Game& g, double x, double y, const PlayerStart& start = {});

struct SkeletonOptions {
  double health = 2;
  int speed = 1;  // 1 or 2; any other speed raises std::invalid_argument
};
Entity spawn_skeleton_x(Game& g, double x, double y, const SkeletonOptions& o = {});
Entity spawn_brute_x(Game& g, double x, double y);
Entity spawn_bloat_x(Game& g, double x, double y);
// Shows the lamb's chant first.
Entity spawn_lamb_x(Game& g, double x, double y);
Entity spawn_egg_x(Game& g, double x, double y, ItemTag holding = ItemTag::unknown);
Entity spawn_mari_lwyd_x(Game& g, double x, double y);
Entity spawn_skeleton_archer_x(Game& g, double x, double y);
Entity spawn_lithoxoos_x(Game& g, double x, double y);
Entity spawn_spectral_mage_x(Game& g, double x, double y);
Entity spawn_tongue_amalgam_x(Game& g, double x, double y);
Entity spawn_evil_column_x(Game& g, double x, double y, double health = 3);
Entity spawn_skeleton_valkyrie(Game& g, double x, double y);
Entity spawn_undead_knight(Game& g, double x, double y);
// Makes the two each other's partner (the valkyrie's first).  Both must be what their names say
// (std::invalid_argument otherwise).
void make_partners(const Entity& valkyrie, const Entity& knight);
// A valkyrie at (x1, y1) and a knight at (x2, y2), partnered: (valkyrie, knight).
std::pair<Entity, Entity> spawn_undead_knight_valkyrie(Game& g, double x1, double y1, double x2,
                                                       double y2);
// A red skeleton of health 3 that walks as a plain fast monster.
Entity spawn_fast_skeleton_x(Game& g, double x, double y);

Entity spawn_dummy_x(Game& g, double x, double y);

// The skeleton's picture by speed and health (speed 1 or 2).
Sprite skeleton_sprite(Game& g, int speed, double health);
// health 0 or 1: hit twice; 2: hit once; otherwise unhurt.
Sprite mari_lwyd_health_to_sprite(Game& g, double health);

// The item spawner for an item tag, as the egg's drop uses it; ItemTag::unknown raises
// "Match failed: unknown:".
std::function<Entity(Game&, double, double)> keyword_to_item_spawner(ItemTag tag);

// The drops.  Each reads the dying entity's board cell (no cell, no drop) and returns no
// animation.
DuremePtr skeleton_death(Game& g, const Entity& e);
DuremePtr brute_death(Game& g, const Entity& e);
DuremePtr skeleton_archer_death(Game& g, const Entity& e);
DuremePtr lithoxoos_death(Game& g, const Entity& e);
DuremePtr tongue_amalgam_death(Game& g, const Entity& e);
DuremePtr evil_column_death(Game& g, const Entity& e);
// Drops what the egg holds; an egg holding ItemTag::unknown raises "Match failed: unknown:".
DuremePtr egg_death(Game& g, const Entity& e);
DuremePtr dummy_death(Game& g, const Entity& e);

}  // namespace game
