/*
 * Judges the aiming prompt from one snapshot of the game, gathered by parts. The snapshot counts
 * arrows and marks twice, once from the lists the state holds and once by walking the entity
 * systems, so that leftovers on the screen stand out. prompt_shown needs only the four yes-or-no
 * parts of it. prompt_disagreement also compares the two counts, and then sets the prompt against
 * what awaited_action reads from the chord.
 */
#include "game/support/prompt.h"

#include <set>

#include "assets/images.h"
#include "game/support/fixture.h"

namespace game_testing {

namespace {

using namespace game;

// The handle is tested first, so the component lookup never runs on an empty one.
bool live(const Entity& e) {
  return e && ecs::entity_has_component_p(e, c_sprite);
}

bool arrow_picture(const Sprite& s) {
  return shows(s, assets::ui_arrow_up_img) || shows(s, assets::ui_arrow_down_img) ||
         shows(s, assets::ui_arrow_left_img) || shows(s, assets::ui_arrow_right_img);
}

struct Parts {
  bool hints = false, marks = false, cancel_picture = false, space_cancels = false;
  int held_arrows = 0, held_marks = 0;  // live ones the state holds
  int arrows = 0, tiles = 0;            // live ones on the screen
};

Parts parts(Game& g) {
  Parts p;
  if (g.screens.cardinal_hints)
    for (const Entity& a : *g.screens.cardinal_hints) p.held_arrows += live(a);
  // Four entries with one dead give held_arrows 3 and hints false; the 3 still lets
  // prompt_disagreement report half a prompt.
  p.hints = g.screens.cardinal_hints && g.screens.cardinal_hints->size() == 4 && p.held_arrows == 4;
  if (g.combat.highlights) {
    // A list that exists but is empty counts as marks shown, since an action may reach no cell; a
    // single dead mark makes this false for good.
    p.marks = true;
    for (const Entity& t : *g.combat.highlights) {
      p.held_marks += live(t);
      p.marks = p.marks && live(t);
    }
  }
  const Entity& b = g.screens.wait_button;
  p.cancel_picture =
      live(b) && shows(ecs::entity_component(b, c_sprite), assets::cancel_button_quenbal_pc_img);
  p.space_cancels = g.screens.waiting_cancel;
  ecs::system_for_each_entity([&](const Entity&, PosRef&, Transform&, Sprite& s,
                                  std::vector<ButtonCallback>&) { p.arrows += arrow_picture(s); },
                              g.sys.buttons);
  // A mark is a tile whose frames are one of the turned highlight cycles.
  std::set<const void*> cycles;
  // Cycles are matched by the address of their frames, not by their content, so a tile counts only
  // if it shares the table's own frames.
  for (const auto* rotations :
       {&g.tables.highlight_frames_rotations, &g.tables.red_highlight_frames_rotations,
        &g.tables.blue_highlight_frames_rotations})
    for (const Frames& f : *rotations) cycles.insert(f.get());
  ecs::system_for_each_entity(
      [&](const Entity&, Sprite&, AnimationCycle& cycle) {
        p.tiles += cycles.contains(cycle.frames.get());
      },
      g.sys.simply_animated);
  return p;
}

std::string chord_text(const std::vector<ChordSymbol>& chord) {
  std::string out = "(";
  for (ChordSymbol s : chord) out += (out.size() > 1 ? " " : "") + to_string(s);
  return out + ")";
}

}  // namespace

std::optional<ChordSymbol> awaited_action(const std::vector<ChordSymbol>& chord) {
  using C = ChordSymbol;
  // Index 0 is the newest symbol. (spawn: bolt:) looks at index 1 and gives bolt:, while spawn:
  // alone stays at index 0, matches nothing and gives nullopt.
  std::size_t i = chord.size() >= 2 && chord[0] == C::spawn ? 1 : 0;
  if (i >= chord.size()) return std::nullopt;
  for (C w : {C::column, C::bolt, C::dust, C::chip, C::entrails, C::cloudy_eye})
    if (chord[i] == w) return w;
  return std::nullopt;
}

bool prompt_shown(Game& g) {
  const Parts p = parts(g);
  return p.hints && p.marks && p.cancel_picture && p.space_cancels;
}

std::string prompt_disagreement(Game& g) {
  const Parts p = parts(g);
  // Leftovers are looked for first, in every top-level state: 4 arrows on the screen with 0 held
  // reports 4.
  if (p.arrows != p.held_arrows)
    return std::to_string(p.arrows - p.held_arrows) + " hint arrows that no state holds";
  if (p.tiles != p.held_marks)
    return std::to_string(p.tiles - p.held_marks) + " marks that no state holds";
  const bool all = p.hints && p.marks && p.cancel_picture && p.space_cancels;
  // The held counts join in because a partly dead set leaves hints or marks false, yet is still a
  // trace of a prompt.
  const bool any = p.hints || p.marks || p.cancel_picture || p.space_cancels || p.held_arrows > 0 ||
                   p.held_marks > 0;
  if (any && !all)
    return "half a prompt: hints " + std::to_string(p.hints) + ", marks " +
           std::to_string(p.marks) + ", cancel picture " + std::to_string(p.cancel_picture) +
           ", space cancels " + std::to_string(p.space_cancels);
  // Outside gameplay the chord is not consulted, so a whole prompt or none passes here.
  if (g.top_level_state != TopLevelState::gameplay) return {};
  const bool awaited = awaited_action(g.chord).has_value();
  if (all && !awaited)
    return "the prompt shows, but the chord " + chord_text(g.chord) + " awaits no direction";
  if (!all && awaited)
    return "the chord " + chord_text(g.chord) + " awaits a direction, but no prompt shows";
  return {};
}

}  // namespace game_testing
