/*
 * Builds small scenes, runs frames on a canvas that records its calls, and checks what was drawn,
 * where and in which order. A frame first updates what changes with time, such as animation
 * cycles, rotation and hops, and then draws the sprites by depth, which is the board y plus the
 * offset. The tests read either the recorded calls or the sprite component that the frame left
 * behind. One test calls draw_sprite directly, without a frame.
 */
#include "game/board/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "assets/images.h"
#include "game/board/board_fixture.h"
#include "game/board/hop_shake.h"
#include "support/log_capture.h"

namespace game_testing {
namespace {

using namespace game;

class Drawing : public BoardTest {
 protected:
  // The calls of the last frame's drawing pass, leaving out the spare hearts parked left of
  // the screen.
  std::vector<DrawCall> drawn() {
    std::vector<DrawCall> out;
    for (const DrawCall& c : canvas.calls) {
      // A clear begins a new frame, so what was gathered before it is dropped. The test !(x < 0)
      // is also true for NaN, so a call with such an x stays in the list and can fail a test.
      if (c.kind == DrawCall::Kind::clear)
        out.clear();
      else if (!(c.x < 0))
        out.push_back(c);
    }
    return out;
  }
  // Texts leave no entry here, so the list gives the drawing order of the pictures alone.
  std::vector<int> textures() {
    std::vector<int> out;
    for (const DrawCall& c : drawn())
      if (c.kind == DrawCall::Kind::texture) out.push_back(c.texture);
    return out;
  }
  Entity screen_sprite(double x, double y, Sprite s) {
    return ecs::entity({with(c_sprite, std::move(s)), with(c_position, x, y),
                        with(c_transform, Transform(null_transform_x))});
  }
};

// Larger depth keys are drawn later; among equal keys the entity that got its sprite and
// position first is drawn last (on top).
TEST_F(Drawing, DepthOrderAndTieBreak) {
  board_sprite(5, 3, 1);
  board_sprite(6, 3, 2);
  board_sprite(7, 2, 3);
  board_sprite(8, 3, 4);
  Entity raised = board_sprite(9, 3, 5);
  ecs::add_component(raised, c_offset, 0.5);  // depth 3.5
  board_sprite(1, 3.4, 6);
  board_sprite(2, 3.6, 7);
  Entity floor_like = board_sprite(0, 17, 8);
  ecs::add_component(floor_like, c_offset, -200.0);
  frame(16);
  // By depth: 17 - 200 = -183, then 2, then textures 4, 2 and 1 at depth 3 with the oldest on top,
  // then 3.4, 3.5 and 3.6.
  EXPECT_EQ(textures(), (std::vector<int>{8, 3, 4, 2, 1, 6, 5, 7}));
}

TEST_F(Drawing, HopLiftsThePictureButNotItsDepth) {
  Entity hopper = board_sprite(4, 3, 1);
  board_sprite(4, 3.2, 2);
  hop_now_x(g(), hopper, 0.5, 200.0);
  frame(100);  // the top of the arc: half a cell up
  const auto calls = drawn();
  ASSERT_EQ(calls.size(), 2u);
  // Row 3 lies at 447 - 48 = 399 and the lift adds 8, giving 407. The hopper still comes before
  // the sprite at depth 3.2; a lift counted as +0.5 would make its depth 3.5 and swap the two.
  EXPECT_EQ(calls[0].texture, 1);
  EXPECT_DOUBLE_EQ(calls[0].y, 447.0 - 16.0 * 2.5);
  EXPECT_DOUBLE_EQ(calls[0].x, 80.0);
  EXPECT_EQ(calls[1].texture, 2);
}

TEST_F(Drawing, PictureAtCellZeroAndMirroredIntoTheSameBox) {
  Picture p{16, 24, 9, 0, 0, 1, 1, 0.0, {}};
  Entity plain = ecs::entity({with(c_sprite, Sprite(p)), with(c_position, 0.0, 0.0),
                              with(c_transform, Transform(game_pos_to_screen_pos_x))});
  Entity mirrored =
      ecs::entity({with(c_sprite, Sprite(flip_horizontally_x(p))), with(c_position, 0.0, 1.0),
                   with(c_transform, Transform(game_pos_to_screen_pos_x))});
  Entity upside =
      ecs::entity({with(c_sprite, Sprite(flip_vertically_x(p))), with(c_position, 0.0, 2.0),
                   with(c_transform, Transform(game_pos_to_screen_pos_x))});
  frame(16);
  const auto calls = drawn();
  ASSERT_EQ(calls.size(), 3u);
  // Lower-left corner (16, 447) for cell (0, 0); a negative width spans the same 16 units.
  EXPECT_EQ(calls[0].x, 16.0);
  EXPECT_EQ(calls[0].y, 447.0);
  EXPECT_EQ(calls[0].w, 16.0);
  // The negative width starts at the right edge, 16 + 16 = 32, and runs back to 16; the vertical
  // flip likewise starts at the top edge, 439, and runs down to 415.
  EXPECT_EQ(calls[1].x, 32.0);
  EXPECT_EQ(calls[1].w, -16.0);
  EXPECT_EQ(calls[1].y, 431.0);
  EXPECT_EQ(calls[2].x, 16.0);
  EXPECT_EQ(calls[2].y, 415.0 + 24.0);
  EXPECT_EQ(calls[2].h, -24.0);
}

TEST_F(Drawing, TextsRoundTiesToEvenAndCentreOnX) {
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4. A centred text first moves left by half
  // its width: 160 - 49.5 = 110.5 gives 110, and 160 - 48.5 = 111.5 gives 112. Left and right
  // texts pass on their own x, rounded, whatever their width.
  struct Row {
    Sprite s;
    double x, y;
    DrawCall::Kind kind;
    double ex, ey;
  } rows[] = {
      {string_x("a"), 2.5, 3.5, DrawCall::Kind::renderstring, 2, 4},
      {string_x("b"), 1.5, -0.5, DrawCall::Kind::renderstring, 2, -0},
      {center_string_x("c", 100.0, 20.0), 160, 40, DrawCall::Kind::text_center, 110, 40},
      {center_string_x("d", 99.0, 20.0), 160, 40, DrawCall::Kind::text_center, 110, 40},
      {center_string_x("e", 97.0, 20.0), 160, 40, DrawCall::Kind::text_center, 112, 40},
      {left_string_x("f", 30.0, 20.0), 10.5, 20.4, DrawCall::Kind::text_left, 10, 20},
      {right_string_x("g", 30.0, 20.0), 300.6, 20.5, DrawCall::Kind::text_right, 301, 20},
  };
  for (const Row& r : rows) {
    canvas.calls.clear();
    draw_sprite(g(), r.x, r.y, r.s);
    ASSERT_EQ(canvas.calls.size(), 1u);
    SCOPED_TRACE(canvas.calls[0].text);
    EXPECT_EQ(canvas.calls[0].kind, r.kind);
    EXPECT_EQ(canvas.calls[0].x, r.ex);
    EXPECT_EQ(canvas.calls[0].y, r.ey);
  }
}

TEST_F(Drawing, CurrentColourIsKeptAroundEverySprite) {
  canvas.rgba = {10, 20, 30, 40};
  std::vector<std::array<int, 4>> seen;
  auto probe = std::make_shared<Sprite>(Picture{8, 8, 3, 0, 0, 1, 1, 0.0, {}});
  screen_sprite(10, 10, string_x("red", assets::ascii_18_fnt, core::Red));
  // Stands at y = 11 between the two coloured texts, so it runs after the red one and notes the
  // colour left behind. The lambda holds the shared pointer because it returns a reference, which
  // must stay valid after the call.
  screen_sprite(10, 11, Dynamic{[this, &seen, probe]() -> const Sprite& {
                  seen.push_back(canvas.rgba);
                  return *probe;
                }});
  screen_sprite(10, 12, center_string_x("green", 50.0, 10.0, assets::ascii_18_fnt, core::Green));
  frame(16);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::array<int, 4>{10, 20, 30, 40}));
  EXPECT_EQ(canvas.rgba, (std::array<int, 4>{10, 20, 30, 40}));
  EXPECT_EQ(textures(), std::vector<int>{3});
}

TEST_F(Drawing, SpriteThatIsNotFiniteIsSkippedAndLoggedOnce) {
  testing_support::LogCapture log;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  board_sprite(1, nan, 1);
  screen_sprite(10, 10, Picture{inf, 8, 2, 0, 0, 1, 1, 0.0, {}});
  screen_sprite(inf, 10, string_x("x"));
  board_sprite(3, 3, 4);
  for (int i = 0; i < 3; ++i) frame(16);
  EXPECT_EQ(textures(), std::vector<int>{4});
  int lines = 0;
  for (const auto& l : log.lines())
    if (l.type == "SYSTEM" && l.message.find("draw-sprite draw at ") != std::string::npos) ++lines;
  // Three bad sprites over three frames give one line for each sprite, not nine.
  EXPECT_EQ(lines, 3);
}

TEST_F(Drawing, HealthIndexedSpriteUsesTheWholePartOfTheHealth) {
  const auto& skeleton = g().tables.skeleton_sprites;
  const int hurt = std::get<Picture>(skeleton[0]).texture;
  const int whole = std::get<Picture>(skeleton[1]).texture;
  const int armored = std::get<Picture>(skeleton[2]).texture;
  EXPECT_EQ(whole, assets::morsin_skeleton_img.texture);
  EXPECT_EQ(hurt, assets::ostrel_hurt_skeleton1_img.texture);
  struct Row {
    double health;
    int max_health;
    int texture;
  } rows[] = {{2, 2, whole},   {1, 2, hurt},    {0, 2, hurt},    {0.75, 3, hurt},
              {2.5, 3, whole}, {3, 3, armored}, {7, 3, armored}, {3, 2, whole}};
  // The rows fit an index of the whole part of the health, held between 1 and max_health, minus 1:
  // 2.5 of 3 gives 2 - 1 = 1, 7 of 3 gives 3 - 1 = 2, and 0.75 of 3 gives 1 - 1 = 0.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.health << " of " << r.max_health);
    Entity e = living(1, 1, r.health);
    ecs::add_component(e, c_health_sprite_map, skeleton, r.max_health);
    start_x(show_damage(g(), e));
    EXPECT_EQ(std::get<Picture>(ecs::entity_component(e, c_sprite)).texture, r.texture);
    ecs::delete_(e);
  }
}

TEST_F(Drawing, ShowDamageChangesTheSpriteWhenStarted) {
  Entity e = living(1, 1, 2);
  ecs::add_component(e, c_health_sprite_map, g().tables.brute_sprites, 3);
  DuremePtr d = show_damage(g(), e);
  const int before = std::get<Picture>(ecs::entity_component(e, c_sprite)).texture;
  // 1 is the texture that board_sprite gives by default: building the dureme has not touched the
  // sprite.
  EXPECT_EQ(before, 1);
  start_x(d);
  EXPECT_TRUE(d->ended);
  EXPECT_EQ(std::get<Picture>(ecs::entity_component(e, c_sprite)).texture,
            assets::morsin_brute_img.texture);
  // Without a health map it is a plain dureme that ends at once.
  DuremePtr plain = show_damage(g(), board_sprite(2, 2));
  start_x(plain);
  EXPECT_TRUE(plain->ended);
}

TEST_F(Drawing, AnimationFrameComesFromTheGameClock) {
  auto frames = std::make_shared<const std::vector<Sprite>>(std::vector<Sprite>{
      Picture{8, 8, 20, 0, 0, 1, 1, 0.0, {}}, Picture{8, 8, 21, 0, 0, 1, 1, 0.0, {}},
      Picture{8, 8, 22, 0, 0, 1, 1, 0.0, {}}, Picture{8, 8, 23, 0, 0, 1, 1, 0.0, {}}});
  Entity a = board_sprite(1, 1);
  Entity b = board_sprite(2, 1);
  ecs::add_component(a, c_animation_cycle, frames, 400.0);
  ecs::add_component(b, c_animation_cycle, frames, 400.0);
  // Four frames in 400 ms last 100 ms each: 1050 mod 400 = 250 gives the third, 22. The clock
  // counts in rounded milliseconds: 1199.25 counts as 1199 and shows 23, 1199.5 as 1200 and starts
  // over with 20.
  struct Row {
    double to;  // the game clock after the frame
    int texture;
  } rows[] = {{250, 22}, {399, 23}, {400, 20}, {1050, 22}, {1199.25, 23}, {1199.5, 20}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.to);
    while (g().now_ms < r.to) frame(std::min(100.0, r.to - g().now_ms));
    // Exact equality holds because these times have exact doubles. The steps of at most 100 ms
    // stay under the 180 ms that a long frame counts for.
    ASSERT_EQ(g().now_ms, r.to);
    EXPECT_EQ(std::get<Picture>(ecs::entity_component(a, c_sprite)).texture, r.texture);
    EXPECT_EQ(std::get<Picture>(ecs::entity_component(b, c_sprite)).texture, r.texture);
  }
}

TEST_F(Drawing, RotationTurnsBySpeedTimesFrameTime) {
  Entity e = board_sprite(1, 1);
  ecs::add_component(e, c_rotation_speed, 0.5);
  frame(20);
  frame(30);
  // At 0.5 degrees a millisecond, 20 + 30 ms turn it by 25; the 500 ms frame below adds 0.5 * 180
  // = 90.
  EXPECT_DOUBLE_EQ(std::get<Picture>(ecs::entity_component(e, c_sprite)).angle, 25.0);
  frame(500);  // a long frame counts 180 ms
  EXPECT_DOUBLE_EQ(std::get<Picture>(ecs::entity_component(e, c_sprite)).angle, 115.0);
  EXPECT_EQ(drawn().back().angle, 115.0);
}

TEST_F(Drawing, FloorIsMadeAnewBehindEverything) {
  init_floor(g());
  Entity first = g().floor;
  init_floor(g());
  EXPECT_NE(g().floor, first);
  // The old floor must lose its sprite, or it would be drawn as a third picture below.
  EXPECT_FALSE(ecs::entity_has_component_p(first, c_sprite));
  board_sprite(0, 17, 1);
  frame(16);
  const auto calls = drawn();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].texture, assets::floor_img.texture);
  EXPECT_EQ(calls[0].x, 16.0);
  EXPECT_EQ(calls[0].y, 176.0);
  EXPECT_EQ(calls[0].w, 288.0);
  EXPECT_EQ(calls[0].h, 288.0);
}

}  // namespace
}  // namespace game_testing
