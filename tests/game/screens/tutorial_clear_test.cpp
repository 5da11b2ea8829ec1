// The tutorial played through with the drawing recorded: while each of its nine cards shows,
// the player walks into every row and every column of the arena (the cells (i, i)) and raises
// every aiming prompt there (c, z, 2, 3, 5), each cancelled again.  In every frame drawn, what
// the card shows of itself (its picture where it is not transparent) never meets the player's
// picture, the cells next to it, the cells an action marks or the prompt's four arrows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/events.h"
#include "ecs/registry.h"
#include "game/flow/input.h"
#include "game/flow/new_game.h"
#include "game/headless.h"
#include "game/support/fakes.h"
#include "game/support/fixture.h"
#include "game/world/store.h"
#include "glcore/texture.h"
#include "support/temp_dir.h"

namespace game_testing {
namespace {

using game::Game;

constexpr int up = core::EVENT_KEYUP, left = core::EVENT_KEYLEFT, right = core::EVENT_KEYRIGHT,
              escape = core::EVENT_KEYESCAPE;

// A rectangle of the screen (screen units, y upward), without its far edges.
struct Box {
  double x0, y0, x1, y1;
};

bool meet(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string text(const Box& b) {
  const auto n = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
  return "[" + n(b.x0) + ", " + n(b.x1) + ") x [" + n(b.y0) + ", " + n(b.y1) + ")";
}

// The part of a texture's rectangle [u1, u2] x [v1, v2] whose texels are not transparent, in
// texture coordinates; none when all are.  Read from the texture table's pixels.
std::optional<Box> opaque_part(int texture, double u1, double v1, double u2, double v2) {
  static std::map<std::tuple<int, double, double, double, double>, std::optional<Box>> known;
  const auto key = std::make_tuple(texture, u1, v1, u2, v2);
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const std::optional<std::span<std::uint8_t>> pixels = glcore::glCoreTextureData(texture);
  const int w = glcore::glCoreTextureWidth(texture).value_or(0);
  const int h = glcore::glCoreTextureHeight(texture).value_or(0);
  std::optional<Box> found;
  if (pixels && w > 0 && h > 0) {
    const std::size_t bytes = pixels->size() / static_cast<std::size_t>(w * h);
    // Texel (i, j), j counted from the bottom row, is drawn where (u, v) = ((i + .5) / w, ...).
    const auto first = [](double a, double b, int n) {
      return std::max(0, static_cast<int>(std::ceil(std::min(a, b) * n - 0.5)));
    };
    const auto last = [](double a, double b, int n) {
      return std::min(n - 1, static_cast<int>(std::floor(std::max(a, b) * n - 0.5)));
    };
    for (int j = first(v1, v2, h); j <= last(v1, v2, h); ++j)
      for (int i = first(u1, u2, w); i <= last(u1, u2, w); ++i) {
        const std::size_t at = (static_cast<std::size_t>(j) * static_cast<std::size_t>(w) +
                                static_cast<std::size_t>(i)) *
                               bytes;
        const bool opaque = bytes == 3 || (*pixels)[at + bytes - 1] > 0;
        if (!opaque) continue;
        const Box texel{static_cast<double>(i) / w, static_cast<double>(j) / h,
                        static_cast<double>(i + 1) / w, static_cast<double>(j + 1) / h};
        found = found ? Box{std::min(found->x0, texel.x0), std::min(found->y0, texel.y0),
                            std::max(found->x1, texel.x1), std::max(found->y1, texel.y1)}
                      : texel;
      }
  }
  known[key] = found;
  return found;
}

// Where a texture draw puts the opaque part of its picture, within the screen; none when
// nothing of it lands there.
std::optional<Box> drawn_box(const DrawCall& c) {
  const std::optional<Box> part = opaque_part(c.texture, c.u1, c.v1, c.u2, c.v2);
  if (!part || c.u1 == c.u2 || c.v1 == c.v2) return std::nullopt;
  const auto sx = [&c](double u) { return c.x + c.w * (u - c.u1) / (c.u2 - c.u1); };
  const auto sy = [&c](double v) { return c.y + c.h * (v - c.v1) / (c.v2 - c.v1); };
  const Box b{std::max(0.0, std::min(sx(part->x0), sx(part->x1))),
              std::max(0.0, std::min(sy(part->y0), sy(part->y1))),
              std::min(game::screen_w, std::max(sx(part->x0), sx(part->x1))),
              std::min(game::screen_h, std::max(sy(part->y0), sy(part->y1)))};
  if (b.x0 >= b.x1 || b.y0 >= b.y1) return std::nullopt;
  return b;
}

std::optional<int> texture_of(const game::Entity& e) {
  if (!e || !ecs::entity_has_component_p(e, game::c_sprite)) return std::nullopt;
  const auto* p = std::get_if<game::Picture>(&ecs::entity_component(e, game::c_sprite));
  if (!p) return std::nullopt;
  return p->texture;
}

// A new player's first game with its drawing recorded; every frame is checked.
class TutorialInTheWay : public ::testing::Test {
 protected:
  Game& g() { return h->game(); }

  // A new player's first program start (no tutorial store), the board cleared.
  void start() {
    h.reset();
    std::filesystem::remove(dir.path() / "db-tutorial");
    h.emplace(7, dir.path().string(), frame_ms, &canvas);
    clear_board_but_the_player(g());
  }

  // One frame; what it drew is checked.
  void frame() {
    canvas.calls.clear();
    h->frame();
    check_frame();
  }
  // Frames of 180 ms (the longest the game clock takes) while nothing but time is awaited: a
  // card's timer, the card's or the arrows' glide.
  void wait(double ms) {
    const double until = g().now_ms + ms;
    while (g().now_ms < until) {
      dynamic_cast<game::FrameClock&>(g().clock).ms += 180.0 - frame_ms;
      frame();
    }
  }
  // A key, then frames until the game takes input again.  The monsters go before it, so that
  // nothing the gates let in is in the way.
  void key(int code) {
    clear_board_but_the_player(g(), true);
    game::queue_input_event(g(), core::EVENT_KEYPRESS, code, 0);
    do frame();
    while (!h->idle());
  }

  // The card on the screen (1 to 9), or 0.
  int card() {
    const std::optional<int> t = texture_of(g().screens.tutorial.card);
    const auto& cards = g().screens.tutorial.cards;
    for (std::size_t i = 0; t && i < cards.size(); ++i)
      if (const auto* p = std::get_if<game::Picture>(&cards[i]); p && p->texture == *t)
        return static_cast<int>(i) + 1;
    return 0;
  }
  // The card's panel as the last frame drew it, when it is wholly on the screen.
  std::optional<Box> card_in_place() {
    if (!card_box || card_box->x0 <= 0.0) return std::nullopt;
    return card_box;
  }

  // Puts the player on the cell (a step there could end a card's lesson).
  void put_player(int x, int y) {
    clear_board_but_the_player(g());
    game::set_board_position_pair(g().the_player, x, y);
    game::set_position_pair(g().the_player, x, y);
  }

  // The things the card must leave in sight, as the last frame drew them, against the card.
  void check_frame() {
    std::set<int> card_textures;
    for (const game::Sprite& s : g().screens.tutorial.cards)
      if (const auto* p = std::get_if<game::Picture>(&s)) card_textures.insert(p->texture);
    std::map<int, std::string> kept;  // texture -> what it shows
    if (const auto t = texture_of(g().the_player)) kept[*t] = "the player";
    if (g().combat.highlights)
      for (const game::Entity& e : *g().combat.highlights)
        if (const auto t = texture_of(e)) kept[*t] = "a marked cell";
    if (g().screens.cardinal_hints)
      for (const game::Entity& e : *g().screens.cardinal_hints)
        if (const auto t = texture_of(e)) kept[*t] = "an arrow";

    card_box.reset();
    std::vector<std::pair<std::string, Box>> in_sight;
    for (const DrawCall& c : canvas.calls) {
      if (c.kind != DrawCall::Kind::texture) continue;
      const bool a_card = card_textures.count(c.texture) > 0;
      const auto kept_one = kept.find(c.texture);
      if (!a_card && kept_one == kept.end()) continue;
      const std::optional<Box> b = drawn_box(c);
      if (!b) continue;
      if (a_card) card_box = b;
      if (kept_one != kept.end()) in_sight.push_back({kept_one->second, *b});
    }
    // The cells next to the player's, with the head of a thing standing there.
    if (const game::Entity& p = g().the_player;
        p && ecs::entity_has_component_p(p, game::c_position)) {
      const game::Pos at = game::get_position_copy(p);
      for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const double x = game::x_to_screen_x(at.x + dx), y = game::y_to_screen_y(at.y + dy);
        in_sight.push_back({"a cell next to the player", Box{x, y, x + 16.0, y + 24.0}});
      }
    }
    if (!card_box) return;
    for (const auto& [what, b] : in_sight) {
      if (!meet(*card_box, b)) continue;
      ++meetings;
      met_here = true;
      if (meetings <= 5)
        ADD_FAILURE() << what << " " << text(b) << " meets the card " << text(*card_box)
                      << " (card " << card() << ")";
    }
  }

  static constexpr double frame_ms = 50.0;
  testing_support::TempDir dir;
  RecordingCanvas canvas;
  std::optional<game::HeadlessGame> h;
  std::optional<Box> card_box;  // the card as the last frame drew it
  int meetings = 0;             // frames x things that met the card
  bool met_here = false;        // since the current place was entered
};

TEST_F(TutorialInTheWay, NoCardMeetsThePlayerOrTheAimingPromptAnywhere) {
  // The first game's tutorial, played to each card in turn: its cards and what shows each.
  const auto keys = [this](std::vector<int> codes) {
    return [this, codes] {
      for (int code : codes) key(code);
    };
  };
  const std::function<void()> to_card[] = {
      [] {},                     // 1: the game starts
      keys({up}),                // 2: the first step, to (9, 8)
      keys({'c', up}),           // 3: a column at (9, 7)
      keys({'z', left}),         // 4: the lightning
      [this] { wait(5100.0); },  // 5: 5 s later
      [this] { wait(5100.0); },  // 6: 5 s later
      keys({up}),                // 7: a bump into the column
      [this] { wait(5100.0); },  // 8: 5 s later
      keys({'3', left}),         // 9: an item (a bone chip)
  };
  // Cards 4, 5, 7 and 9 give way to the next after 5 s (the last leaves), and a visit to a
  // place takes about 4 s of game time: these cards are shown again for each place.  Cards 4,
  // 5 and 7 come back as after a death, with 5 s again (the game ends and the next begins);
  // card 9 as for a player whose tutorial stopped before the items (the stage stored).
  const std::set<int> timed{4, 5, 7, 9};
  const auto show_again = [this](int n) {
    if (n == 9) {
      start();
      game::db_set(g().tutorial_db, core::Value::symbol("stage"), core::Value::keyword("items"));
      for (int code : {int{'3'}, left}) key(code);
    } else {
      game::reset_simple_timeouts(g());
      game::reinit_game(g());
      clear_board_but_the_player(g());
    }
  };
  const int prompts[] = {'c', 'z', '2', '3', '5'};

  // card -> a mark per place (i, i): '.' nothing met the card, 'X' something did.
  std::map<int, std::string> table;
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE("card " + std::to_string(n));
    std::string& row = table[n];
    for (int i = 0; i < 18; ++i) {
      if (i == 0) {
        start();
        for (int k = 0; k < n; ++k) to_card[k]();
      } else if (timed.count(n)) {
        show_again(n);
      }
      ASSERT_EQ(card(), n);
      SCOPED_TRACE("the player at (" + std::to_string(i) + ", " + std::to_string(i) + ")");
      met_here = false;
      // Onto the cell: card 1 ends with the first step, so the player is put there; for the
      // others it is put on the next cell of the row (the same half of the arena) and steps in.
      put_player(n == 1 ? i : i < 17 ? i + 1 : 16, i);
      wait(320.0);  // the card has come over the other half
      if (n != 1) key(i < 17 ? left : right);
      ASSERT_TRUE(game::pos_equal_p(game::get_board_position_copy(g().the_player),
                                    game::Pos{static_cast<double>(i), static_cast<double>(i)}));
      for (int prompt : prompts) {
        SCOPED_TRACE(std::string("prompt ") + static_cast<char>(prompt));
        ASSERT_TRUE(card_in_place()) << "the card shows before the prompt";
        key(prompt);
        ASSERT_TRUE(g().screens.cardinal_hints) << "the prompt shows";
        wait(180.0);  // the arrows have flown out to the board's edges
        key(escape);
        wait(320.0);  // the card has come back
      }
      ASSERT_EQ(card(), n) << "the card still shows";
      row += met_here ? 'X' : '.';
    }
  }
  for (const auto& [n, row] : table) EXPECT_EQ(row, std::string(18, '.')) << "card " << n;
  EXPECT_EQ(meetings, 0);
}

}  // namespace
}  // namespace game_testing
