/*
 * Drives a lock pane with synthetic button and key events and checks the text it collects, the
 * callback it runs and the colour it leaves on the entry field. What the keypad pushes through
 * glgui_event_push lands in a queue, and the fixture plays that queue back into the pane until it
 * is empty. Widgets are fetched by position in the pane's list, 2 for the splash and 3 for the
 * field, so the tests depend on creation order. The last test draws the pane into a real GL
 * context and reads pixels back.
 */
#include "gui/widgets/lockpane.h"

#include <gtest/gtest.h>

#include <deque>

#include "../fixture.h"
#include "core/app_state.h"
#include "core/color_mix.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/label.h"
#include "pixel_fixture.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::GuiTest;

// A 240 x 400 pane at (0, 0): keypad keys of 80 x 40 in the bottom 160 units.
class LockPane : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    core::now = 500.0;
    // The hook captures this fixture, so TearDown has to clear it; a later push would otherwise
    // write into a destroyed queue.
    glgui_event_push = [this](int t, int x, int y) { queue.push_back({t, x, y}); };
  }
  void TearDown() override {
    glgui_event_push = nullptr;
    core::now = 0.0;
    GuiTest::TearDown();
  }
  void make(const LockpaneSplash& splash = {}) {
    // The callback runs while the field still holds the code, so the label it records is the
    // complete entry. It reads accept at each call, which lets a test change the verdict between
    // codes.
    pane = make_glgui_lockpane(0, 0, 240, 400, splash, assets::ascii_14_fnt,
                               input_handle([this](Gui&, Widget& w, int, double, double) {
                                 checked.push_back(w.get(prop::label()).as_string());
                                 return accept;
                               }));
    field = glgui_widgets(*pane)[3];
  }
  // Taps a key of the pad and lets the event loop deliver what it queued.
  void tap(char key) {
    // Key centres: '5' gives i = 4, so x = 40 + 80 * 1 = 120 and y = 140 - 40 * 1 = 100. The
    // bottom row keeps y = 20.
    int x = 0, y = 20;
    if (key >= '1' && key <= '9') {
      int i = key - '1';
      x = 40 + 80 * (i % 3);
      y = 140 - 40 * (i / 3);
    } else {
      x = key == '0' ? 120 : key == ' ' ? 200 : 40;  // anything else: delete
    }
    glgui_event(*pane, core::EVENT_BUTTON1DOWN, x, y);
    glgui_event(*pane, core::EVENT_BUTTON1UP, x, y);
    deliver();
  }
  void deliver() {
    while (!queue.empty()) {
      // Copied and popped before delivery, because handling one event may push more onto the
      // queue.
      auto [t, x, y] = queue.front();
      queue.pop_front();
      glgui_event(*pane, t, x, y);
    }
  }
  std::string pin() const {
    // A label that is not a string reads as "#f", so it cannot pass for an empty entry.
    Value v = field->get(prop::label());
    return v.is_string() ? v.as_string() : "#f";
  }
  core::PackedColor field_bg() const { return widget_color(*field, prop::bgcolor, 0); }

  TablePtr pane, field;
  std::deque<std::array<int, 3>> queue;
  std::vector<std::string> checked;
  bool accept = true;
};

TEST_F(LockPane, FourthDigitRunsTheCheckOnceAndEmptiesTheField) {
  make();
  EXPECT_TRUE(field->flag(prop::focus));
  EXPECT_FALSE(field->flag(prop::enableinput()));
  for (char c : std::string("123")) tap(c);
  EXPECT_EQ(pin(), "123");
  EXPECT_TRUE(checked.empty());
  tap('4');
  EXPECT_EQ(checked, (std::vector<std::string>{"1234"}));
  EXPECT_EQ(pin(), "");
  EXPECT_EQ(field->integer(prop::focuspos()), 0);
  EXPECT_EQ(field_bg(), lockpane_focuscolor);
}

TEST_F(LockPane, VerdictColoursTheField) {
  make();
  accept = false;
  for (char c : std::string("9999")) tap(c);
  EXPECT_EQ(field_bg(), core::color_shade(core::Red, 0.7));
  tap('1');
  EXPECT_EQ(field_bg(), core::color_shade(core::Red, 0.7));  // until the next verdict
  accept = true;
  // Together with the '1' above this makes four digits. The expected "1234" also shows that the
  // rejected "9999" was emptied out.
  for (char c : std::string("234")) tap(c);
  EXPECT_EQ(field_bg(), lockpane_focuscolor);
  EXPECT_EQ(checked, (std::vector<std::string>{"9999", "1234"}));
}

TEST_F(LockPane, DeleteAndSpaceKeys) {
  make();
  tap('1');
  tap('2');
  tap('\b');
  EXPECT_EQ(pin(), "1");
  tap(' ');
  tap('0');
  EXPECT_EQ(pin(), "1 0");
  tap('7');
  // The space counts as a character and the deleted 2 does not, so the 7 is the fourth.
  EXPECT_EQ(checked, (std::vector<std::string>{"1 07"}));
}

TEST_F(LockPane, EnterChecksWhatIsTypedAndEmpties) {
  make();
  tap('5');
  tap('6');
  glgui_event(*pane, core::EVENT_KEYRELEASE, core::EVENT_KEYENTER, 0);
  EXPECT_EQ(checked, (std::vector<std::string>{"56"}));
  EXPECT_EQ(pin(), "");
}

TEST_F(LockPane, SplashProcedureDrawsAndLetsTapsThrough) {
  int splash_draws = 0;
  make(DrawHandle([&](Gui&, Widget&) { ++splash_draws; }));
  glgui_render(std::array<Gui*, 1>{pane.get()});
  EXPECT_EQ(splash_draws, 1);
  TablePtr splash = glgui_widgets(*pane)[2];
  EXPECT_EQ(splash->get(prop::input_handle), Value(false));
  // The background box below takes the tap.
  EXPECT_EQ(glgui_event(*pane, core::EVENT_BUTTON1DOWN, 120, 300), std::optional<bool>(true));

  make(glgui_battery_img);
  EXPECT_EQ(widget_image(*glgui_widgets(*pane)[2], prop::image), glgui_battery_img);
  EXPECT_EQ(widget_color(*glgui_widgets(*pane)[3], prop::bgcolor, 0), lockpane_focuscolor);
}

}  // namespace

namespace {

// The lock pane with two digits typed, drawn into Mesa (Xvfb) and saved as lockpane.png
// beside the test binary.  Skipped without a display.
using LockPanePixels = gui_testing::WidgetPixels;

TEST_F(LockPanePixels, MaskedDigitsOverTheKeypad) {
  using namespace gui;
  core::now = 2.0;
  TablePtr pane = make_glgui_lockpane(40, 40, 240, 400, {}, assets::ascii_18_fnt, Value(false));
  TablePtr field = glgui_widgets(*pane)[3];
  // Set directly, without the pad; two characters are too few to start a check.
  glgui_widget_set(*pane, *field, prop::label(), "12");
  const std::vector<std::uint8_t> rgb = render(*pane, "lockpane.png");
  core::now = 0.0;
  EXPECT_EQ(at(rgb, 52, 212), (Rgb{63, 63, 63}));  // the field, lockpane_focuscolor
  EXPECT_EQ(at(rgb, 60, 400), (Rgb{0, 0, 0}));     // the black splash
  EXPECT_EQ(at(rgb, 20, 20), (Rgb{0, 0, 0}));      // outside the pane
}

}  // namespace
