/*
 * Finds the button a press lands on and runs its callbacks. A press gathers the members of the
 * buttons system into a heap ordered by button_greater, then pops them from the highest offset
 * down, testing each one's box at its screen position until one contains the press. The heap and
 * the position buffer belong to g.board and are reused from press to press.
 */
#include "game/board/buttons.h"

#include "game/game.h"

namespace game {

bool button_greater(const Entity& a, const Entity& b) {
  return ecs::entity_component_or(a, c_offset, 0.0) > ecs::entity_component_or(b, c_offset, 0.0);
}

std::array<double, 4> get_c_sprite_rectangle(const Pos& position, const Sprite& s) {
  const double x = position.x, y = position.y;
  if (const auto* p = std::get_if<Picture>(&s)) return {x, y, p->w, p->h};
  if (const auto* t = std::get_if<PlainText>(&s)) {
    const assets::FontTable& font = t->font ? *t->font : assets::ascii_18_fnt;
    return {x, y, text_width(t->text, font), text_height(t->text, font)};
  }
  if (const auto* t = std::get_if<AlignedText>(&s)) {
    switch (t->alignment) {
      case Alignment::left_aligned:
        return {x, y, t->w, t->h};
      case Alignment::right_aligned:
        // Here x is the right edge, and in the next case the middle: with x 100 and w 40 the box
        // starts at 60, or at 80 when centred.
        return {x - t->w, y, t->w, t->h};
      case Alignment::center_aligned:
        return {x - t->w / 2.0, y, t->w, t->h};
    }
  }
  // A sprite computed when drawn covers the box of what it yields now.
  const Dynamic& d = std::get<Dynamic>(s);
  // A box of no size can't be hit, because point_in_sprite_p is strict on all sides.
  if (!d.procedure) return {x, y, 0.0, 0.0};
  return get_c_sprite_rectangle(position, d.procedure());
}

bool point_in_sprite_p(double px, double py, const Pos& position, const Sprite& s) {
  const auto [x, y, w, h] = get_c_sprite_rectangle(position, s);
  // Strict on all four sides: a press exactly on an edge misses.
  return x < px && px < x + w && y < py && py < y + h;
}

bool buttons_handle_press(Game& g, int type, int x, int y) {
  auto& heap = g.board.button_heap;
  ecs::heap_empty_fast(heap);
  ecs::heap_pred_set(heap, button_greater);
  ecs::system_for_each_entity([&](const Entity& e, PosRef&, Transform&, Sprite&,
                                  std::vector<ButtonCallback>&) { ecs::heap_add(heap, e); },
                              g.sys.buttons);
  bool taken = false;
  while (std::optional<Entity> b = ecs::heap_pop(heap)) {
    const Entity& e = *b;
    ecs::entity_component(e, c_transform)(*ecs::entity_component(e, c_position),
                                          g.board.press_buffer);
    if (!point_in_sprite_p(x, y, g.board.press_buffer, ecs::entity_component(e, c_sprite)))
      continue;
    // Copied, because a callback may remove the button or change its list while the loop runs.
    const std::vector<ButtonCallback> callbacks = ecs::entity_component(e, c_button);
    ecs::heap_empty_fast(heap);  // the remaining buttons are not held past the press
    for (const ButtonCallback& f : callbacks)
      if (f) f(e, type, x, y);
    // Taken even if the button has no callbacks, so the press does not reach a button beneath.
    taken = true;
    break;
  }
  ecs::heap_empty_fast(heap);
  return taken;
}

}  // namespace game
