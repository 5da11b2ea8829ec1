/*
 * Draws the texture of a shared trace record, with an optional band between its low and high
 * limits and a marker at its current point. The public factories all end in one helper that fills
 * the widget's properties; the slider variants then replace the draw and input handles of that
 * plain trace. The slider's state is the `sx` property: input writes the cursor's offset there or
 * clears it to false, and drawing reads it to place the cursor line and look up the value under
 * it.
 */
#include "gui/widgets/trace.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/color_mix.h"
#include "core/events.h"
#include "core/floatstring.h"
#include "core/flofix.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "gui/primitives.h"
#include "gui/startup.h"
#include "gui/text.h"
#include "gui/values.h"
#include "gui/widgets/scroll_chart_common.h"

namespace gui {

namespace trace_prop {
const Prop angle("angle"), trace("trace"), sperm("sperm"), limfnt("limfnt"), limcol("limcol"),
    limscale("limscale"), sx("sx"), popup_font("popup-font");
}

namespace {

using scroll_chart::dyn;

// Null when the widget was made without a record, so callers test the result before using it.
std::shared_ptr<glcore::Gltrace> trace_of(const Widget& wgt) {
  return wgt.get(trace_prop::trace).as_native<glcore::Gltrace>();
}

// The text of a limit: limscale's answer when it is a procedure, written with 3 decimals.
std::string limit_text(const core::Value& limscale, double v) {
  if (limscale.is_procedure()) {
    const core::Value r = limscale.call({core::Value(v)});
    // A numeric answer is formatted like an unscaled limit; anything else is shown as it displays,
    // so the procedure can return finished text, for example with a unit.
    return r.is_number() ? core::float_to_string(r.as_number(), 3) : r.display();
  }
  return core::float_to_string(v, 3);
}

// A null limfnt is stored as false, and that alone switches the limit band off when drawing. The
// angle, marker and limscale start at neutral values and are changed through the widget's
// properties.
TablePtr add_trace(Gui& g, double x, double y, double w, double h,
                   const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                   const assets::FontTable* limfnt, core::PackedColor limcol) {
  return glgui_widget_add(g,
                          {{prop::x, x},
                           {prop::y, y},
                           {prop::w, w},
                           {prop::h, h},
                           {trace_prop::angle, 0.0},
                           {trace_prop::trace, trace_value(trace)},
                           {prop::callback, false},
                           {prop::color, color_value(color)},
                           {trace_prop::sperm, false},
                           {prop::hidden, false},
                           {prop::draw_handle, draw_handle(glgui_trace_draw)},
                           {prop::input_handle, false},
                           {trace_prop::limfnt, limfnt ? font_value(*limfnt) : core::Value(false)},
                           {trace_prop::limcol, color_value(limcol)},
                           {trace_prop::limscale, false}});
}

// Turns a finished plain trace into a slider in place and returns the same widget. sx starts as
// false, meaning no cursor, which stays distinct from a numeric offset.
TablePtr make_slider(Gui& g, const TablePtr& wgt, const assets::FontTable* popup_fnt) {
  glgui_widget_set(g, *wgt, prop::draw_handle, draw_handle(glgui_trace_slider_draw));
  glgui_widget_set(g, *wgt, prop::input_handle, input_handle(glgui_trace_slider_input));
  glgui_widget_set(g, *wgt, trace_prop::sx, false);
  glgui_widget_set(g, *wgt, trace_prop::popup_font,
                   popup_fnt ? font_value(*popup_fnt) : core::Value(false));
  return wgt;
}

}  // namespace

// A null pointer becomes false instead of a native value wrapping null.
core::Value trace_value(const std::shared_ptr<glcore::Gltrace>& trace) {
  return trace ? core::Value::native(trace) : core::Value(false);
}

TablePtr glgui_trace(Gui& g, double x, double y, double w, double h,
                     const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color) {
  // Without a limit font no limit text is drawn, so the White passed here has no visible effect.
  return add_trace(g, x, y, w, h, trace, color, nullptr, core::White);
}
TablePtr glgui_trace(Gui& g, double x, double y, double w, double h,
                     const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                     const assets::FontTable* limfnt) {
  return add_trace(g, x, y, w, h, trace, color, limfnt, core::White);
}
TablePtr glgui_trace(Gui& g, double x, double y, double w, double h,
                     const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                     const assets::FontTable* limfnt, core::PackedColor limcol) {
  return add_trace(g, x, y, w, h, trace, color, limfnt, limcol);
}

TablePtr glgui_trace_slider(Gui& g, double x, double y, double w, double h,
                            const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                            const assets::FontTable* popup_fnt) {
  return make_slider(g, glgui_trace(g, x, y, w, h, trace, color), popup_fnt);
}
// The popup font comes before the limit font here, while glgui_trace takes the limit font right
// after the colour. Both have the same pointer type, so swapped arguments still compile.
TablePtr glgui_trace_slider(Gui& g, double x, double y, double w, double h,
                            const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                            const assets::FontTable* popup_fnt, const assets::FontTable* limfnt) {
  return make_slider(g, glgui_trace(g, x, y, w, h, trace, color, limfnt), popup_fnt);
}
TablePtr glgui_trace_slider(Gui& g, double x, double y, double w, double h,
                            const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                            const assets::FontTable* popup_fnt, const assets::FontTable* limfnt,
                            core::PackedColor limcol) {
  return make_slider(g, glgui_trace(g, x, y, w, h, trace, color, limfnt, limcol), popup_fnt);
}

void glgui_trace_draw(Gui& g, Widget& wgt) {
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  const double angle = dyn(g, wgt, trace_prop::angle);
  const auto t = trace_of(wgt);
  if (!t) return;
  const core::PackedColor color = widget_color(wgt, prop::color, core::White);
  const assets::FontTable* limfnt = widget_font(wgt, trace_prop::limfnt);
  // An empty value range has no band: its position would divide by zero.
  if (limfnt && t->vmax != t->vmin) {
    const core::PackedColor limcol = widget_color(wgt, trace_prop::limcol, core::White);
    const core::Value limscale = wgt.get(trace_prop::limscale);
    // Maps the limits linearly onto the height. With y = 100, h = 200, a range of 0 to 50 and
    // limits 10 and 40, the band runs from 140 to 260; the low label sits just under it and the
    // high label just above.
    const double ylo = y + h * (t->vlo - t->vmin) / (t->vmax - t->vmin);
    const double yhi = y + h * (t->vhi - t->vmin) / (t->vmax - t->vmin);
    glgui_draw_box(x, ylo, w, yhi - ylo, core::color_fade(core::White, 0.05));
    glgui_draw_text_center(x, ylo - 15, w, 15, limit_text(limscale, t->vlo), *limfnt, limcol);
    glgui_draw_text_center(x, yhi, w, 16, limit_text(limscale, t->vhi), *limfnt, limcol);
  }
  // Set after the band and its labels, which are drawn in colours of their own, so that it applies
  // to the trace texture.
  glcore::glCoreColor(color);
  const glcore::ImageDescriptor& img = t->image;
  // A width or height of 0 selects the image's own size in that direction.
  glcore::glCoreTextureDraw(x, y, w == 0 ? img.width : w, h == 0 ? img.height : h, img.texture,
                            img.u1, img.v1, img.u2, img.v2, angle);
  // Needs a current y, which is dereferenced below. Subtracting 8 centres the 16 by 16 marker:
  // with x = 0, w = 300, t->x = 50 and t->w = 100 its left edge is at 142 and its centre at 150.
  if (wgt.get(trace_prop::sperm).truthy() && t->y) {
    glcore::glCoreTextureDraw(x + w * t->x / t->w - 8, y + h * *t->y / t->h - 8, 16, 16,
                              glgui_sperm_raw, 0.0, 0.0, 1.0, 1.0, 0.0);
  }
}

void glgui_trace_slider_draw(Gui& g, Widget& wgt) {
  glgui_trace_draw(g, wgt);
  const core::Value sxv = wgt.get(trace_prop::sx);
  if (!sxv.is_number()) return;
  const std::int64_t sx = core::fix(sxv.as_number());
  const std::int64_t x = core::fix(dyn(g, wgt, prop::x)), y = core::fix(dyn(g, wgt, prop::y));
  const std::int64_t w = core::fix(dyn(g, wgt, prop::w));
  const double h = dyn(g, wgt, prop::h);
  // Two units wide and centred on the cursor, reaching 5 below the trace. It is drawn before the
  // checks below, so it appears even when no value can be shown.
  glgui_draw_box(static_cast<double>(x + sx - 1), static_cast<double>(y - 5), 2, h + 5,
                 core::White);
  const assets::FontTable* font = widget_font(wgt, trace_prop::popup_font);
  const auto t = trace_of(wgt);
  if (!font || !t || w == 0) return;
  // A width or trace changed since the press may put the column outside the values.
  const auto n = static_cast<double>(t->values.size());
  // Scales the offset to an index: with w = 300 and 100 values, sx = 150 gives 50 and sx = 299
  // gives 99. An empty list fails the range test that follows.
  const double column = std::floor(static_cast<double>(sx) / static_cast<double>(w) * n);
  if (!(column >= 0 && column < n)) return;
  const double val = t->values[static_cast<std::size_t>(column)];
  // A NaN entry has no height to place a label at, and an empty range would divide by zero.
  if (std::isnan(val) || t->vmax == t->vmin) return;
  // A value outside the range keeps its label at the nearest edge, though the text shows the real
  // value: 60 in a range of 0 to 50 sits at the top. The max keeps the upper bound from falling
  // below 0, which std::clamp does not allow.
  const double s = std::clamp((val - t->vmin) / (t->vmax - t->vmin), 0.0, 1.0);
  const double dy = std::clamp(std::nearbyint(h * s), 0.0, std::max(h, 0.0));
  const std::string text = core::float_to_string(val, 1);
  const double fh = glgui_stringheight(text, *font)[0];
  const auto fw = static_cast<double>(glgui_stringwidth(text, *font));
  // Near the right end the label flips to the left of the cursor: with w = 300, sx = 250 still
  // puts it on the right and 251 on the left.
  const double left =
      sx > w - 50 ? static_cast<double>(x + sx) - fw - 2 : static_cast<double>(x + sx + 2);
  const double bottom = static_cast<double>(y) + dy - 10;
  glgui_draw_box(left, bottom, fw, fh, core::Black);
  glgui_renderstring(left, bottom, text, *font, core::White);
}

bool glgui_trace_slider_input(Gui& g, Widget& wgt, int type, double mx_in, double my_in) {
  const auto [x, y, w, h] = scroll_chart::fixed_area(g, wgt);
  const std::int64_t mx = core::fix(mx_in), my = core::fix(my_in);
  const core::Value callback = wgt.get(prop::callback);
  // The edges themselves count as outside, so an offset stored below lies strictly between 0 and
  // w.
  const bool inside = x < mx && mx < x + w && y < my && my < y + h;
  const auto sx = static_cast<double>(mx - x);
  if (type == core::EVENT_BUTTON1DOWN && inside) {
    // The callback gets x relative to the widget but y as it came in. It runs before sx is stored,
    // so the property still holds its earlier value during the call.
    if (is_procedure(callback)) call_input(callback, g, wgt, type, sx, my_in);
    glgui_widget_set(g, wgt, trace_prop::sx, core::Value(mx - x));
  } else if (type == core::EVENT_MOTION && inside && wgt.get(trace_prop::sx).truthy()) {
    glgui_widget_set(g, wgt, trace_prop::sx, core::Value(mx - x));
  } else if (type == core::EVENT_BUTTON1UP) {
    // A release anywhere removes the cursor, but the callback hears only of one inside, and runs
    // while sx is still set.
    if (inside && is_procedure(callback)) call_input(callback, g, wgt, type, sx, my_in);
    glgui_widget_set(g, wgt, trace_prop::sx, false);
  }
  return inside;
}

}  // namespace gui
