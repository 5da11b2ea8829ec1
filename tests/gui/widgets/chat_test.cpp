#include "gui/widgets/chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/seconds.h"
#include "gui/values.h"
#include "gui/wrap.h"
#include "scroll_chart_fixture.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::bounds;
using gui_testing::Box;
using gui_testing::WidgetTest;

constexpr double kNow = 1700000000.0 + 43200.0;  // noon (UTC) of some day

Value message(double time, const std::string& text, int side) {
  return Value::list({Value(time), Value(false), Value(text), Value(side)});
}

// A chat at (0, 0) of 200 x 300 with lines of 20 in the 12-pixel ASCII font.
class ChatWidget : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    saved_now = core::now;
    core::now = kNow;
  }
  void TearDown() override {
    core::now = saved_now;
    WidgetTest::TearDown();
  }

  TablePtr make(std::vector<Value> msgs) {
    auto cb = input_handle([this](Gui&, Widget& w, int, double, double) {
      events.push_back("cb " + std::to_string(w.integer(Prop("current"))));
      return true;
    });
    return glgui_chat(*g, 0, 0, 200, 300, 20, Value::list(std::move(msgs)), assets::ascii_12_fnt,
                      cb);
  }
  // The plain boxes of the last frame (bubbles and the scroll bar), not the glyphs.
  std::vector<Box> boxes() {
    std::vector<Box> out;
    const auto white = glcore::glcore_texture_entry(textures::glgui_box)->name;
    for (const auto& d : gl.draws)
      if (d.texture == white) out.push_back(bounds(d));
    return out;
  }
  // Glyph draws whose bottom lies in [y1, y2).
  std::size_t glyphs_in(double y1, double y2) {
    const auto white = glcore::glcore_texture_entry(textures::glgui_box)->name;
    std::size_t n = 0;
    for (const auto& d : gl.draws)
      if (d.texture != white && bounds(d).y1 >= y1 && bounds(d).y1 < y2) ++n;
    return n;
  }
  static std::size_t visible_chars(const std::string& s) {
    return s.size() - static_cast<std::size_t>(std::count(s.begin(), s.end(), ' '));
  }
  bool send(Widget& w, int type, double x, double y) { return glgui_chat_input(*g, w, type, x, y); }

  double saved_now = 0;
};

TEST_F(ChatWidget, EmptyChatDrawsOnlyTheScrollBar) {
  auto w = make({});
  w->put(Prop("offset"), 3);
  glgui_chat_draw(*g, *w);
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_BOX(bounds(gl.draws[0]), 194, 0, 199, 300);
  EXPECT_TRUE(w->get(Prop("strlst")).is_nil());
  EXPECT_TRUE(w->get(Prop("strlst")).is_list());
  EXPECT_EQ(w->integer(Prop("offset")), 0);
  EXPECT_EQ(w->integer(Prop("valmax"), -1), 0);
}

TEST_F(ChatWidget, BubblesStampsAndPartyGaps) {
  // Newest first: 301 s before the newest there is a stamp; 300 s further none; the party
  // changes between the second and the third (2 units more).
  auto w = make({message(kNow, "a", 1), message(kNow - 301, "b", 1), message(kNow - 601, "c", 2)});
  glgui_chat_draw(*g, *w);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_BOX(b[0], 40, 0, 193, 19);    // right party, 80 % less 7
  EXPECT_BOX(b[1], 40, 40, 193, 59);   // above the stamp row 20..40
  EXPECT_BOX(b[2], 0, 62, 153, 81);    // left party, 2 higher
  EXPECT_BOX(b[3], 194, 0, 199, 300);  // all shown: full bar
  EXPECT_EQ(gl.draws[0].vertices[0].r, 51);
  const auto third = std::find_if(gl.draws.begin(), gl.draws.end(), [](const auto& d) {
    return bounds(d).y1 == 62 && bounds(d).x1 == 0;
  });
  ASSERT_NE(third, gl.draws.end());
  EXPECT_EQ(third->vertices[0].b, 77);
  // Stamps: of the newest (row 20..40) and of the oldest (row 82..102); none between 59..62.
  EXPECT_EQ(glyphs_in(20, 40), visible_chars(core::seconds_to_string(kNow, "%H:%M:%S")));
  EXPECT_EQ(glyphs_in(81, 102), visible_chars(core::seconds_to_string(kNow - 601, "%H:%M:%S")));
  EXPECT_EQ(glyphs_in(60, 62), 0u);
  // The oldest message and its stamp were shown: the drag may go no further than offset 0.
  EXPECT_EQ(w->integer(Prop("valmax"), -1), 0);
}

TEST_F(ChatWidget, StampOfAnEarlierDayHasTheDate) {
  struct Case {
    double time;
    const char* format;
  } cases[] = {{kNow - 3600, "%H:%M:%S"}, {kNow - 86400, "%Y-%m-%d %H:%M:%S"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    gl.clear();
    auto w = make({message(c.time, "a", 1)});
    glgui_chat_draw(*g, *w);
    EXPECT_EQ(glyphs_in(20, 40), visible_chars(core::seconds_to_string(c.time, c.format)));
    glgui_widget_delete(*g, *w);
  }
}

TEST_F(ChatWidget, LongMessagesWrapToEightyPercent) {
  const std::string text = "the quick brown fox jumps over the lazy dog and keeps running on";
  auto w = make({message(kNow, text, 2)});
  glgui_chat_draw(*g, *w);
  const auto lines = string_split_width(text, 160, assets::ascii_12_fnt);
  ASSERT_GT(lines.size(), 2u);
  const auto& stored = w->get(Prop("strlst")).items();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored[0].items().size(), lines.size());
  EXPECT_EQ(stored[0].items()[1].as_string(), lines[1]);
  const double hl = 20.0 * static_cast<double>(lines.size());
  EXPECT_BOX(boxes()[0], 0, 0, 153, hl - 1);
  // First line at the top of the bubble.
  EXPECT_GT(glyphs_in(hl - 20, hl), 0u);
}

TEST_F(ChatWidget, WalkStopsAtTheTopAndTheBarShowsTheShare) {
  std::vector<Value> msgs;
  for (int i = 0; i < 20; ++i) msgs.push_back(message(kNow - i, "m", 1));
  auto w = make(msgs);
  glgui_chat_draw(*g, *w);
  // 14 messages fit (the 15th would reach 300); scroll bar 300 * 14 / 20 from the bottom.
  auto b = boxes();
  ASSERT_EQ(b.size(), 15u);
  EXPECT_BOX(b[14], 194, 0, 199, 210);
  EXPECT_EQ(w->integer(Prop("valmax")), 20);
  // Scrolled by 6 the oldest is shown but its stamp would touch the top: valmax stays.
  w->put(Prop("offset"), 6.0);
  glgui_chat_draw(*g, *w);
  EXPECT_EQ(w->integer(Prop("valmax")), 20);
  // Scrolled by 7 it fits with its stamp: the bar climbs and valmax drops to 7.
  w->put(Prop("offset"), 7.0);
  gl.clear();
  glgui_chat_draw(*g, *w);
  b = boxes();
  ASSERT_EQ(b.size(), 14u);
  EXPECT_BOX(b[13], 194, 105, 199, 300);
  EXPECT_EQ(w->integer(Prop("valmax")), 7);
}

TEST_F(ChatWidget, NewMessageRewrapsAndReturnsToTheNewest) {
  auto w = make({message(kNow - 10, "a", 1), message(kNow - 20, "b", 2)});
  glgui_chat_draw(*g, *w);
  w->put(Prop("offset"), 1.0);
  glgui_widget_set(
      *g, *w, Prop("list"),
      Value::list({message(kNow, "c", 1), message(kNow - 10, "a", 1), message(kNow - 20, "b", 2)}));
  glgui_chat_draw(*g, *w);
  EXPECT_EQ(w->get(Prop("strlst")).items().size(), 3u);
  EXPECT_EQ(w->number(Prop("offset")), 0.0);
}

TEST_F(ChatWidget, TapSelectsTheBubbleUnderThePointer) {
  struct Case {
    double x, y;
    int current;
  } cases[] = {{100, 10, 0}, {100, 45, 1}, {20, 70, 2}, {20, 10, -1}, {100, 30, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    events.clear();
    auto w =
        make({message(kNow, "a", 1), message(kNow - 301, "b", 1), message(kNow - 601, "c", 2)});
    glgui_chat_draw(*g, *w);
    EXPECT_TRUE(send(*w, core::EVENT_BUTTON1DOWN, c.x, c.y));
    EXPECT_TRUE(send(*w, core::EVENT_MOTION, c.x, c.y + 5));  // within 5: no scroll
    EXPECT_TRUE(send(*w, core::EVENT_BUTTON1UP, c.x, c.y));
    EXPECT_EQ(w->integer(Prop("current")), c.current);
    EXPECT_EQ(events.size(), c.current >= 0 ? 1u : 0u);
    glgui_widget_delete(*g, *w);
  }
}

TEST_F(ChatWidget, DragScrollsAndSnapsTiesToEven) {
  // valmax 10 over a height of 300: 30 units per message.
  struct Case {
    double to;      // motion y after a press at 100
    double during;  // offset after the motion
    double after;   // after the release
  } cases[] = {{175, 2.5, 2}, {205, 3.5, 4}, {90, 0, 0}, {105, 0, 0}, {1000, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    events.clear();
    auto w = make({});
    w->put(Prop("valmax"), 10);
    send(*w, core::EVENT_BUTTON1DOWN, 50, 100);
    send(*w, core::EVENT_MOTION, 50, 100 - (c.to - 100));
    EXPECT_DOUBLE_EQ(w->number(Prop("offset")), c.during);
    EXPECT_FALSE(send(*w, core::EVENT_BUTTON1UP, 50, -10));
    EXPECT_DOUBLE_EQ(w->number(Prop("offset")), c.after);
    EXPECT_FALSE(w->flag(Prop("old")));
    EXPECT_TRUE(events.empty());
    glgui_widget_delete(*g, *w);
  }
}

}  // namespace
