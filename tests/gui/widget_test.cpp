/*
 * Checks guis and widgets as property tables: creation, reading with fallbacks, adding, deleting,
 * and setting with notification. A gui keeps its widgets in widget_list and a separate
 * widget_count, and several tests compare the two because they are updated side by side and can
 * drift apart. The last tests need the fixture, since they depend on the application size or send
 * an event.
 */
#include "gui/widget.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using namespace gui;
using core::Value;
using gui_testing::GuiTest;

const Prop kLabel("label");

TEST(Glgui, MakeTakesOptionalOrigin) {
  struct Case {
    TablePtr gui;
    double xofs, yofs;
  } cases[] = {{make_glgui(), 0, 0}, {make_glgui(10), 10, 0}, {make_glgui(10, 20), 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xofs);
    EXPECT_EQ(c.gui->number(prop::xofs), c.xofs);
    EXPECT_EQ(c.gui->number(prop::yofs), c.yofs);
    // The count starts at 0 while the list is nil.
    EXPECT_EQ(c.gui->get(prop::widget_count), Value(0));
    EXPECT_TRUE(c.gui->get(prop::widget_list).is_nil());
    EXPECT_EQ(c.gui->get(prop::isgui), Value(true));
  }
}

TEST(Glgui, GetAnswersFalseOrTheFallback) {
  TablePtr g = make_glgui();
  EXPECT_EQ(glgui_get(*g, kLabel), Value(false));
  // The fallback is returned without being stored, as the later set and get show the property's
  // own value taking over.
  EXPECT_EQ(glgui_get(*g, kLabel, Value(7)), Value(7));
  glgui_set(*g, kLabel, "x");
  EXPECT_EQ(glgui_get(*g, kLabel, Value(7)), Value("x"));
}

TEST(GlguiWidgetAdd, AppendsAndCountsEvenEmptyWidgets) {
  TablePtr g = make_glgui();
  TablePtr a = glgui_widget_add(*g, {});
  TablePtr b = glgui_widget_add(*g, {{prop::x, 5}, {kLabel, "b"}});
  EXPECT_EQ(a->size(), 0u);
  EXPECT_EQ(glgui_widget_get(*g, *b, prop::x), Value(5));
  // An absent property reads as false, so it cannot be told from one stored as false by this
  // getter.
  EXPECT_EQ(glgui_widget_get(*g, *b, prop::y), Value(false));
  EXPECT_EQ(g->get(prop::widget_count), Value(2));
  EXPECT_EQ(glgui_widgets(*g), (std::vector<TablePtr>{a, b}));
}

TEST(GlguiWidgetAdd, OddFlatListFailsAndLeavesGuiUntouched) {
  TablePtr g = make_glgui();
  glgui_widget_add(*g, {Value::symbol("x"), Value(1)});
  // Kept to prove that the failing call changes nothing: the pairs are checked before the widget
  // is appended, so neither list nor count moves.
  const Value before = g->get(prop::widget_list);
  try {
    glgui_widget_add(*g, {Value::symbol("x"), Value(1), Value::symbol("y")});
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    // The message shows the whole argument list, not just the unpaired name.
    EXPECT_STREQ(e.what(), "glgui-widget-add: arguments must come in pairs: (x 1 y)");
  }
  EXPECT_EQ(g->get(prop::widget_list), before);
  EXPECT_EQ(g->get(prop::widget_count), Value(1));
}

TEST(GlguiWidgetDelete, RemovesEveryEntryAndAlwaysCountsDown) {
  TablePtr g = make_glgui();
  TablePtr a = glgui_widget_add(*g, {});
  TablePtr b = glgui_widget_add(*g, {});
  TablePtr stranger = make_glgui();
  // Deleting a table that is not in the list removes nothing, yet the count drops from 2 to 1. The
  // count is thus no reliable length of the list after such a call.
  glgui_widget_delete(*g, *stranger);
  EXPECT_EQ(glgui_widgets(*g), (std::vector<TablePtr>{a, b}));
  EXPECT_EQ(g->get(prop::widget_count), Value(1));
  // A widget listed twice disappears entirely.
  g->put(prop::widget_list, Value::list({table_value(a), table_value(b), table_value(a)}));
  // Two entries go, but the count falls by one, from 1 to 0, while b is still listed. The count
  // follows the number of delete calls.
  glgui_widget_delete(*g, *a);
  EXPECT_EQ(glgui_widgets(*g), (std::vector<TablePtr>{b}));
  EXPECT_EQ(g->get(prop::widget_count), Value(0));
}

TEST(GlguiWidgetSet, StoresBeforeCallingTheUpdateHandle) {
  TablePtr g = make_glgui();
  TablePtr plain = glgui_widget_add(*g, {});
  EXPECT_TRUE(glgui_widget_set(*g, *plain, kLabel, "v"));
  EXPECT_EQ(plain->get(kLabel), Value("v"));

  std::vector<std::string> seen;
  TablePtr w = glgui_widget_add(
      *g,
      {{prop::update_handle, update_handle([&](Gui&, Widget& self, Prop name, const Value& v) {
          // Reads the property from inside the handler; "stored new" can appear only if the value
          // was written before the call.
          seen.push_back(name.name() + "=" + v.display() + " stored " + self.get(name).display());
        })}});
  glgui_widget_set(*g, *w, kLabel, "new");
  EXPECT_EQ(seen, (std::vector<std::string>{"label=new stored new"}));
  glgui_widget_clear(*g, *w, kLabel);
  // After the clear the property is absent, so the fallback comes back instead of "new".
  EXPECT_EQ(glgui_widget_get_def(*g, *w, kLabel, Value(3)), Value(3));
}

TEST(GlguiWidgetSet, GlobalSetReachesEveryWidgetInOrder) {
  TablePtr empty = make_glgui();
  // A gui with a nil widget list must be accepted too.
  glgui_widget_setglobal(*empty, kLabel, 1);
  EXPECT_EQ(empty->get(prop::widget_count), Value(0));

  TablePtr g = make_glgui();
  std::vector<std::string> order;
  auto handle = [&](const std::string& n) {
    // The name is captured by value because the string it came from is gone by the time the
    // handler runs; order outlives both widgets and is captured by reference.
    return update_handle([&order, n](Gui&, Widget&, Prop, const Value&) { order.push_back(n); });
  };
  TablePtr a = glgui_widget_add(*g, {{prop::update_handle, handle("a")}});
  TablePtr b = glgui_widget_add(*g, {{prop::update_handle, handle("b")}});
  glgui_widget_setglobal(*g, kLabel, 9);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(b->get(kLabel), Value(9));
}

TEST_F(GuiTest, DynamicPropertyFollowsTheOrientation) {
  TablePtr g = make_glgui();
  TablePtr w = glgui_widget_add(
      *g,
      {{prop::w, 12}, {prop::h, dynamic_property([](Gui&, Widget&, double width, double height) {
                         // Packs both sizes into one number, so swapped arguments would show: 320
                         // * 1000 + 480 = 320480 in portrait and 480320 in landscape. The
                         // procedure runs anew at each read, so no update call is needed after
                         // turning.
                         return Value(width * 1000 + height);
                       })}});
  // A plain value passes through the dynamic getter unchanged.
  EXPECT_EQ(glgui_widget_get_dyn(*g, *w, prop::w), Value(12));
  EXPECT_EQ(glgui_widget_get_dyn(*g, *w, prop::h), Value(320480.0));
  glgui_orientation_set(GUI_LANDSCAPE);
  EXPECT_EQ(glgui_widget_get_dyn(*g, *w, prop::h), Value(480320.0));
}

TEST_F(GuiTest, CoreProcedureValuesServeAsHandles) {
  TablePtr g = make_glgui();
  std::vector<Value> got;
  glgui_widget_add(*g, {{prop::input_handle, Value::procedure([&](const std::vector<Value>& a) {
                           // Copies the arguments out so they can be examined after the event call
                           // has returned.
                           got = a;
                           return Value(true);
                         })}});
  EXPECT_EQ(glgui_event(*g, core::EVENT_BUTTON1DOWN, 10, 20), true);
  // The arguments are gui, widget, event type, x and y. Must hold before the elements are indexed.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(as_table(got[0]), g);
  EXPECT_EQ(got[2], Value(core::EVENT_BUTTON1DOWN));
  EXPECT_EQ(got[3], Value(10.0));
  EXPECT_EQ(got[4], Value(20.0));
}

}  // namespace
