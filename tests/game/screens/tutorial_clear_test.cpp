// The tutorial played through with the drawing recorded: while each of its nine cards shows,
// the player walks into every row and every column of the arena (the cells (i, i)) and raises
// every aiming prompt there (c, z, 2, 3, 5), each cancelled again.  In every frame drawn, what
// the card shows of itself (its picture where it is not transparent) never meets the player's
// picture, the cells next to it, the cells an action marks or the prompt's four arrows.  A card
// that made way comes back only once the turn has been shown whole, and a card that the next
// follows is seen for its 5 s however long it was hidden.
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
#include "game/board/occupancy.h"
#include "game/flow/input.h"
#include "game/flow/new_game.h"
#include "game/headless.h"
#include "game/monsters/spawners.h"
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

// What a frame draws over the arena, the card left out: the place, size and turn of each
// picture and the place of each text, with the texts (the pictures themselves are left out, so
// that frames cycling in place do not count as a change); and whether a number has popped up.
struct Scene {
  std::vector<std::tuple<int, long, long, long, long, long, std::string>> items;
  bool number = false;
};

Scene scene_over_the_arena(const std::vector<DrawCall>& calls, const std::set<int>& card_textures) {
  const Box arena{game::x_to_screen_x(0.0), game::y_to_screen_y(17.0), game::x_to_screen_x(18.0),
                  game::y_to_screen_y(-1.0)};
  Scene s;
  for (const DrawCall& c : calls) {
    if (c.kind == DrawCall::Kind::clear) continue;
    const bool picture = c.kind == DrawCall::Kind::texture;
    if (picture && card_textures.count(c.texture)) continue;
    const Box b = picture ? Box{c.x, c.y, c.x + c.w, c.y + c.h} : Box{c.x, c.y, c.x + 1, c.y + 1};
    if (!meet(b, arena)) continue;
    s.items.emplace_back(static_cast<int>(c.kind), std::lround(c.x), std::lround(c.y),
                         std::lround(c.w), std::lround(c.h), std::lround(c.angle), c.text);
    if (!picture && !c.text.empty() &&
        c.text.find_first_not_of("+-0123456789.") == std::string::npos)
      s.number = true;
  }
  std::sort(s.items.begin(), s.items.end());
  return s;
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
  // Waits ms, then frames until the card stands wholly in its place (at most 3 s more): a card
  // out of the way comes back once the last turn has been shown (its numbers stay 1.6 s).
  void wait_for_card(double ms) {
    wait(ms);
    for (double more = 0.0; !card_in_place() && more < 3000.0; more += 180.0) wait(180.0);
  }
  // Frames until the card that follows the one on screen is there (at most 10 s): a card
  // gives way to the next after 5 s in sight.
  void wait_for_next_card() {
    const int showing = card();
    for (double t = 0.0; card() == showing && t < 10000.0; t += 180.0) wait(180.0);
  }
  // A key, then frames until the game takes input again.  The monsters go before it, so that
  // nothing the gates let in is in the way.
  void key(int code) {
    clear_board_but_the_player(g(), true);
    game::queue_input_event(g(), core::EVENT_KEYPRESS, code, 0);
    do frame();
    while (!h->idle());
  }
  // A tap on the lore button, which opens the help book or closes it.
  void tap_lore_button() {
    const game::Pos p = game::get_position_copy(g().screens.lore_button);
    h->tap(static_cast<int>(p.x) + 12, static_cast<int>(p.y) + 12);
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

  std::set<int> card_textures() {
    std::set<int> textures;
    for (const game::Sprite& s : g().screens.tutorial.cards)
      if (const auto* p = std::get_if<game::Picture>(&s)) textures.insert(p->texture);
    return textures;
  }

  // The things the card must leave in sight, as the last frame drew them, against the card.
  void check_frame() {
    const std::set<int> card_textures = this->card_textures();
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
      [] {},                             // 1: the game starts
      keys({up}),                        // 2: the first step, to (9, 8)
      keys({'c', up}),                   // 3: a column at (9, 7)
      keys({'z', left}),                 // 4: the lightning
      [this] { wait_for_next_card(); },  // 5: 5 s in sight later
      [this] { wait_for_next_card(); },  // 6: 5 s in sight later
      keys({up}),                        // 7: a bump into the column
      [this] { wait_for_next_card(); },  // 8: 5 s in sight later
      keys({'3', left}),                 // 9: an item (a bone chip)
  };
  // Cards 4, 5, 7 and 9 give way to the next after 5 s in sight (the last leaves), and a visit
  // to a place shows the card for about 2 s: these cards are shown again for each place.  Cards 4,
  // 5 and 7 come back as after a death, with 5 s again (the game ends and the next begins);
  // card 9 as for a player whose tutorial stopped before the items (the stage stored).
  const std::set<int> timed{4, 5, 7, 9};
  const auto show_again = [this](int n) {
    if (n == 9) {
      start();
      g().stores.db_set(g().tutorial_db, core::Value::symbol("stage"),
                        core::Value::keyword("items"));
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
      wait_for_card(320.0);  // the card has come over the other half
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

// A bolt fired up through five skeletons in the half that card 1 stands over: the card, gone
// for the prompt, comes back only once the turn has been shown whole (the lightning, the hits
// and their numbers, the deaths, the survivors' steps).  What the turn shows is read off the
// frames drawn: the arena, the card left out, changing from one frame to the next, or a number
// on it.
TEST_F(TutorialInTheWay, ABoltIntoTheCardsHalfIsShownWholeBeforeTheCardComesBack) {
  start();
  wait_for_card(320.0);
  ASSERT_EQ(card(), 1);
  ASSERT_TRUE(card_in_place());
  ASSERT_GT(card_box->y0, game::y_to_screen_y(9.0)) << "over the upper half";
  // On (9, 4) to (9, 8): the bolt kills three and two walk on.
  std::vector<game::Entity> skeletons;
  for (int y = 4; y <= 8; ++y)
    skeletons.push_back(game::spawn_skeleton_x(g(), 9.0, y, {.health = y % 2 == 0 ? 1.0 : 4.0}));
  game::queue_input_event(g(), core::EVENT_KEYPRESS, 'z', 0);
  wait(360.0);
  ASSERT_TRUE(g().screens.cardinal_hints) << "the prompt shows";
  ASSERT_FALSE(card_box) << "the card has made way for the prompt";

  game::queue_input_event(g(), core::EVENT_KEYPRESS, up, 0);
  const std::set<int> cards = card_textures();
  std::optional<Scene> before;
  int last_shown = -1, card_back = -1;                                       // frames since the key
  for (int f = 0; f < 200 && (card_back < 0 || f <= card_back + 20); ++f) {  // 10 s at most
    frame();
    Scene now = scene_over_the_arena(canvas.calls, cards);
    if (!before || now.number || now.items != before->items) last_shown = f;
    if (card_box && card_back < 0) card_back = f;
    before = std::move(now);
  }
  for (std::size_t i = 0; i < skeletons.size(); ++i)
    EXPECT_EQ(game::alive_p(skeletons[i]), i % 2 == 1) << "the skeleton from row " << i + 4;
  ASSERT_GE(card_back, 0) << "the card comes back";
  EXPECT_GT(card_back, last_shown) << "the card came back in frame " << card_back
                                   << "; the turn showed something until frame " << last_shown;
  EXPECT_GT(last_shown, 20) << "the turn shows its numbers for more than a second";
  EXPECT_EQ(card(), 1);
  EXPECT_TRUE(card_in_place());
  EXPECT_EQ(meetings, 0);
}

// Card 4 hidden for 10 s, by a bolt's prompt, by the open help book, or by a prompt opened and
// cancelled again and again: its time waits, so card 4 is then seen for the rest of its 5 s,
// card 5 for its own 5 s, and card 6 follows.  A card is seen while a frame draws it wholly in
// its place (its slides in are not counted).
TEST_F(TutorialInTheWay, ACardHiddenForTenSecondsIsStillSeenForItsFiveSeconds) {
  struct Row {
    const char* name;
    std::function<void()> hide, show;  // hide: for 10 s
  };
  const Row rows[] = {
      {"a bolt's prompt held",
       [this] {
         key('z');
         wait(10000.0);
       },
       [this] { key(escape); }},
      {"the help book open",
       [this] {
         tap_lore_button();
         wait(10000.0);
       },
       [this] { tap_lore_button(); }},
      // Opened and cancelled faster than the card slides in: it never settles in its place.
      {"a prompt toggled for ten seconds",
       [this] {
         for (const double until = g().now_ms + 10000.0; g().now_ms < until;) {
           key('z');
           key(escape);
           wait(100.0);
         }
       },
       [] {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    start();
    for (int code : {up, int{'c'}, up, int{'z'}, left}) key(code);
    ASSERT_EQ(card(), 4);
    std::map<int, double> seen;  // card -> ms seen
    std::vector<int> order;      // the cards seen, in turn
    const auto watch = [&](double ms) {
      for (double t = 0.0; t < ms && !(card() == 6 && card_in_place()); t += 180.0) {
        wait(180.0);
        if (!card_in_place()) continue;
        seen[card()] += 180.0;
        if (order.empty() || order.back() != card()) order.push_back(card());
      }
    };
    watch(1500.0);
    row.hide();
    EXPECT_EQ(card(), 4) << "card 4 waits while it is hidden";
    g().stores.retry_waiting_changes();  // the stage advanced in the last frame is written
    EXPECT_EQ(game::db_ref(g().tutorial_db, core::Value::symbol("stage")),
              core::Value::keyword("bolt-notes"));
    row.show();
    watch(15000.0);
    EXPECT_EQ(order, (std::vector<int>{4, 5, 6}));
    EXPECT_GE(seen[4], 4000.0);
    EXPECT_GE(seen[5], 4500.0);
    g().stores.retry_waiting_changes();  // the stage advanced in the last frame is written
    EXPECT_EQ(game::db_ref(g().tutorial_db, core::Value::symbol("stage")),
              core::Value::keyword("bump"));
  }
  EXPECT_EQ(meetings, 0);
}

}  // namespace
}  // namespace game_testing
