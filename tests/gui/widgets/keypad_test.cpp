/*
 * Drives an on-screen keypad with made-up pointer events and checks the key codes it queues, the
 * state it keeps and what it draws. The fixture puts a recorder in the global event hook: a tap
 * goes in through glgui_event, the widget finds the key under the point, and the resulting codes
 * land in a list the tests compare. Shift, toggle and highlight are properties of the widget, and
 * a double press is recognised by a global clock that the tests move by hand.
 */
#include "gui/widgets/keypad.h"

#include <gtest/gtest.h>

#include "../fixture.h"
#include "core/app_state.h"
#include "gui/startup.h"
#include "pixel_fixture.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::bounds;
using gui_testing::GuiTest;

// A 320 x 200 default keypad at (0, 0): columns of 32, rows of 50.
class Keypad : public GuiTest {
 protected:
  // The clock and the event hook are globals, so both are set before the keypad exists and undone
  // again in TearDown.
  void SetUp() override {
    GuiTest::SetUp();
    core::now = 1000.0;
    glgui_event_push = [this](int t, int x, int y) { pushed.push_back({t, x, y}); };
    kp = glgui_keypad(*g, 0, 0, 320, 200, fnt);
  }
  void TearDown() override {
    // The hook captured this fixture, so it is emptied before the fixture goes away; a later event
    // would otherwise call into a dead object.
    glgui_event_push = nullptr;
    core::now = 0.0;
    GuiTest::TearDown();
  }
  struct Pushed {
    int t, x, y;
    bool operator==(const Pushed&) const = default;
  };
  struct Point {
    int x, y;
  };
  // Points on the 32 x 50 grid, with y growing upwards. The nine letters of the second row start
  // at (320 - 9 * 32) / 2 = 16, so 'a' is centred on 32 and x = 8 falls in the gap before it.
  // Shift fills 0..48, which centres 'b', the fifth letter after it, on 48 + 4.5 * 32 = 192.
  static constexpr Point a{32, 125}, b{192, 75}, shift{24, 75}, del{296, 75}, toggle{40, 25},
      ret{280, 25}, q{16, 175}, gap{8, 125};

  std::optional<bool> send(int type, Point p) { return glgui_event(*g, type, p.x, p.y); }
  void tap(Point p) {
    send(core::EVENT_BUTTON1DOWN, p);
    send(core::EVENT_BUTTON1UP, p);
  }
  // The codes of the queued key releases.
  std::vector<int> released() const {
    // Presses are left out, so a completed tap counts once, and keys such as shift that queue
    // nothing do not appear.
    std::vector<int> out;
    for (const Pushed& p : pushed)
      if (p.t == core::EVENT_KEYRELEASE) out.push_back(p.x);
    return out;
  }
  bool on(Prop p) const { return kp->flag(p); }

  const FontTable& fnt = assets::ascii_14_fnt;
  TablePtr g = make_glgui();
  TablePtr kp;
  std::vector<Pushed> pushed;
};

TEST_F(Keypad, PageGeometryCentresShortRows) {
  // In 300 x 400 the cells are 100 x 100 and row 0 is at the top, so (150, 250) is the middle key
  // of the second row.
  const KeypadPage& numeric = keypad_numeric[0];
  const KeypadKey* five = keypad_lookup(150, 250, 0, 0, 300, 400, numeric);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(keypad_keycmd(*five), keypad_char('5'));
  EXPECT_EQ(keypad_keycmd(*keypad_lookup(50, 350, 0, 0, 300, 400, numeric)), keypad_char('1'));
  EXPECT_EQ(keypad_keycmd(*keypad_lookup(250, 50, 0, 0, 300, 400, numeric)), keypad_char(retchar));
  EXPECT_EQ(keypad_lookup(100, 250, 0, 0, 300, 400, numeric), nullptr);  // the key edge
  EXPECT_EQ(keypad_lookup(150, 400, 0, 0, 300, 400, numeric), nullptr);

  const KeypadPage& page0 = keypad_default[0];
  // Widths are in key units. A row of 9 is centred in the 10 columns, which leaves 16 units free
  // on each side of a 320-wide pad.
  EXPECT_DOUBLE_EQ(keypad_rowwidth(page0[1]), 9.0);
  EXPECT_DOUBLE_EQ(keypad_rowwidth(page0[2]), 10.0);
  EXPECT_DOUBLE_EQ(keypad_rowwidth(page0[3]), 9.0);
  // Row 2 starts half a key in: 'a' spans 16..48.
  EXPECT_EQ(keypad_lookup(15, 125, 0, 0, 320, 200, page0), nullptr);
  EXPECT_EQ(keypad_keycmd(*keypad_lookup(17, 125, 0, 0, 320, 200, page0)), keypad_char('a'));
  EXPECT_EQ(keypad_keycmd(*keypad_lookup(17, 25, 0, 0, 320, 200, page0)).kind, KeyCommand::Toggle);
  EXPECT_EQ(keypad_keycmd(*keypad_lookup(303, 25, 0, 0, 320, 200, page0)), keypad_char(retchar));
}

TEST_F(Keypad, LayoutsFillTheirColumns) {
  struct Case {
    const char* name;
    const KeypadLayout& layout;
    std::size_t pages, rows, cols;
  } cases[] = {
      {"numeric", keypad_numeric, 1, 4, 3},        {"numfloat", keypad_numfloat, 1, 4, 3},
      {"numcolon", keypad_numcolon, 1, 4, 3},      {"numdash", keypad_numdash, 1, 4, 3},
      {"calculator", keypad_calculator, 1, 6, 4},  {"default", keypad_default, 4, 4, 10},
      {"simplified", keypad_simplified, 3, 4, 10}, {"email", keypad_email, 3, 4, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.layout.size(), c.pages);
    for (const KeypadPage& page : c.layout) {
      ASSERT_EQ(page.size(), c.rows);
      // The top row has one key for each column. Other rows may be narrower and get centred, but a
      // wider one would run past the pad's edges.
      EXPECT_EQ(page[0].size(), c.cols);
      for (const KeypadRow& row : page) EXPECT_LE(keypad_rowwidth(row), double(c.cols));
    }
  }
  EXPECT_EQ(keypad_keycmd(keypad_email[0][3][1]), keypad_char('@'));
  EXPECT_EQ(keypad_keycmd(keypad_email[2][3][1]), keypad_char('@'));
  EXPECT_EQ(keypad_keycmd(keypad_numdash[0][3][1]), keypad_char('-'));
  EXPECT_EQ(keypad_keycmd(keypad_calculator[0][2][3]), keypad_char('*'));
  EXPECT_EQ(keypad_keycolor(keypad_calculator[0][5][2], core::Black), core::DarkOrange);
}

TEST_F(Keypad, KeysDrawInTheirCells) {
  TablePtr num = glgui_keypad(*g, 0, 0, 300, 400, fnt, keypad_numeric);
  // With rounding and background off, a key face is a single draw of the box texture, so those
  // draws count the keys: 4 rows of 3.
  glgui_widget_set(*g, *num, prop::rounded, false);
  glgui_widget_set(*g, *num, prop::bgcolor, false);
  glgui_keypad_draw(*g, *num);
  auto box = glcore::glcore_texture_entry(textures::glgui_box)->name;
  std::vector<gui_testing::Box> faces;
  for (const auto& d : gl.draws)
    if (d.texture == box) faces.push_back(bounds(d));
  ASSERT_EQ(faces.size(), 12u);
  // Faces come row by row from the top, so index 4 is row 1, column 1. The inset is 2 at the sides
  // and 3 above and below: 100 + 2 = 102, 200 + 3 = 203.
  EXPECT_BOX(faces[4], 102, 203, 198, 297);  // the key 5 at (100, 200)
  EXPECT_BOX(faces[11], 202, 3, 298, 97);    // return
}

TEST_F(Keypad, TapQueuesPressThenReleaseOfTheCode) {
  struct Case {
    Point at;
    int code;
  } cases[] = {{a, 'a'}, {q, 'q'}, {del, core::EVENT_KEYBACKSPACE}, {ret, core::EVENT_KEYENTER}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    pushed.clear();
    EXPECT_EQ(send(core::EVENT_BUTTON1DOWN, c.at), std::optional<bool>(true));
    EXPECT_EQ(kp->get(prop::highlight()), Value(c.code));
    EXPECT_TRUE(on(prop::armed));
    send(core::EVENT_BUTTON1UP, c.at);
    EXPECT_EQ(pushed, (std::vector<Pushed>{{core::EVENT_KEYPRESS, c.code, 0},
                                           {core::EVENT_KEYRELEASE, c.code, 0}}));
    EXPECT_FALSE(on(prop::armed));
    // The release only marks the highlight for removal; the property itself is cleared by the draw
    // that follows.
    EXPECT_TRUE(on(prop::removehighlight()));
    glgui_keypad_draw(*g, *kp);
    EXPECT_EQ(kp->get(prop::highlight()), Value(false));
  }
}

TEST_F(Keypad, ShiftLastsOneCharacterAndDoubleShiftLocks) {
  // The pause keeps this press from pairing with an earlier one as a double press. The limit lies
  // somewhere between the 0.2 and 0.5 seconds used below.
  core::now += 1.0;
  tap(shift);
  EXPECT_TRUE(on(prop::shift()));
  tap(a);
  EXPECT_EQ(released(), (std::vector<int>{'A'}));
  EXPECT_FALSE(on(prop::shift()));

  // Two presses 0.2 s apart: caps lock.
  core::now += 1.0;
  tap(shift);
  core::now += 0.2;
  tap(shift);
  EXPECT_TRUE(on(prop::shift()));
  EXPECT_TRUE(on(prop::persistcap()));
  tap(a);
  tap(b);
  EXPECT_EQ(released(), (std::vector<int>{'A', 'A', 'B'}));
  EXPECT_TRUE(on(prop::shift()));
  core::now += 1.0;
  tap(shift);
  EXPECT_FALSE(on(prop::shift()));
  EXPECT_FALSE(on(prop::persistcap()));

  // Two presses 0.5 s apart: inverted twice.
  core::now += 1.0;
  tap(shift);
  core::now += 0.5;
  tap(shift);
  EXPECT_FALSE(on(prop::shift()));
  EXPECT_FALSE(on(prop::persistcap()));
}

TEST_F(Keypad, CapsLockShowsOnTheShiftKeyAndDropsWhenShiftIsOff) {
  core::now += 1.0;
  tap(shift);
  core::now += 0.1;
  tap(shift);
  glgui_keypad_draw(*g, *kp);
  auto lock = glcore::glcore_texture_entry(glgui_keypad_shift_lock_img.texture)->name;
  EXPECT_TRUE(std::any_of(gl.draws.begin(), gl.draws.end(),
                          [&](const auto& d) { return d.texture == lock; }));
  // Shift is turned off here without a tap; the next draw finds the lock without its shift and
  // drops it.
  glgui_widget_set(*g, *kp, prop::shift(), false);
  glgui_keypad_draw(*g, *kp);
  EXPECT_FALSE(on(prop::persistcap()));
}

TEST_F(Keypad, ToggleLeadsToTheSymbolPageAndClearsShift) {
  core::now += 1.0;
  tap(shift);
  // Toggle goes from letters to symbols and resets the pending shift, so the place of 'q' gives
  // '1' and not a shifted symbol.
  tap(toggle);
  EXPECT_TRUE(on(prop::toggle()));
  EXPECT_FALSE(on(prop::shift()));
  tap(q);
  EXPECT_EQ(released(), (std::vector<int>{'1'}));
  // The shifted symbol page stays after a character.
  core::now += 1.0;
  tap(shift);
  tap(b);  // '_' on page 3
  EXPECT_TRUE(on(prop::shift()));
  EXPECT_EQ(released(), (std::vector<int>{'1', '_'}));
}

TEST_F(Keypad, HideOnReturnHidesAndStillQueuesTheKey) {
  int called = 0;
  // The property holds a procedure, called when return is tapped but not for the letter before it.
  // Here it answers true and the pad hides.
  glgui_widget_set(*g, *kp, prop::hideonreturn(), Value::procedure([&](const std::vector<Value>&) {
    ++called;
    return Value(true);
  }));
  tap(a);
  EXPECT_FALSE(on(prop::hidden));
  tap(ret);
  EXPECT_TRUE(on(prop::hidden));
  EXPECT_EQ(called, 1);
  EXPECT_EQ(released(), (std::vector<int>{'a', core::EVENT_KEYENTER}));
}

TEST_F(Keypad, GapsAndStrayReleasesQueueNothing) {
  // A press inside the pad but on no key is still consumed and arms the pad; the matching release
  // disarms it without queuing a code.
  EXPECT_EQ(send(core::EVENT_BUTTON1DOWN, gap), std::optional<bool>(true));
  EXPECT_TRUE(on(prop::armed));
  send(core::EVENT_BUTTON1UP, gap);
  EXPECT_FALSE(on(prop::armed));
  send(core::EVENT_BUTTON1UP, a);  // not armed
  EXPECT_TRUE(pushed.empty());
  EXPECT_EQ(send(core::EVENT_BUTTON1DOWN, {400, 100}), std::optional<bool>(false));
}

TEST_F(Keypad, HighlightFollowsTheFingerOverCharacterKeys) {
  send(core::EVENT_BUTTON1DOWN, a);
  send(core::EVENT_MOTION, b);
  EXPECT_EQ(kp->get(prop::highlight()), Value(int('b')));
  // Neither shift nor a gap is a character key, so the highlight stays on the last letter the
  // finger passed.
  send(core::EVENT_MOTION, shift);
  send(core::EVENT_MOTION, gap);
  EXPECT_EQ(kp->get(prop::highlight()), Value(int('b')));
  send(core::EVENT_BUTTON1UP, b);
  // The release sends the key under the finger, the press the first key.
  EXPECT_EQ(pushed, (std::vector<Pushed>{{core::EVENT_KEYPRESS, 'a', 0},
                                         {core::EVENT_KEYRELEASE, 'b', 0}}));
}

TEST_F(Keypad, FloatingHighlightDrawsTheKeyAgainAbove) {
  send(core::EVENT_BUTTON1DOWN, a);
  glgui_keypad_draw(*g, *kp);
  auto box = glcore::glcore_texture_entry(textures::glgui_box)->name;
  auto floating = std::find_if(gl.draws.begin(), gl.draws.end(), [&](const auto& d) {
    auto bx = bounds(d);
    return d.texture == box && std::abs(bx.x1 - 17) < 1e-6;
  });
  ASSERT_NE(floating, gl.draws.end());
  // (x + 1, y + h + 1), (kw - 2) x (1.5 h - 2), for 'a' at (16, 100) in a 32 x 50 cell.
  EXPECT_BOX(bounds(*floating), 17, 151, 47, 151 + 73);
  gl.clear();
  glgui_widget_set(*g, *kp, prop::floatinghighlight(), false);
  glgui_keypad_draw(*g, *kp);
  // The pad is only 200 high, so a draw that ends at 151 + 73 = 224 can only be the floating copy.
  EXPECT_TRUE(std::none_of(gl.draws.begin(), gl.draws.end(),
                           [&](const auto& d) { return std::abs(bounds(d).y2 - 224) < 1e-6; }));
}

}  // namespace

namespace {

// The default keypad and a calculator pad drawn into Mesa (Xvfb), saved as keypad.png beside
// the test binary.  Skipped without a display.
using KeypadPixels = gui_testing::WidgetPixels;

TEST_F(KeypadPixels, DefaultPadWithAPressedKey) {
  using namespace gui;
  TablePtr g = make_glgui();
  TablePtr kp = glgui_keypad(*g, 0, 0, 320, 200, assets::ascii_18_fnt);
  glgui_event(*g, core::EVENT_BUTTON1DOWN, 32, 125);  // 'a', highlighted and floating
  TablePtr num = glgui_keypad(*g, 40, 280, 240, 180, assets::ascii_18_fnt, keypad_calculator);
  const std::vector<std::uint8_t> rgb = render(*g, "keypad.png");
  // The floating key is white above the row; an ordinary key face is mid grey.
  EXPECT_EQ(at(rgb, 20, 190), (Rgb{255, 255, 255}));
  EXPECT_EQ(at(rgb, 200, 106), (Rgb{127, 127, 127}));
}

}  // namespace
