/*
 * Checks which button a press on the screen finds, and how large a box each kind of sprite gives
 * it. The fixture builds button entities whose callbacks write a line into pressed. The tests call
 * buttons_handle_press with a number and a point, then read both its bool and the noted lines. The
 * list grows through a test, so it also shows the order of the presses, and a loop that counts
 * afresh has to clear it first.
 */
#include "game/board/buttons.h"

#include <gtest/gtest.h>

#include "game/board/board_fixture.h"

namespace game_testing {
namespace {

using namespace game;

class Buttons : public BoardTest {
 protected:
  // A button whose sprite is s at screen position (x, y); it notes its name when pressed.
  Entity button(const std::string& name, double x, double y, Sprite s, double offset = 0.0) {
    Entity e = ecs::entity(
        {with(c_position, x, y), with(c_transform, Transform(null_transform_x)),
         with(c_sprite, std::move(s)), with(c_offset, offset),
         with(c_button,
              std::vector<ButtonCallback>{[this, name](const Entity&, int t, int px, int py) {
                // The note holds the number and the point that the callback was handed, so a wrong
                // one shows up as a wrong string, as in "high 4 60,60".
                pressed.push_back(name + " " + std::to_string(t) + " " + std::to_string(px) + "," +
                                  std::to_string(py));
              }})});
    return e;
  }
  static Sprite box(double w, double h) { return Picture{w, h, 1, 0, 0, 1, 1, 0.0, {}}; }
  std::vector<std::string> pressed;
};

TEST_F(Buttons, BoxesAreStrictOnEverySide) {
  // The box spans x 100 to 140 and y 200 to 220 with its edges left out: x = 100 and x = 140 miss,
  // 101 and 139 hit.
  button("a", 100, 200, box(40, 20));
  struct Row {
    int x, y;
    bool hit;
  } rows[] = {{100, 210, false}, {101, 210, true}, {139, 210, true}, {140, 210, false},
              {120, 200, false}, {120, 201, true}, {120, 219, true}, {120, 220, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    pressed.clear();
    EXPECT_EQ(buttons_handle_press(g(), 5, r.x, r.y), r.hit);
    EXPECT_EQ(pressed.size(), r.hit ? 1u : 0u);
  }
}

TEST_F(Buttons, TopmostButtonTakesThePressAlone) {
  button("low", 0, 0, box(100, 100), 1.0);
  button("high", 50, 50, box(100, 100), 2.0);
  // Made last but with the smallest offset, so being newest is not enough to win: (10, 10) lies in
  // low and lowest and goes to low.
  button("lowest", 0, 0, box(200, 200), -1.0);
  EXPECT_TRUE(buttons_handle_press(g(), 4, 60, 60));
  EXPECT_TRUE(buttons_handle_press(g(), 4, 10, 10));
  EXPECT_TRUE(buttons_handle_press(g(), 4, 180, 20));
  EXPECT_EQ(pressed, (std::vector<std::string>{"high 4 60,60", "low 4 10,10", "lowest 4 180,20"}));
  EXPECT_FALSE(buttons_handle_press(g(), 4, 250, 250));
  EXPECT_EQ(pressed.size(), 3u);
}

TEST_F(Buttons, ButtonWithoutCallbacksStillTakesThePress) {
  button("under", 0, 0, box(50, 50));
  Entity mute = button("over", 0, 0, box(50, 50), 3.0);
  // Empties the list inside the entity, as entity_component gives a reference; the button keeps
  // its component and so still covers the one beneath.
  ecs::entity_component(mute, c_button).clear();
  EXPECT_TRUE(buttons_handle_press(g(), 5, 25, 25));
  EXPECT_TRUE(pressed.empty());
}

TEST_F(Buttons, TextBoxesFollowTheirAlignment) {
  // The anchor is x = 300 and the text 60 wide: right-aligned starts at 300 - 60 = 240, centred at
  // 300 - 30 = 270, left-aligned at 300 itself.
  struct Row {
    Sprite s;
    std::array<double, 4> box;
  } rows[] = {
      {right_string_x("r", 60.0, 20.0), {240, 10, 60, 20}},
      {left_string_x("l", 60.0, 20.0), {300, 10, 60, 20}},
      {center_string_x("c", 60.0, 20.0), {270, 10, 60, 20}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::get<AlignedText>(r.s).text);
    EXPECT_EQ(get_c_sprite_rectangle(Pos{300, 10}, r.s), r.box);
  }
  EXPECT_TRUE(point_in_sprite_p(241, 15, Pos{300, 10}, rows[0].s));
  EXPECT_FALSE(point_in_sprite_p(240, 15, Pos{300, 10}, rows[0].s));
  EXPECT_FALSE(point_in_sprite_p(300, 15, Pos{300, 10}, rows[0].s));
  // A plain text is as wide as its text and as high as the text with "|".
  const Sprite plain = string_x("HELLO", assets::ascii_18_fnt);
  const auto b = get_c_sprite_rectangle(Pos{5, 6}, plain);
  EXPECT_EQ(b[2], text_width("HELLO", assets::ascii_18_fnt));
  EXPECT_EQ(b[3], text_height("HELLO", assets::ascii_18_fnt));
  EXPECT_GT(b[2], 0.0);
  // A sprite computed when drawn covers the box of what it yields.
  const Sprite inner = box(30, 10);
  const Sprite dynamic = Dynamic{[inner]() -> const Sprite& { return inner; }};
  EXPECT_EQ(get_c_sprite_rectangle(Pos{1, 2}, dynamic), (std::array<double, 4>{1, 2, 30, 10}));
}

TEST_F(Buttons, BoardButtonsAreHitOnTheScreen) {
  Entity b = ecs::entity(
      {with(c_position, 0.0, 0.0), with(c_transform, Transform(game_pos_to_screen_pos_x)),
       with(c_sprite, box(16, 16)),
       with(c_button, std::vector<ButtonCallback>{
                          [this](const Entity&, int, int, int) { pressed.push_back("cell"); }})});
  // Cell (0, 0) is drawn from (16, 447), so the middle of its 16 x 16 box is (24, 455); (8, 8)
  // would hit if the board position were taken for a screen position.
  EXPECT_FALSE(buttons_handle_press(g(), 5, 8, 8));
  EXPECT_TRUE(buttons_handle_press(g(), 5, 24, 455));
  EXPECT_EQ(pressed, std::vector<std::string>{"cell"});
}

}  // namespace
}  // namespace game_testing
