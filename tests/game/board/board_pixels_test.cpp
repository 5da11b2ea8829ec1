// The board drawn for real: a game on the program's GL canvas, rendering into a Mesa context
// (Xvfb), read back, and saved as board.png in $MORROWGAST_GAME_SHOTS when that is set.
// Skipped without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "assets/images.h"
#include "game/board/drawing.h"
#include "game/board/health_markers.h"
#include "game/combat/projectiles.h"
#include "game/support/gl_game.h"

namespace game_testing {
namespace {

using namespace game;
using Rgb = std::array<int, 3>;

class BoardPixels : public GlGameTest {
 protected:
  void SetUp() override {
    GlGameTest::SetUp();
    if (game) init_pool(*game);
  }
  static Rgb at(const std::vector<std::uint8_t>& rgb, int x, int y) {
    const auto i = static_cast<std::size_t>((y * kWidth + x) * 3);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  static Entity picture_at(double x, double y, Picture p) {
    return ecs::entity({with(c_sprite, Sprite(std::move(p))), with(c_position, x, y),
                        with(c_transform, Transform(game_pos_to_screen_pos_x))});
  }
  // The smallest box holding every pixel where a and b differ: x1, y1, x2, y2 (exclusive).
  static std::array<int, 4> changed(const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b, int y_from, int y_to) {
    std::array<int, 4> box{kWidth, kHeight, -1, -1};
    for (int y = y_from; y < y_to; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (at(a, x, y) != at(b, x, y)) {
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x + 1);
          box[3] = std::max(box[3], y + 1);
        }
    return box;
  }
};

TEST_F(BoardPixels, FloorSpritesAndHearts) {
  init_floor(*game);
  frame(0);
  const auto floor_only = frame(16);
  // The floor covers x 16..304, y 176..464; beside it the screen stays black.
  int lit = 0;
  for (int y = 176; y < 464; ++y)
    for (int x = 16; x < 304; ++x) lit += at(floor_only, x, y) != Rgb{0, 0, 0};
  EXPECT_GT(lit, 288 * 288 * 9 / 10);
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(at(floor_only, 8, y), (Rgb{0, 0, 0})) << y;
    EXPECT_EQ(at(floor_only, 310, y), (Rgb{0, 0, 0})) << y;
  }
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(at(floor_only, x, 170), (Rgb{0, 0, 0})) << x;

  // A skeleton in cell (0, 0), the same picture mirrored in cell (2, 0), and the hearts.
  const Picture skeleton = sprite_x(assets::morsin_skeleton_img);
  ASSERT_EQ(skeleton.w, 16);
  ASSERT_EQ(skeleton.h, 24);
  picture_at(0, 0, skeleton);
  picture_at(2, 0, flip_horizontally_x(skeleton));
  game->the_player = ecs::entity({with(c_health, 3.0), with(c_health_cap, 5.0)});
  init_health_markers(*game);
  update_empty_health_markers(*game);
  update_full_health_markers(*game);
  for (int i = 0; i < 30; ++i) frame(20);  // the hearts glide in and hop
  const auto scene = frame(16);
  if (const char* folder = std::getenv("MORROWGAST_GAME_SHOTS")) {
    const std::string path = std::string(folder) + "/board.png";
    ASSERT_TRUE(testing_support::write_png_bottom_up(path, scene, kWidth, kHeight));
  }

  const auto left = changed(floor_only, scene, 440, 472);
  // The skeleton's box starts at (16, 447); both pictures lie in their 16 x 24 boxes.
  EXPECT_GE(left[0], 16);
  EXPECT_GE(left[1], 447);
  EXPECT_LE(left[3], 471);
  int ink = 0;
  for (int y = 447; y < 471; ++y)
    for (int x = 0; x < 16; ++x) {
      const Rgb plain = at(scene, 16 + x, y);
      const Rgb mirrored = at(scene, 48 + 15 - x, y);
      if (y < 464) {  // over the floor both draw onto the same floor texels only where opaque
        if (plain != at(floor_only, 16 + x, y)) {
          ++ink;
          EXPECT_EQ(plain, mirrored) << x << "," << y;
        }
      } else if (plain != Rgb{0, 0, 0}) {
        ++ink;
        EXPECT_EQ(plain, mirrored) << x << "," << y;
      }
    }
  EXPECT_GT(ink, 40);
  for (int y = 440; y < 472; ++y) {
    for (int x = 32; x < 48; ++x) EXPECT_EQ(at(scene, x, y), at(floor_only, x, y)) << x << "," << y;
  }
  // Hearts: five outlines and three filled ones in a row above the board, from x = 48.
  const auto hearts = changed(floor_only, scene, 472, kHeight);
  EXPECT_EQ(hearts[0], 48);
  EXPECT_GE(hearts[1], 472);
  EXPECT_LE(hearts[2], 48 + 4 * 9 + 8 + 1);
  EXPECT_GE(hearts[2], 48 + 4 * 9 + 4);
  // The filled hearts lie on top of their outlines: red shows in slots 1 to 3, not in 4 and 5.
  auto red_in_slot = [&](int k) {
    for (int y = 472; y < kHeight; ++y)
      for (int x = 48 + (k - 1) * 9; x < 48 + (k - 1) * 9 + 8; ++x) {
        const Rgb p = at(scene, x, y);
        if (p[0] > 150 && p[1] < 90) return true;
      }
    return false;
  };
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(red_in_slot(k), k <= 3) << "slot " << k;
  EXPECT_EQ(ctx.gl_error(), 0u);
}

}  // namespace
}  // namespace game_testing
