/*
 * Builds a scrollable column of equal rows as properties of a generic widget, and supplies the
 * handlers that work on them. Input turns presses, motions and releases into changes of `offset`
 * and `current`; drawing reads both back and hands each visible element its rectangle; the update
 * handler pulls `offset` back when a shorter list arrives. Drawing and hit testing share one
 * geometry and must be changed together: element 0 is at the high-y end, and the height left over
 * by whole rows is split evenly above and below.
 */
#include "gui/widgets/list.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "core/color.h"
#include "core/color_mix.h"
#include "core/events.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/primitives.h"
#include "gui/values.h"
#include "gui/widgets/scroll_chart_common.h"

namespace gui {

namespace {

// A type of its own, so that as_native can tell a wrapped row drawer from other native values such
// as a KeyBox.
struct RowBox {
  RowDrawer fn;
};
struct KeyBox {
  KeyCallback fn;
};

// Interned on first use, after the property names of the core exist.
struct Names {
  // `offset` counts rows, not units: 2.25 means that two rows and a quarter of the third have
  // scrolled off the top. `current` is an element index, or -1 for no selection.
  Prop callbackbeyond{"callbackbeyond"}, key_callback{"key_callback"}, list{"list"},
      offset{"offset"}, current{"current"}, dh{"dh"}, old{"old"}, drag{"drag"},
      autohidebar{"autohidebar"}, scrollcolor{"scrollcolor"}, scrollw{"scrollw"},
      scrollrounded{"scrollrounded"}, oldy{"oldy"}, fsty{"fsty"}, bordercolor{"bordercolor"},
      bgcol1{"bgcol1"}, bgcol2{"bgcol2"};
};
const Names& names() {
  return scroll_chart::interned<Names>();
}

using scroll_chart::dyn;
using scroll_chart::modulo;
using scroll_chart::number;

std::size_t length(const core::Value& lst) {
  return scroll_chart::items_of(lst).size();
}

// floor(h / dh), the whole rows that fit: none without a positive row height, and never more
// than a screen could show, however thin the rows.
std::int64_t whole_rows(double h, double dh) {
  // Negated tests, so that a NaN height fails them too. With h 110 and dh 20 the result is 5.
  if (!(dh > 0) || !(h > 0)) return 0;
  // The cap is applied while the quotient is still a double, since converting one too large for
  // int64 is undefined.
  return static_cast<std::int64_t>(std::min(std::floor(h / dh), 1e6));
}

}  // namespace

// fn must hold a target: calling an empty std::function throws std::bad_function_call when the row
// is drawn.
core::Value row_drawer(RowDrawer fn) {
  return core::Value::native(std::make_shared<RowBox>(RowBox{std::move(fn)}));
}

core::Value key_callback(KeyCallback fn) {
  return core::Value::native(std::make_shared<KeyBox>(KeyBox{std::move(fn)}));
}

bool call_row_drawer(const core::Value& v, Gui& gui, Widget& widget, double x, double y, double w,
                     double h, bool selected) {
  if (auto box = v.as_native<RowBox>()) {
    box->fn(gui, widget, x, y, w, h, selected);
    return true;
  }
  if (v.is_procedure()) {
    v.call({table_value(gui), table_value(widget), x, y, w, h, selected});
    return true;
  }
  return false;
}

bool call_widget_callback(const core::Value& v, Gui& gui, Widget& widget, int type, double x,
                          double y) {
  // has_value tells whether v could be called at all; the callback's own answer is dropped.
  return call_input(v, gui, widget, type, x, y).has_value();
}

static bool call_key_callback(const core::Value& v, int key, const core::Value& current) {
  if (auto box = v.as_native<KeyBox>()) {
    box->fn(key, current);
    return true;
  }
  if (v.is_procedure()) {
    v.call({key, current});
    return true;
  }
  return false;
}

TablePtr glgui_list(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h, double dh,
                    core::Value lst, core::Value cb) {
  return glgui_list(g, std::move(x), std::move(y), std::move(w), std::move(h), dh, std::move(lst),
                    std::move(cb), core::Value(false));
}

TablePtr glgui_list(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h, double dh,
                    core::Value lst, core::Value cb, core::Value kcb) {
  const Names& n = names();
  return glgui_widget_add(g, {{prop::x, std::move(x)},
                              {prop::y, std::move(y)},
                              {prop::w, std::move(w)},
                              {prop::h, std::move(h)},
                              {prop::callback, std::move(cb)},
                              {n.callbackbeyond, false},
                              {prop::update_handle, update_handle(glgui_list_update)},
                              {n.key_callback, std::move(kcb)},
                              {prop::draw_handle, draw_handle(glgui_list_draw)},
                              {prop::input_handle, input_handle(glgui_list_input)},
                              {prop::hidden, false},
                              {n.list, std::move(lst)},
                              {n.offset, 0.0},
                              {n.current, -1},
                              {prop::focus, true},
                              {n.dh, dh},
                              {n.old, false},
                              {n.drag, false},
                              {n.autohidebar, false},
                              {n.scrollcolor, color_value(core::DimGray)},
                              {n.scrollw, 5.0},
                              {n.scrollrounded, false},
                              {n.oldy, 0},
                              {n.fsty, 0},
                              {n.bordercolor, false},
                              {n.bgcol1, color_value(core::color_shade(core::White, 0.2))},
                              {n.bgcol2, color_value(core::color_shade(core::White, 0.25))}});
}

void glgui_list_reset(Gui& g, Widget& wgt, core::Value lst) {
  const Names& n = names();
  // The offset is set last, so that 0 replaces whatever the update handler made of the old one.
  glgui_widget_set(g, wgt, n.list, std::move(lst));
  glgui_widget_set(g, wgt, n.current, -1);
  glgui_widget_set(g, wgt, n.offset, 0.0);
}

void glgui_list_update(Gui& g, Widget& wgt, Prop id, const core::Value& val) {
  const Names& n = names();
  if (!(id == n.list)) return;
  const double h = dyn(g, wgt, prop::h);
  const double dh = wgt.number(n.dh);
  const std::int64_t rows = whole_rows(h, dh);
  const auto ofs = static_cast<std::int64_t>(wgt.number(n.offset));
  const auto len = static_cast<std::int64_t>(length(val));
  const std::int64_t top = std::max<std::int64_t>(0, len - rows);
  // With 5 rows in view and a new list of 8, top is 3, so an offset of 6 drops to 3. A list
  // shorter than the view gives 0.
  if (ofs > top) glgui_widget_set(g, wgt, n.offset, static_cast<double>(top));
}

void glgui_list_draw(Gui& g, Widget& wgt) {
  const Names& nm = names();
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const double sw = wgt.number(nm.scrollw), dh = wgt.number(nm.dh);
  const double offset = wgt.number(nm.offset);
  const bool rounded = wgt.flag(nm.scrollrounded);
  const core::Value lst = wgt.get(nm.list);
  const std::optional<core::PackedColor> bg1 = as_color(wgt.get(nm.bgcol1));
  const std::optional<core::PackedColor> bg2 = as_color(wgt.get(nm.bgcol2));
  const std::optional<core::PackedColor> border = as_color(wgt.get(nm.bordercolor));
  const std::int64_t n = whole_rows(h, dh);
  const auto ofs = static_cast<std::int64_t>(std::trunc(offset));
  // With dh 20, an offset of 2.25 gives ofs 2 and shifts the rows up by 5.
  const double deltay = (offset - static_cast<double>(ofs)) * dh;
  const std::int64_t cur = wgt.integer(nm.current, -1);
  // A vector of its own, so a row drawer that replaces the widget's list during the draw cannot
  // invalidate the loop.
  const std::vector<core::Value> elements =
      lst.is_list() ? lst.items() : std::vector<core::Value>{};
  const auto len = static_cast<std::int64_t>(elements.size());
  const bool allvis = n >= len;
  const bool showscroll = wgt.flag(nm.autohidebar) ? !allvis : true;

  glcore::glCoreClipPush(x, y, x + w, y + h);
  glcore::glCoreColor(core::White);
  if (border) glgui_draw_box(x - 1, y - 1, w + 2, h + 2, *border);

  std::int64_t i = 0, slots = n;
  double y0 = dh > 0 ? y + modulo(h, dh) / 2 + deltay : y;
  // A fractional offset opens a gap at the bottom and can bring part of a row into the top margin,
  // so one slot is added at each end and the clip cuts off what sticks out. With 5 rows, i then
  // runs from -1 to 5.
  if (dh > 0 && deltay != 0.0) {
    i = -1;
    slots = n + 1;
    y0 -= dh;
  }
  const double roww = showscroll ? w - (sw + 3) : w;
  for (; i < slots; ++i, y0 += dh) {
    // Slots go up from the bottom while indices go down: with n 5 and ofs 2, slot 0 shows element
    // 6 and slot 4 shows element 2.
    const std::int64_t idx = n - i - 1 + ofs;
    const bool valid = idx >= 0 && idx < len;
    // idx is -1 in the topmost slot when the offset lies between 0 and 1, and % keeps the sign, so
    // 2 is added to get a remainder of 0 or 1. Slots without an element get a stripe too.
    const std::optional<core::PackedColor> bg = (((idx % 2) + 2) % 2 == 0) ? bg1 : bg2;
    if (bg) glgui_draw_box(x, y0 + 1, roww, dh - 2, *bg);
    if (valid) {
      call_row_drawer(elements[static_cast<std::size_t>(idx)], g, wgt, x, y0 + 1, roww, dh - 2,
                      idx == cur);
    }
  }

  if (showscroll) {
    const core::PackedColor colour =
        as_color(glgui_widget_get_dyn(g, wgt, nm.scrollcolor)).value_or(core::DimGray);
    const double sx = x + w - sw - 1;
    // The bar's length is the share of elements in view: h 100, n 5 and 20 elements give 25. At
    // the largest offset, 15, sy is 75 and the bar ends at the bottom.
    const double sh = allvis ? h : h * static_cast<double>(n) / static_cast<double>(len);
    // A full-length bar is handled apart because len - n can then be zero.
    const double sy = sh == h ? 0.0 : (h - sh) * offset / static_cast<double>(len - n);
    const double sypos = y + h - sy - sh;
    if (border && bg1) glgui_draw_box(sx - 3, y + 1, sw + 3, h - 2, *bg1);
    if (rounded) {
      // From 25 units up the bar is two 12-unit caps with a plain box between them that overlaps
      // each by 4; a shorter bar has no room for both caps.
      if (sh < 25) {
        glgui_draw_rounded_box(sx, sypos, sw, sh, colour);
      } else {
        glgui_draw_rounded_box(sx, sypos, sw, 12, colour);
        glgui_draw_box(sx, sypos + 8, sw, sh - 16, colour);
        glgui_draw_rounded_box(sx, sypos + sh - 12, sw, 12, colour);
      }
    } else {
      glgui_draw_box(sx, sypos, sw, sh, colour);
    }
  }
  glcore::glCoreClipPop();
}

// Branch order matters: motion and release are tested with `old` and not with inside, so a gesture
// that leaves the box still scrolls and still ends. The result says only whether the point is
// inside, whatever a callback answered.
bool glgui_list_input(Gui& g, Widget& wgt, int type, double mx_in, double my_in) {
  const Names& nm = names();
  using core::fix;
  const auto [x, y, w, h] = scroll_chart::fixed_area(g, wgt);
  const std::int64_t dh = fix(wgt.number(nm.dh));
  // Rows under one unit are too thin to hit: only the gesture bookkeeping and keys remain.
  const bool rows = dh >= 1;
  const std::int64_t n = rows ? h / dh : 0;
  const double val = wgt.number(nm.offset);
  const auto len = static_cast<std::int64_t>(length(wgt.get(nm.list)));
  const double valmax = std::max(0.0, static_cast<double>(len - n));
  const core::Value cb = wgt.get(prop::callback);
  const core::Value cbb = wgt.get(nm.callbackbeyond);
  const bool old = wgt.flag(nm.old), drag = wgt.flag(nm.drag);
  const std::int64_t oldy = wgt.integer(nm.oldy), fsty = wgt.integer(nm.fsty);
  const double space = rows ? static_cast<double>(((h % dh) + dh) % dh) / 2.0 : 0.0;
  const std::int64_t mx = fix(mx_in), my = fix(my_in);
  const bool inside = x < mx && mx < x + w && y < my && my < y + h;

  if (type == core::EVENT_MOTION && old) {
    // Within 5 units of `fsty` nothing scrolls, which leaves room for an unsteady tap.
    if (rows && std::abs(my - fsty) > 5) {
      const double deltay = static_cast<double>(oldy - my);
      const double ddh = static_cast<double>(dh), dhh = static_cast<double>(h);
      // a moves one row per dh, b in proportion to the whole scroll range. With val 10, dh 20, h
      // 200, valmax 100 and a move up of 30, a is 11.5 and b 17.5; as 30 is at least half a row,
      // the farther one is taken, so a quick stroke crosses a long list.
      const double a = std::max(0.0, std::min(valmax, val - deltay / ddh));
      const double b = std::max(0.0, std::min(valmax, val - valmax * (deltay / dhh) * 0.5));
      double next = a;
      if (std::abs(deltay) >= ddh / 2) next = deltay >= 0 ? std::min(a, b) : std::max(a, b);
      scroll_chart::gesture_scroll(g, wgt, next, my);
    }
  } else if (type == core::EVENT_BUTTON1DOWN && inside) {
    scroll_chart::gesture_press(g, wgt, my);
  } else if (type == core::EVENT_BUTTON1UP && old) {
    // Settles on a whole row: 2.4 becomes 2 and 2.5 becomes 3. val keeps the offset from before,
    // so the tap is matched to the rows as they stood.
    if (val != std::floor(val)) glgui_widget_set(g, wgt, nm.offset, std::floor(val + 0.5));
    if (rows && !drag && inside && (cb.truthy() || cbb.truthy())) {
      // The inverse of the drawing: with y 0, h 110, dh 20 and val 2, space is 5 and a tap at 90
      // gives 2 + 15 / 20 = 2.75, so element 2.
      const std::int64_t sel =
          fix(val + (static_cast<double>(y + h) - (static_cast<double>(my) + space)) /
                        static_cast<double>(dh));
      // Comparing with fix(val) rejects taps in the margin above the first visible row. `current`
      // is set before the call so that the callback can read the new selection.
      if (sel >= 0 && sel >= fix(val) && sel < len) {
        glgui_widget_set(g, wgt, nm.current, sel);
        call_widget_callback(cb, g, wgt, type, mx_in, my_in);
      } else if (sel >= len) {
        call_widget_callback(cbb, g, wgt, type, mx_in, my_in);
      }
    }
    scroll_chart::gesture_end(g, wgt);
  } else if (type == core::EVENT_KEYRELEASE && wgt.flag(prop::focus)) {
    const core::Value kcb = wgt.get(nm.key_callback);
    const core::Value current = wgt.get(nm.current);
    // For a key release the x argument carries the key's code, not a position.
    if (kcb.truthy() && current.truthy()) call_key_callback(kcb, static_cast<int>(mx), current);
  } else if (!inside) {
    glgui_widget_set(g, wgt, nm.old, false);
  }
  return inside;
}

}  // namespace gui
