#pragma once
// The game's closed sets of name constants.  Each enumerator stands for one written name with
// its colon ("up:", "sound-only:"); to_string gives that written form for logs, transcripts and
// stores, and the from_string readers accept exactly those forms.
#include <optional>
#include <string>
#include <string_view>

namespace game {

enum class Direction { up, down, left, right };

enum class TopLevelState { gameplay, lore_reading, kill_screen };

// Symbols of the current chord.  "cue-+:" and "cue--:" are spelled cue_plus and cue_minus.
enum class ChordSymbol {
  up,
  down,
  left,
  right,
  pass,
  cancel,
  help,
  cue_skull,
  cue_dust,
  cue_chip,
  cue_entrails,
  cue_cloudy_eye,
  cue_bolt,
  cue_column,
  dust,
  chip,
  entrails,
  cloudy_eye,
  bolt,
  column,
  cue_spawn,
  spawn,
  cue_6,
  cue_7,
  cue_8,
  cue_9,
  cue_0,
  cue_b,
  cue_minus,
  cue_plus,
  cue_i,
  cue_l,
  cue_d,
  print_profile,
};

enum class HookName { start, move, bump, any_item, column, bolt };

enum class PoolType { absorb, empty_health, full_health, pop, tween };

enum class SoundState { sound_and_music, sound_only, muted };

enum class ItemTag { skull, dust_and_chips, entrails, cloudy_eye, heart_container, tome, unknown };

// Keys of an entity's meta data.
enum class MetaKey {
  persistent,
  animates_first,
  state,
  fixed_under_slide,
  gate_id,
  monster,
  stashed_health,
  turns_left,
  turn_created,
  spectral_mage,
  holding,
};

std::string to_string(Direction d);
std::string to_string(TopLevelState s);
std::string to_string(ChordSymbol s);
std::string to_string(HookName h);
std::string to_string(PoolType p);
std::string to_string(SoundState s);
std::string to_string(ItemTag t);
std::string to_string(MetaKey k);

std::optional<Direction> direction_from_string(std::string_view s);
std::optional<SoundState> sound_state_from_string(std::string_view s);
std::optional<ItemTag> item_tag_from_string(std::string_view s);
std::optional<HookName> hook_name_from_string(std::string_view s);

inline constexpr Direction all_directions[] = {Direction::up, Direction::down, Direction::left,
                                               Direction::right};

// The chord symbol of a direction, and the direction of a chord symbol (none for the others).
ChordSymbol direction_symbol(Direction d);
std::optional<Direction> symbol_direction(ChordSymbol s);

}  // namespace game
