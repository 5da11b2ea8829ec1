#pragma once
// The game's entity vocabulary on the engine's entity-component system: the records component
// values are made of, the 27 component kinds and 8 tags with fixed ids (they are registered in
// this order before any entity exists, which the registration checks), and the 16 systems.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ecs/registry.h"
#include "game/world/dureme.h"
#include "game/world/names.h"
#include "game/world/pos.h"
#include "game/world/sprite.h"

namespace game {

class Monster;  // the monsters' behaviour (game/monsters/monster.h)
using MonsterPtr = std::shared_ptr<Monster>;
using ecs::Entity;

struct Facing {
  Sprite left;
  Sprite right;
};

// Where a tween glides from or to: a position, an entity (its position when the frame is
// drawn), or a procedure yielding a position.
using TweenEnd = std::variant<Pos, Entity, std::function<Pos()>>;

struct Tween {
  PosRef position;  // the record the glide changes (normally the entity's c-position)
  TweenEnd from;
  TweenEnd to;
  std::optional<double> start_time;  // none while idle
  double duration = 0.0;
  DuremePtr dureme;  // ended when the glide arrives
  bool spiral_p = false;
};

// A hop lifts what along an arc; a shake jitters it.  Both are duremes.
struct Hop : Dureme {
  std::optional<double> age;
  PosRef what;
  double y = 0.0;
  double max_y = 0.3;
  double duration = 200.0;
};
struct Shake : Dureme {
  std::optional<double> age;
  PosRef what;
  Pos pos;
  double duration = 200.0;
  double magnitude = 0.3;
};
using HopPtr = std::shared_ptr<Hop>;
using ShakePtr = std::shared_ptr<Shake>;

struct HealthMapData {
  std::vector<Sprite> sprites;  // index 0 shows health 1
  int max_health = 0;
};
using Frames = std::shared_ptr<const std::vector<Sprite>>;
struct AnimationCycle {
  Frames frames;
  double period = 0.0;  // ms for one pass through all frames
};
struct RotationData {
  double speed = 0.0;  // degrees per ms
  double value = 0.0;
};

using PickupCallback = std::function<void()>;
struct ItemData {
  ItemTag tag = ItemTag::unknown;
  std::vector<PickupCallback> pickup_callbacks;
  // The items of this kind lying on the cell: a drop onto a cell that holds one of its kind is
  // counted here instead of made again (board/items.h).
  int count = 1;
};

struct Inventory {
  int dust = 0;
  int chips = 0;
  int entrails = 0;
  int skulls = 0;
  int eyeballs = 0;
};

// A value held in an entity's meta data (integers are held as reals).
using MetaValue = std::variant<bool, double, Entity, Direction, ItemTag>;
using MetaData = std::unordered_map<MetaKey, MetaValue>;

using TurnHook = std::function<void(const Entity&)>;
// Called with the button entity, the event type and the event's x and y.
using ButtonCallback = std::function<void(const Entity&, int, int, int)>;
// Returns the death's animation, or null.
using DeathHook = std::function<DuremePtr(const Entity&)>;

// ---- component kinds (ids 0 to 26) and tags (27 to 34) --------------------------------------

inline constexpr ecs::Component<PosRef, double, double> c_position{0};
inline constexpr ecs::Component<PosRef, double, double> c_offset_position{1};
inline constexpr ecs::Component<PosRef, double, double> c_board_position{2};
inline constexpr ecs::Component<double, double> c_offset{3};
inline constexpr ecs::Component<Sprite, Sprite> c_sprite{4};
// The left sprite is the right one flipped when not given.
inline constexpr ecs::Component<Facing, Sprite, std::optional<Sprite>> c_facing{5};
inline constexpr ecs::Component<Tween, Tween> c_tween{6};
inline constexpr ecs::Component<double, double> c_health{7};
inline constexpr ecs::Component<double, double> c_health_cap{8};
// what, max-y, duration
inline constexpr ecs::Component<HopPtr, PosRef, double, double> c_hop{9};
// what, duration, magnitude
inline constexpr ecs::Component<ShakePtr, PosRef, double, double> c_shake{10};
inline constexpr ecs::Component<CombatData, CombatData> c_attack{11};
inline constexpr ecs::Component<CombatData, CombatData> c_defense{12};
// Made from a class factory called with the entity.
inline constexpr ecs::Component<MonsterPtr, std::function<MonsterPtr(const Entity&)>> c_monster{13};
inline constexpr ecs::Component<HealthMapData, std::vector<Sprite>, int> c_health_sprite_map{14};
inline constexpr ecs::Component<AnimationCycle, Frames, double> c_animation_cycle{15};
inline constexpr ecs::Component<RotationData, double> c_rotation_speed{16};
inline constexpr ecs::Component<double, double> c_valence{17};
inline constexpr ecs::Component<Pos, double, double> c_displacement{18};
inline constexpr ecs::Component<std::vector<TurnHook>, std::vector<TurnHook>> c_turn_hook{19};
inline constexpr ecs::Component<std::vector<ButtonCallback>, std::vector<ButtonCallback>> c_button{
    20};
inline constexpr ecs::Component<ItemData, ItemTag, std::vector<PickupCallback>> c_item{21};
inline constexpr ecs::Component<Inventory, Inventory> c_inventory{22};
inline constexpr ecs::Component<int, int> c_sticky{23};
inline constexpr ecs::Component<std::vector<DeathHook>, std::vector<DeathHook>> c_death_hook{24};
inline constexpr ecs::Component<MetaData, MetaData> c_meta_data{25};
inline constexpr ecs::Component<Transform, Transform> c_transform{26};

inline constexpr ecs::Tag t_player{27};
inline constexpr ecs::Tag t_impassable{28};
inline constexpr ecs::Tag t_blocking{29};
inline constexpr ecs::Tag t_column{30};
inline constexpr ecs::Tag t_health_absorbing{31};
inline constexpr ecs::Tag t_slick{32};
inline constexpr ecs::Tag t_part_of_lore_viewer{33};
inline constexpr ecs::Tag t_to_delete{34};

// ---- systems (ids 0 to 15) --------------------------------------------------------------------

struct Systems {
  ecs::System<Tween> tweening;
  ecs::System<Sprite, PosRef> drawn_sprites;
  ecs::System<PosRef> offset_entities;
  ecs::System<HopPtr> hopping;
  ecs::System<ShakePtr> shaking;
  ecs::System<PosRef, double> living_on_board;
  ecs::System<MonsterPtr, PosRef, double> monsters;
  ecs::System<double, Sprite, HealthMapData> shows_damage;
  ecs::System<Sprite, AnimationCycle> simply_animated;
  ecs::System<Sprite, RotationData> rotating;
  ecs::System<std::vector<TurnHook>> turn_hooked;
  ecs::System<PosRef, Transform, Sprite, std::vector<ButtonCallback>> buttons;
  ecs::System<PosRef, ItemData> items_on_board;
  ecs::System<PosRef, double, double> health_capped;
  ecs::System<int, PosRef> sticky_things;
  ecs::System<PosRef, Transform> parts_of_lore_viewer;
};

// The behaviour of the systems whose hooks other areas provide (movement, hops, drawing,
// animation, health caps).  Empty functions are left out.
struct SystemBodies {
  std::function<void(const Entity&, Tween&)> tweening_every;
  std::function<void()> tweening_pre;
  std::function<void(const Entity&, Sprite&, PosRef&)> drawn_sprites_every;
  std::function<void()> drawn_sprites_post;
  std::function<void(const Entity&, HopPtr&)> hopping_every;
  std::function<void()> hopping_pre, hopping_post;
  std::function<void(const Entity&, ShakePtr&)> shaking_every;
  std::function<void()> shaking_pre, shaking_post;
  std::function<void(const Entity&, double&, Sprite&, HealthMapData&)> shows_damage_every;
  std::function<void(const Entity&, Sprite&, AnimationCycle&)> simply_animated_every;
  std::function<void(const Entity&, Sprite&, RotationData&)> rotating_every;
  std::function<void(const Entity&, PosRef&, double&, double&)> health_capped_every;
};

// Registers the kinds, tags and systems on a fresh registry (it resets the registry first) and
// returns the systems.  The constructors of c-hop and c-shake record their duremes in census.
Systems register_entity_model(DuremeCensus& census, const SystemBodies& bodies);

// Shorthand for entity specifications: with(c_position, x, y) etc. come from the engine.
using ecs::with;

}  // namespace game

namespace game {
// The records' constructors: a new hop or shake whose start sets its age (and displacement) to 0.
HopPtr init_hop(DuremeCensus& census, PosRef what, double max_y = 0.3, double duration = 200.0);
ShakePtr init_shake(DuremeCensus& census, PosRef what, double duration = 200.0,
                    double magnitude = 0.3);
}  // namespace game
