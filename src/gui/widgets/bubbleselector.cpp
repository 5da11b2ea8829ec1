/*
 * Draws a row of pictures where the chosen one appears at its natural size and the rest at a base
 * scale, and turns presses and drags into a selection. Drawing and input meet only through two
 * widget properties: value, the slot index, and bubblepercent, how far the magnification has moved
 * from that slot towards the next. Input writes both, and the next draw turns them into a scale
 * for each picture. Hit slots divide the full width in proportion to picture widths, so they do
 * not depend on the scales currently drawn.
 */
#include "gui/widgets/bubbleselector.h"

#include "core/color.h"
#include "core/events.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/values.h"
#include "gui/widgets/scroll_chart_common.h"

namespace gui {

namespace bubbleselector_prop {
// Shared keys: input writes bubblepercent for draw to read, and both read imglist.
const Prop bubblepercent("bubblepercent"), imglist("imglist"), scale("scale");
}

namespace {

using scroll_chart::dyn;
using scroll_chart::number;

// Entries that are not pictures are skipped, so slot indices count pictures rather than list
// positions. A value that is not a list gives no pictures.
std::vector<glcore::ImageDescriptor> images_of(const Widget& wgt) {
  std::vector<glcore::ImageDescriptor> out;
  const core::Value list = wgt.get(bubbleselector_prop::imglist);
  if (!list.is_list()) return out;
  for (const auto& v : list.items())
    if (auto img = as_image(v)) out.push_back(*img);
  return out;
}

// Callers test this sum for zero before they divide by it or place anything.
double total_width(const std::vector<glcore::ImageDescriptor>& imgs) {
  double s = 0;
  for (const auto& i : imgs) s += i.width;
  return s;
}

// Selects the slot holding mx: the first of all but the last whose right edge reaches mx.
std::int64_t slot_at(const std::vector<double>& slots, double x, double mx) {
  // Needs at least one slot, since an empty list would give -1.
  const auto n = static_cast<std::int64_t>(slots.size());
  double right = x;
  // The last slot is the fallback and is never tested, so rounding in the running sum cannot leave
  // mx without a slot. With slots 30, 50, 20 from x = 0, mx = 80 gives 1 and mx = 81 gives 2.
  for (std::int64_t i = 0; i < n - 1; ++i) {
    right += slots[static_cast<std::size_t>(i)];
    if (right >= mx) return i;
  }
  return n - 1;
}

}  // namespace

TablePtr glgui_bubbleselector(Gui& g, double x, double y, double w, double h,
                              const std::vector<glcore::ImageDescriptor>& imglist, double scale) {
  // The pictures are stored as values because draw and input read them back from the property
  // table.
  std::vector<core::Value> imgs;
  for (const auto& i : imglist) imgs.push_back(image_value(i));
  return glgui_widget_add(g, {{prop::x, x},
                              {prop::y, y},
                              {prop::w, w},
                              {prop::h, h},
                              {prop::value, false},
                              {bubbleselector_prop::bubblepercent, 0.0},
                              {prop::draw_handle, draw_handle(glgui_bubbleselector_draw)},
                              {prop::input_handle, input_handle(glgui_bubbleselector_input)},
                              {prop::callback, false},
                              {prop::color, color_value(core::White)},
                              {prop::hidden, false},
                              {prop::armed, false},
                              {bubbleselector_prop::imglist, core::Value::list(std::move(imgs))},
                              {bubbleselector_prop::scale, scale}});
}

void glgui_bubbleselector_draw(Gui& g, Widget& wgt) {
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const double sc = number(wgt.get(bubbleselector_prop::scale));
  const auto imgs = images_of(wgt);
  const core::Value value = wgt.get(prop::value);
  const double b = number(wgt.get(bubbleselector_prop::bubblepercent));
  const auto n = imgs.size();
  if (n == 0 || total_width(imgs) == 0) return;
  // Every picture starts at the base scale; a value that is not a number, such as the initial
  // false, magnifies none.
  std::vector<double> s(n, sc);
  if (value.is_number()) {
    const double v = value.as_number();
    for (std::size_t i = 0; i < n; ++i) {
      const auto fi = static_cast<double>(i);
      // The two scales mirror each other. With sc = 0.5 and b = 0.25, slot v gets 0.875 and slot v
      // + 1 gets 0.625; at b = 0 slot v is full size, at b = 1 its neighbour is.
      if (fi == v)
        s[i] = 1 + b * (sc - 1);
      else if (fi == v + 1)
        s[i] = 1 + (1 - b) * (sc - 1);
    }
  }
  double drawn = 0;
  for (std::size_t i = 0; i < n; ++i) drawn += imgs[i].width * s[i];
  // Each picture gets half a gap on either side: w = 300 with three pictures drawn 240 wide in
  // total gives gaps of 20 and a first picture at x + 10. Pictures wider than w together make the
  // gap negative and overlap.
  const double gap = (w - drawn) / static_cast<double>(n);
  glcore::glCoreColor(widget_color(wgt, prop::color, core::White));
  double left = x + gap / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const double pw = imgs[i].width * s[i], ph = imgs[i].height * s[i];
    // A zero side would mean "the texture's own size" to the GL core: such a picture is empty.
    if (pw != 0 && ph != 0)
      glcore::glCoreTextureDraw(left, y + (h - ph) / 2, pw, ph, imgs[i].texture, imgs[i].u1,
                                imgs[i].v1, imgs[i].u2, imgs[i].v2, 0.0);
    left += pw + gap;
  }
}

bool glgui_bubbleselector_input(Gui& g, Widget& wgt, int type, double mx, double my) {
  const auto x = static_cast<double>(core::fix(dyn(g, wgt, prop::x)));
  const auto y = static_cast<double>(core::fix(dyn(g, wgt, prop::y)));
  const auto w = static_cast<double>(core::fix(dyn(g, wgt, prop::w)));
  const auto h = static_cast<double>(core::fix(dyn(g, wgt, prop::h)));
  const bool inside = x < mx && mx < x + w && y < my && my < y + h;
  // Read before the two updates below, so a release still sees the state left by its press.
  const bool armed = wgt.get(prop::armed).truthy();
  if (type == core::EVENT_BUTTON1UP) glgui_widget_set(g, wgt, prop::armed, false);
  if (type == core::EVENT_BUTTON1DOWN) glgui_widget_set(g, wgt, prop::armed, true);

  const auto imgs = images_of(wgt);
  const double total = total_width(imgs);
  if (imgs.empty() || total == 0) return false;  // no slots to select from
  const double fsc = w / total;
  std::vector<double> slots;
  for (const auto& i : imgs) slots.push_back(fsc * i.width);
  const auto n = static_cast<std::int64_t>(slots.size());

  if (inside && armed && type == core::EVENT_BUTTON1UP) {
    // The selection is stored before the callback runs, so the callback can read the new value
    // from the widget.
    glgui_widget_set(g, wgt, prop::value, slot_at(slots, x, mx));
    glgui_widget_set(g, wgt, bubbleselector_prop::bubblepercent, 0.0);
    const core::Value callback = wgt.get(prop::callback);
    if (callback.truthy()) call_input(callback, g, wgt, type, mx, my);
    return true;
  }
  if (inside && (type == core::EVENT_BUTTON1DOWN || (armed && type == core::EVENT_MOTION))) {
    // Walks the row as flat zones joined by glides. A glide covers the last 0.3 of one slot and
    // the first 0.3 of the next. With two slots of 100 from x = 0, mx below 70 rests on slot 0, mx
    // = 100 gives value 0 with percent 0.5, and mx beyond 130 rests on slot 1.
    std::int64_t i = 0;
    double ix = x + slots[0] * 0.7, tail = slots[0] * 0.3;
    while (true) {
      // The last slot has no neighbour to glide to, and testing for it first keeps the i + 1
      // lookups below in range.
      if (i == n - 1 || mx < ix) {
        glgui_widget_set(g, wgt, prop::value, i);
        glgui_widget_set(g, wgt, bubbleselector_prop::bubblepercent, 0.0);
        break;
      }
      const double side = slots[static_cast<std::size_t>(i + 1)] * 0.3;
      const double end = ix + tail + side;
      if (mx > end) {
        // Skips the middle 0.4 of the next slot, so ix again marks where a flat zone ends and a
        // glide begins.
        ix = end + slots[static_cast<std::size_t>(i + 1)] * 0.4;
        tail = side;
        ++i;
        continue;
      }
      glgui_widget_set(g, wgt, prop::value, i);
      glgui_widget_set(g, wgt, bubbleselector_prop::bubblepercent, (mx - ix) / (end - ix));
      break;
    }
    return true;
  }
  return false;
}

}  // namespace gui
