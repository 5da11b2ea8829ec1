/*
 * Draws a one-row box showing the chosen list element and, on a tap, opens a pop-up list above a
 * screen-wide transparent box. The input handle arms on press and calls open_popup on release,
 * which works out where the list goes, adds both pop-up widgets and ties them together through
 * their handlers. Choosing a row or tapping elsewhere deletes both widgets from the gui, and
 * forget_popup then clears the three shared pointers. Coordinates grow upwards, so a list below
 * the box has the smaller y.
 */
#include "gui/widgets/dropdownbox.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "core/color_mix.h"
#include "core/events.h"
#include "gui/primitives.h"
#include "gui/render.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/box.h"
#include "gui/widgets/list.h"
#include "gui/widgets/scroll_chart_common.h"

namespace gui {

// open_popup sets these three together as its last step and forget_popup resets them together, so
// they are all set or all null.
TablePtr glgui_dropdownbox_box;
TablePtr glgui_dropdownbox_list;
TablePtr glgui_dropdownbox_gui;

namespace {

// Keys used beyond the shared prop ones. autohidebar, bgcol1, bgcol2 and offset are set only on
// the pop-up list; maxitems, maxy, miny and bidir are read only from the drop-down.
struct Names {
  Prop list{"list"}, maxitems{"maxitems"}, maxy{"maxy"}, miny{"miny"}, bidir{"bidir"},
      current{"current"}, arrowcolor{"arrowcolor"}, bordercolor{"bordercolor"},
      scrollcolor{"scrollcolor"}, scrollw{"scrollw"}, scrollrounded{"scrollrounded"},
      autohidebar{"autohidebar"}, bgcol1{"bgcol1"}, bgcol2{"bgcol2"}, offset{"offset"};
};
const Names& names() {
  return scroll_chart::interned<Names>();
}

using scroll_chart::dyn;
using scroll_chart::modulo;
using scroll_chart::number;

// Only drops the references; callers delete the widgets from their gui first.
void forget_popup() {
  glgui_dropdownbox_box.reset();
  glgui_dropdownbox_list.reset();
  glgui_dropdownbox_gui.reset();
}

// Takes the drop-down's rectangle as already resolved by the input handle. cb is the callback read
// at the opening release, so changing the property while the list is open does not affect this
// choice.
void open_popup(Gui& g, Widget& wgt, double x, double y, double w, double h,
                const core::Value& cb) {
  const Names& nm = names();
  const core::Value bgcolor = wgt.get(prop::bgcolor);
  const core::Value lst = wgt.get(nm.list);
  const std::int64_t current = wgt.integer(nm.current, -1);
  const std::optional<double> maxitems = wgt.number_opt(nm.maxitems);
  const double miny = wgt.number(nm.miny), maxy = wgt.number(nm.maxy);
  const bool bidir = wgt.flag(nm.bidir);

  double rows = lst.is_list() ? static_cast<double>(lst.items().size()) : 0.0;
  if (maxitems && rows > *maxitems) rows = *maxitems;
  double lh = rows * h;
  // Prefers the space below and goes above when that would pass miny. With h 40, y 100, miny 0 and
  // five rows, lh is 200 and 100 - 200 is negative, so ly is 140.
  double ly = y - lh < miny ? y + h : y - lh;
  if (ly + lh > maxy) {
    // The list does not fit, so the roomier side is used in whole rows. In that example with maxy
    // 230, above is 90 and below 100: ly becomes 20 and, without bidir, lh is 80, two rows.
    const double above = maxy - (y + h), below = y - miny;
    if (below >= above) {
      ly = miny + modulo(below, h);
      if (!bidir) {
        lh = y - ly;
      } else if (lh > maxy - ly) {
        // With bidir the list runs up across the box and is cut only where it would pass maxy:
        // from 20 to 230 there is room for five rows.
        lh = std::floor((maxy - ly) / h) * h;
      }
    } else {
      const double upper = above - modulo(above, h);
      if (!bidir) {
        lh = upper;
      } else {
        // diff is the part that does not fit above. With maxy 260, upper is 120 and diff 80, so
        // the list runs from 140 - 80 = 60 to 260, covering the box.
        const double diff = lh - upper;
        // Moved down by diff the list would pass miny: run it from the lowest whole-row
        // position instead.
        if (diff > (y + h) - miny) {
          ly = miny + modulo(below, h);
          lh = upper + h + (y - ly);
        } else {
          ly = (y + h) - diff;
        }
      }
    }
  }

  TablePtr box =
      glgui_box(g, 0, 0, glgui_width_get(), glgui_height_get(), core::color_fade(core::Black, 0));
  // The list's handler keeps the drop-down alive, but box and list hold each other only weakly;
  // strong captures both ways would form a cycle.
  TablePtr dropdown = wgt.shared_from_this();
  std::weak_ptr<Table> box_ref = box;
  TablePtr list = glgui_list(
      g, x, ly, w, lh, h, lst,
      input_handle([dropdown, box_ref, cb](Gui& gui, Widget& lw, int type, double px, double py) {
        glgui_widget_set(gui, *dropdown, names().current, lw.get(names().current));
        if (TablePtr b = box_ref.lock()) glgui_widget_delete(gui, *b);
        glgui_widget_delete(gui, lw);
        // Cleared before the callback runs, so the callback already finds no pop-up open.
        forget_popup();
        call_widget_callback(cb, gui, *dropdown, type, px, py);
        return true;
      }));
  std::weak_ptr<Table> list_ref = list;
  // A release closes the pop-up only after a press has armed this box, so a release without its
  // own press leaves the list open. Closing here keeps the old choice and calls no callback.
  glgui_widget_set(g, *box, prop::input_handle,
                   input_handle([list_ref](Gui& gui, Widget& b, int type, double, double) {
                     if (type == core::EVENT_BUTTON1DOWN) {
                       glgui_widget_set(gui, b, prop::armed, true);
                     } else if (type == core::EVENT_BUTTON1UP && b.flag(prop::armed)) {
                       if (TablePtr l = list_ref.lock()) glgui_widget_delete(gui, *l);
                       glgui_widget_delete(gui, b);
                       forget_popup();
                     }
                     return false;
                   }));
  const core::Value modal = wgt.get(prop::modal);
  glgui_widget_set(g, *box, prop::modal, modal);

  glgui_widget_set(g, *list, nm.autohidebar, true);
  glgui_widget_set(g, *list, nm.current, current);
  glgui_widget_set(g, *list, prop::modal, modal);
  glgui_widget_set(g, *list, nm.bgcol1, bgcolor);
  glgui_widget_set(g, *list, nm.bgcol2, bgcolor);
  glgui_widget_set(g, *list, nm.bordercolor, wgt.get(nm.bordercolor));
  glgui_widget_set(g, *list, nm.scrollcolor, wgt.get(nm.scrollcolor));
  glgui_widget_set(g, *list, nm.scrollw, wgt.get(nm.scrollw));
  glgui_widget_set(g, *list, nm.scrollrounded, wgt.get(nm.scrollrounded));
  // Scrolls so that the chosen row is the last one visible. With h 40, lh 200 and current 7, the
  // row ends at 320 and the offset is 3, showing rows 3 to 7. A current of -1 gives 0 and no
  // offset.
  const double chosen_bottom = static_cast<double>(current + 1) * h;
  if (chosen_bottom > lh) {
    glgui_widget_set(g, *list, nm.offset,
                     static_cast<std::int64_t>(std::nearbyint((chosen_bottom - lh) / h)));
  }

  glgui_dropdownbox_box = box;
  glgui_dropdownbox_list = list;
  glgui_dropdownbox_gui = g.shared_from_this();
}

}  // namespace

// current counts from 0, with -1 for no choice. maxy is the screen height at construction and does
// not follow later changes by itself.
TablePtr glgui_dropdownbox(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h,
                           core::Value lst, core::PackedColor arrowcolor, core::PackedColor bgcolor,
                           std::optional<core::PackedColor> bordercolor) {
  const Names& n = names();
  return glgui_widget_add(
      g, {{prop::x, std::move(x)},
          {prop::y, std::move(y)},
          {prop::w, std::move(w)},
          {prop::h, std::move(h)},
          {prop::rounded, false},
          {prop::callback, false},
          {prop::armed, false},
          {prop::hidden, false},
          {n.list, std::move(lst)},
          {n.maxitems, 5},
          {n.maxy, glgui_height_get()},
          {n.miny, 0},
          {n.bidir, false},
          {n.current, -1},
          {prop::focus, false},
          {n.arrowcolor, color_value(arrowcolor)},
          {prop::bgcolor, color_value(bgcolor)},
          {n.bordercolor, bordercolor ? color_value(*bordercolor) : core::Value(false)},
          {n.scrollcolor, color_value(core::DimGray)},
          {n.scrollw, 5.0},
          {n.scrollrounded, false},
          {prop::draw_handle, draw_handle(glgui_dropdownbox_draw)},
          {prop::input_handle, input_handle(glgui_dropdownbox_input)}});
}

void glgui_dropdownbox_draw(Gui& g, Widget& wgt) {
  const Names& nm = names();
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const core::PackedColor bg =
      as_color(glgui_widget_get_dyn(g, wgt, prop::bgcolor)).value_or(core::White);
  const core::PackedColor arrow = widget_color(wgt, nm.arrowcolor, core::White);
  const core::Value lst = wgt.get(nm.list);
  const std::int64_t current = wgt.integer(nm.current, -1);

  if (wgt.flag(prop::rounded)) {
    glgui_draw_rounded_box(x, y, w, h, bg);
  } else {
    glgui_draw_box(x, y, w, h, bg);
  }
  // A `current` past the end of a shortened list shows nothing rather than reading past it.
  if (current >= 0 && lst.is_list() && static_cast<std::size_t>(current) < lst.items().size()) {
    const core::Value element = lst.items()[static_cast<std::size_t>(current)];
    call_row_drawer(element, g, wgt, x, y, w, h, false);
  }
  // Drawn after the row, so the arrow stays on top; it is 16 wide and leaves 4 free at the right
  // edge.
  glgui_draw_pixmap_center(x + w - 20, y, 16, h, glgui_dropdownbox_downarrow_img, arrow);
}

bool glgui_dropdownbox_input(Gui& g, Widget& wgt, int type, double mx, double my) {
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const core::Value cb = wgt.get(prop::callback);
  const bool inside = x < mx && mx < x + w && y < my && my < y + h;
  if (type == core::EVENT_BUTTON1DOWN && inside) {
    glgui_widget_set(g, wgt, prop::armed, true);
  } else if (type == core::EVENT_BUTTON1UP) {
    if (inside && wgt.flag(prop::armed)) open_popup(g, wgt, x, y, w, h, cb);
    // Any release disarms, so a press inside that is let go outside opens nothing, now or on a
    // later release.
    glgui_widget_set(g, wgt, prop::armed, false);
  }
  return inside;
}

void glgui_dropdown_box_remove_box() {
  if (!glgui_dropdownbox_box || !glgui_dropdownbox_list || !glgui_dropdownbox_gui) return;
  // The pointers are dereferenced here, so forget_popup has to come last.
  glgui_widget_delete(*glgui_dropdownbox_gui, *glgui_dropdownbox_box);
  glgui_widget_delete(*glgui_dropdownbox_gui, *glgui_dropdownbox_list);
  forget_popup();
}

}  // namespace gui
