/*
 * Converts the game's enumerations to their written names and back through one constant table per
 * type. The to_string overloads pass their table to name_of, which searches by value; the
 * from_string readers pass the same table to value_of, which searches by text, so writing and
 * reading cannot drift apart. Directions, sound states, item tags and hook names can be read back;
 * the other types are only written. Two switches at the end pair directions with the chord symbols
 * of the same name. Nothing here changes after compilation, so the calls need no order.
 */
#include "game/world/names.h"

#include <array>
#include <utility>

namespace game {

namespace {

// Scans the table from the front and returns the name of the first row whose value matches. The
// rows need not follow the order of the enumerators, but an enumerator without a row compiles and
// is noticed only when its name is asked for.
template <class E, std::size_t N>
std::string name_of(E value, const std::array<std::pair<E, const char*>, N>& table) {
  for (const auto& [e, s] : table)
    if (e == value) return s;
  // Reached for a value without a row. No table holds this text, so if it is stored and read back,
  // the reader gives nullopt and not some valid value.
  return "???:";
}

// The reverse search, comparing the whole text including case and the final colon: with the
// directions table "up:" gives Direction::up, while "up", "Up:" and "" give nullopt. Names within
// one table must differ, since the first match wins.
template <class E, std::size_t N>
std::optional<E> value_of(std::string_view text,
                          const std::array<std::pair<E, const char*>, N>& table) {
  for (const auto& [e, s] : table)
    if (text == s) return e;
  return std::nullopt;
}

using D = Direction;
// The declared size must equal the number of rows. Too many rows fail to compile, but too few
// leave a row with a null name, which value_of would then compare against. This holds for each
// table below.
constexpr std::array<std::pair<D, const char*>, 4> directions{
    {{D::up, "up:"}, {D::down, "down:"}, {D::left, "left:"}, {D::right, "right:"}}};

using T = TopLevelState;
constexpr std::array<std::pair<T, const char*>, 3> states{{{T::gameplay, "gameplay:"},
                                                           {T::lore_reading, "lore-reading:"},
                                                           {T::kill_screen, "kill-screen:"}}};

using C = ChordSymbol;
// Some spellings here also occur in other tables, such as "column:" among the hooks and
// "entrails:" among the items. That causes no clash, because each search stays within the table of
// its own type.
constexpr std::array<std::pair<C, const char*>, 34> symbols{{{C::up, "up:"},
                                                             {C::down, "down:"},
                                                             {C::left, "left:"},
                                                             {C::right, "right:"},
                                                             {C::pass, "pass:"},
                                                             {C::cancel, "cancel:"},
                                                             {C::help, "help:"},
                                                             {C::cue_skull, "cue-skull:"},
                                                             {C::cue_dust, "cue-dust:"},
                                                             {C::cue_chip, "cue-chip:"},
                                                             {C::cue_entrails, "cue-entrails:"},
                                                             {C::cue_cloudy_eye, "cue-cloudy-eye:"},
                                                             {C::cue_bolt, "cue-bolt:"},
                                                             {C::cue_column, "cue-column:"},
                                                             {C::dust, "dust:"},
                                                             {C::chip, "chip:"},
                                                             {C::entrails, "entrails:"},
                                                             {C::cloudy_eye, "cloudy-eye:"},
                                                             {C::bolt, "bolt:"},
                                                             {C::column, "column:"},
                                                             {C::cue_spawn, "cue-spawn:"},
                                                             {C::spawn, "spawn:"},
                                                             {C::cue_6, "cue-6:"},
                                                             {C::cue_7, "cue-7:"},
                                                             {C::cue_8, "cue-8:"},
                                                             {C::cue_9, "cue-9:"},
                                                             {C::cue_0, "cue-0:"},
                                                             {C::cue_b, "cue-b:"},
                                                             {C::cue_minus, "cue--:"},
                                                             {C::cue_plus, "cue-+:"},
                                                             {C::cue_i, "cue-i:"},
                                                             {C::cue_l, "cue-l:"},
                                                             {C::cue_d, "cue-d:"},
                                                             {C::print_profile, "print-profile:"}}};

using H = HookName;
constexpr std::array<std::pair<H, const char*>, 6> hooks{{{H::start, "start:"},
                                                          {H::move, "move:"},
                                                          {H::bump, "bump:"},
                                                          {H::any_item, "any-item:"},
                                                          {H::column, "column:"},
                                                          {H::bolt, "bolt:"}}};

using P = PoolType;
constexpr std::array<std::pair<P, const char*>, 5> pools{{{P::absorb, "absorb:"},
                                                          {P::empty_health, "empty-health:"},
                                                          {P::full_health, "full-health:"},
                                                          {P::pop, "pop:"},
                                                          {P::tween, "tween:"}}};

using S = SoundState;
constexpr std::array<std::pair<S, const char*>, 3> sounds{{{S::sound_and_music, "sound-and-music:"},
                                                           {S::sound_only, "sound-only:"},
                                                           {S::muted, "muted:"}}};

using I = ItemTag;
// The last row is an ordinary value: reading "unknown:" gives ItemTag::unknown, whereas text that
// matches no row gives nullopt. Callers can therefore tell a stored unknown tag from unreadable
// text.
constexpr std::array<std::pair<I, const char*>, 7> items{{{I::skull, "skull:"},
                                                          {I::dust_and_chips, "dust-and-chips:"},
                                                          {I::entrails, "entrails:"},
                                                          {I::cloudy_eye, "cloudy-eye:"},
                                                          {I::heart_container, "heart-container:"},
                                                          {I::tome, "tome:"},
                                                          {I::unknown, "unknown:"}}};

using M = MetaKey;
constexpr std::array<std::pair<M, const char*>, 11> metas{
    {{M::persistent, "persistent:"},
     {M::animates_first, "animates-first:"},
     {M::state, "state:"},
     {M::fixed_under_slide, "fixed-under-slide:"},
     {M::gate_id, "gate-id:"},
     {M::monster, "monster:"},
     {M::stashed_health, "stashed-health:"},
     {M::turns_left, "turns-left:"},
     {M::turn_created, "turn-created:"},
     {M::spectral_mage, "spectral-mage:"},
     {M::holding, "holding:"}}};

}  // namespace

std::string to_string(Direction d) {
  return name_of(d, directions);
}
std::string to_string(TopLevelState s) {
  return name_of(s, states);
}
std::string to_string(ChordSymbol s) {
  return name_of(s, symbols);
}
std::string to_string(HookName h) {
  return name_of(h, hooks);
}
std::string to_string(PoolType p) {
  return name_of(p, pools);
}
std::string to_string(SoundState s) {
  return name_of(s, sounds);
}
std::string to_string(ItemTag t) {
  return name_of(t, items);
}
std::string to_string(MetaKey k) {
  return name_of(k, metas);
}

// Failure is reported through the empty optional, not an exception, so the caller chooses the
// default. The same holds for the three readers that follow.
std::optional<Direction> direction_from_string(std::string_view s) {
  return value_of(s, directions);
}
std::optional<SoundState> sound_state_from_string(std::string_view s) {
  return value_of(s, sounds);
}
std::optional<ItemTag> item_tag_from_string(std::string_view s) {
  return value_of(s, items);
}
std::optional<HookName> hook_name_from_string(std::string_view s) {
  return value_of(s, hooks);
}

// Switches on the names instead of casting, so the two enumerations may be reordered
// independently. There is no default label, which lets a compiler that checks enum switches point
// out a direction added without a case.
ChordSymbol direction_symbol(Direction d) {
  switch (d) {
    case Direction::up:
      return ChordSymbol::up;
    case Direction::down:
      return ChordSymbol::down;
    case Direction::left:
      return ChordSymbol::left;
    case Direction::right:
      return ChordSymbol::right;
  }
  // Reached only by a value outside the four enumerators, for example one made by a cast; it gives
  // the function a defined result there.
  return ChordSymbol::up;
}

// Undoes direction_symbol: left becomes ChordSymbol::left and comes back as Direction::left.
std::optional<Direction> symbol_direction(ChordSymbol s) {
  switch (s) {
    case ChordSymbol::up:
      return Direction::up;
    case ChordSymbol::down:
      return Direction::down;
    case ChordSymbol::left:
      return Direction::left;
    case ChordSymbol::right:
      return Direction::right;
    // Covers the symbols that are not movements, pass and cancel among them, so a new chord symbol
    // counts as no direction until it gets a case above.
    default:
      return std::nullopt;
  }
}

}  // namespace game
