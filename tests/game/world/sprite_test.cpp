/*
 * Checks how board positions, images and texts become drawable sprites, and how the prebuilt
 * animation tables are put together. The mapping and picture tests work on plain values, while the
 * text and table tests run inside the GameTest fixture, the latter reading the tables through g().
 * A sprite holds one of several alternatives, so the tests take out the expected one with
 * std::get, which throws if another is held. Expected frames are rebuilt from the image
 * descriptors with the same sprite and flip functions the first tests pin down, so a fault there
 * shows up in the table tests too.
 */
#include "game/world/sprite.h"

#include <gtest/gtest.h>

#include "assets/images.h"
#include "game/support/fixture.h"
#include "game/world/geometry.h"
#include "game/world/sprite_tables.h"

namespace game_testing {
namespace {

using namespace game;

TEST(ScreenMapping, BoardCellsToScreenUnits) {
  // One cell is 16 screen units: x becomes 16 * x + 16 and y becomes 447 - 16 * y, so {17, 17}
  // gives 288 and 175. Screen y falls as board y rises, and fractions and cells off the board
  // follow the same formula.
  struct Case {
    Pos board, screen;
  } cases[] = {{{0, 0}, {16, 447}},
               {{17, 17}, {288, 175}},
               {{17, 0}, {288, 447}},
               {{0.5, -1}, {24, 463}},
               {{9, 9}, {160, 303}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.board.x) + ", " + std::to_string(c.board.y));
    Pos out;
    game_pos_to_screen_pos_x(c.board, out);
    EXPECT_EQ(out.x, c.screen.x);
    EXPECT_EQ(out.y, c.screen.y);
    Pos same = c.board;
    game_pos_to_screen_pos_x(same, same);  // in and out may be one record
    EXPECT_EQ(same.x, c.screen.x);
    EXPECT_EQ(x_to_board_x(out.x), c.board.x);
  }
  // Starts with values other than the input, so a transform that left out untouched would fail.
  Pos out{1, 1};
  null_transform_x({30, 40}, out);
  EXPECT_EQ(out.x, 30);
  EXPECT_EQ(out.y, 40);
}

TEST(Sprites, PictureOperationsKeepEveryOtherElement) {
  const Picture p = sprite_x(assets::ImageDescriptor{16, 16, 5, 0.0, 0.0, 1.0, 1.0});
  // The angle of 0.0 and the empty trailing list are not in the descriptor; sprite_x has to supply
  // them.
  EXPECT_EQ(p, (Picture{16, 16, 5, 0.0, 0.0, 1.0, 1.0, 0.0, {}}));
  Picture extra = p;
  extra.angle = 30.0;
  // Non-empty trailing elements expose an operation that rebuilds a picture from its named fields
  // alone.
  extra.rest = {0xff0000ffu, 0xffffffffu};
  const Picture turned = angle(extra, 45.0);
  EXPECT_EQ(turned.angle, 45.0);
  Picture back = turned;
  back.angle = 30.0;
  EXPECT_EQ(back, extra) << "everything but the angle unchanged, trailing elements too";
  // A flip negates a dimension (16 becomes -16), so a second one restores the picture.
  EXPECT_EQ(flip_horizontally_x(flip_horizontally_x(extra)), extra);
  EXPECT_EQ(flip_horizontally_x(p).w, -16);
  EXPECT_EQ(flip_vertically_x(p).h, -16);
}

class TextSprites : public GameTest {};

TEST_F(TextSprites, AlignedTextsMeasureWhatIsNotGiven) {
  const AlignedText measured = center_string_x("SURVIVED: 0");
  EXPECT_EQ(measured.w, text_width("SURVIVED: 0", assets::ascii_18_fnt));
  EXPECT_GT(measured.w, 0);
  EXPECT_EQ(measured.h, text_height("SURVIVED: 0", assets::ascii_18_fnt));
  // Width and height are settled separately: a given width is taken as is while the missing height
  // is still measured.
  const AlignedText given = center_string_x("SURVIVED: 0", 100.0);
  EXPECT_EQ(given.w, 100.0);
  EXPECT_EQ(given.h, measured.h);
  EXPECT_EQ(left_string_x("x").alignment, Alignment::left_aligned);
  EXPECT_EQ(right_string_x("x", 3.0, 4.0).h, 4.0);
  const PlainText plain = string_x("hi");
  EXPECT_EQ(plain.font, &assets::ascii_18_fnt);
  EXPECT_EQ(plain.colour, core::White);
}

TEST_F(TextSprites, ReplacingATextMeasuresAlignedTextsAnew) {
  Sprite aligned = center_string_x("SURVIVED: 1");
  // The width is copied out first because the update changes the sprite in place.
  const double narrow = std::get<AlignedText>(aligned).w;
  update_renderable_string(aligned, "SURVIVED: 1000");
  EXPECT_GT(std::get<AlignedText>(aligned).w, narrow);
  EXPECT_EQ(std::get<AlignedText>(aligned).text, "SURVIVED: 1000");
  Sprite plain = string_x("a");
  update_renderable_string(plain, "b");
  EXPECT_EQ(std::get<PlainText>(plain).text, "b");
  Sprite picture = sprite_x(assets::floor_img);
  try {
    update_renderable_string(picture, "no");
    ADD_FAILURE() << "a picture has no text";
  } catch (const std::exception& e) {
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // message is free.
    EXPECT_EQ(std::string(e.what()).rfind("Match failed:", 0), 0u) << e.what();
  }
}

TEST_F(TextSprites, ADynamicStringIsOneSpriteWithTheLatestText) {
  int n = 0;
  // The counter makes the text tell how often the procedure ran. It is captured by reference, so n
  // must outlive d.
  const Dynamic d = dynamic_string_x([&] { return std::to_string(++n); });
  const Sprite& first = d.procedure();
  const Sprite& second = d.procedure();
  // Both calls return the same object, so by now first reads "2" as well; a caller who needs an
  // earlier text must copy it.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(std::get<PlainText>(second).text, "2");
}

class SpriteTableSet : public GameTest {};

TEST_F(SpriteTableSet, TablesHoldTheirPicturesInOrder) {
  const SpriteTables& t = g().tables;
  const auto texture = [](const Sprite& s) { return std::get<Picture>(s).texture; };
  struct Case {
    const char* name;
    const std::vector<Sprite>& sprites;
    std::vector<assets::ImageDescriptor> images;
  } cases[] = {
      {"skeleton",
       t.skeleton_sprites,
       {assets::ostrel_hurt_skeleton1_img, assets::morsin_skeleton_img,
        assets::morsin_skeleton_armored_img}},
      {"brute",
       t.brute_sprites,
       {assets::morsin_brute_damaged_img, assets::morsin_brute_img, assets::morsin_brute1_img}},
      {"column",
       t.column_sprites,
       {assets::morsin_columnWrecked_img, assets::morsin_columnDamaged_img,
        assets::morsin_columnNew_img}},
      {"mucus",
       *t.mucus_frames,
       {assets::velka_mucus_01_img, assets::velka_mucus_02_img, assets::velka_mucus_03_img,
        assets::velka_mucus_02_img}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fatal on purpose: a shorter table would otherwise be indexed past its end below.
    ASSERT_EQ(c.sprites.size(), c.images.size());
    for (std::size_t i = 0; i < c.images.size(); ++i)
      EXPECT_EQ(std::get<Picture>(c.sprites[i]), sprite_x(c.images[i])) << i;
  }
  // Ping-pong highlight cycles: 00 .. 15, then 14 back to 01.
  for (const Frames* f : {&t.highlight_frames, &t.blue_highlight_frames, &t.red_highlight_frames}) {
    // 16 frames up and 14 back make 30, with neither end shown twice; past 15, index i repeats 30
    // - i, so 16 matches 14 and 29 matches 1.
    ASSERT_EQ((*f)->size(), 30u);
    EXPECT_EQ(texture((**f)[14]), texture((**f)[16]));
    EXPECT_EQ(texture((**f)[1]), texture((**f)[29]));
    EXPECT_NE(texture((**f)[0]), texture((**f)[15]));
  }
  EXPECT_EQ(texture((*t.highlight_frames)[0]), assets::gray_highlight_00_img.texture);
  EXPECT_EQ(texture((*t.red_highlight_frames)[15]), assets::red_highlight_15_img.texture);
  // The circles run one way only, so there is no returning half.
  ASSERT_EQ(t.circle_frames->size(), 16u);
  EXPECT_EQ(texture((*t.circle_frames)[15]), assets::circle_15_img.texture);
}

TEST_F(SpriteTableSet, LightningFramesAreMirrors) {
  const SpriteTables& t = g().tables;
  const auto pic = [](const Frames& f, int i) {
    return std::get<Picture>((*f)[static_cast<std::size_t>(i)]);
  };
  EXPECT_EQ(pic(t.right_lightning_sprites, 0), sprite_x(assets::lightning_left_1_img));
  EXPECT_EQ(pic(t.right_lightning_sprites, 3),
            flip_vertically_x(sprite_x(assets::lightning_left_2_img)));
  // Left mirrors right and up mirrors down frame by frame, so a change to one table of a pair must
  // reach the other.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pic(t.left_lightning_sprites, i),
              flip_horizontally_x(pic(t.right_lightning_sprites, i)));
    EXPECT_EQ(pic(t.up_lightning_sprites, i), flip_vertically_x(pic(t.down_lightning_sprites, i)));
  }
  EXPECT_EQ(pic(t.down_lightning_sprites, 2),
            flip_horizontally_x(sprite_x(assets::lightning_down_1_img)));
}

TEST_F(SpriteTableSet, RotationsRunTheCycleOutOfPhase) {
  const SpriteTables& t = g().tables;
  // There are 16 phases for a cycle of 30 frames, so a phase index must stay below 16.
  ASSERT_EQ(t.highlight_frames_rotations.size(), 16u);
  const auto& frames = *t.highlight_frames;
  for (int k : {0, 1, 15}) {
    SCOPED_TRACE(k);
    const auto& rotated = *t.highlight_frames_rotations[static_cast<std::size_t>(k)];
    // Frame i is found k places later, wrapping at 30: with k = 15, frame 20 lands at 5.
    for (std::size_t i = 0; i < frames.size(); ++i)
      EXPECT_EQ(std::get<Picture>(rotated[(i + static_cast<std::size_t>(k)) % 30]),
                std::get<Picture>(frames[i]));
  }
  // A negative phase turns the other way (frame i moves to (i + k) mod n, floored).
  const std::vector<Sprite> v = rotation_of(frames, -1);
  // Frame 0 moves to -1, which floors to 29; the plain C++ remainder would stay at -1 and index
  // outside the vector.
  EXPECT_EQ(std::get<Picture>(v[29]), std::get<Picture>(frames[0]));
  EXPECT_EQ(std::get<Picture>(v[0]), std::get<Picture>(frames[1]));
  EXPECT_EQ(rotation_of(frames, 30).size(), 30u);
}

}  // namespace
}  // namespace game_testing
