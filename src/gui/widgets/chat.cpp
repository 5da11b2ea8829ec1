/*
 * Draws messages as speech bubbles stacked upwards from the bottom edge, and turns drags and taps
 * into scrolling and selection. The draw and the tap test both place bubbles with lay_out(), so a
 * tap is judged by the same geometry that was painted. The draw also wraps the texts, caches them
 * in strlst and keeps valmax, the largest useful offset, which the input code takes as its scroll
 * limit. The offset counts messages from the newest; a drag can make it fractional, and the
 * release rounds it.
 */
#include "gui/widgets/chat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/color.h"
#include "core/color_mix.h"
#include "core/events.h"
#include "core/flofix.h"
#include "core/seconds.h"
#include "gui/primitives.h"
#include "gui/text.h"
#include "gui/values.h"
#include "gui/widgets/list.h"
#include "gui/widgets/scroll_chart_common.h"
#include "gui/wrap.h"

namespace gui {

namespace {

// strlst and valmax are not among the properties glgui_chat() sets; the first draw stores them, so
// code running before it must cope with their absence.
struct Names {
  Prop list{"list"}, offset{"offset"}, current{"current"}, dh{"dh"}, old{"old"}, drag{"drag"},
      oldy{"oldy"}, fsty{"fsty"}, bgcol1{"bgcol1"}, bgcol2{"bgcol2"}, deltatime{"deltatime"},
      strlst{"strlst"}, valmax{"valmax"};
};
const Names& names() {
  return scroll_chart::interned<Names>();
}

using scroll_chart::dyn;
using scroll_chart::items_of;
using scroll_chart::number;

// Fields of a message (time, anything, text, side).
double msg_time(const core::Value& m) {
  const auto& f = items_of(m);
  return f.empty() ? 0.0 : number(f[0]);
}
// Only a numeric 1 in the fourth field puts a message on the right; a missing field or any other
// value means left.
bool msg_right(const core::Value& m) {
  const auto& f = items_of(m);
  return f.size() > 3 && f[3].is_number() && f[3].as_number() == 1;
}
std::string msg_text(const core::Value& m) {
  const auto& f = items_of(m);
  return f.size() > 2 && f[2].is_string() ? f[2].as_string() : std::string();
}

// Where the draw walk puts things, shared by the draw and the tap hit test.
struct Bubble {
  // Position in the whole message list, not in the visible part.
  std::size_t index;
  double x, y, w, h;  // the bubble box
  double text_y;      // bottom of the first line's text box
};
struct Stamp {
  double y;
  double time;
};
struct Layout {
  std::vector<Bubble> bubbles;
  std::vector<Stamp> stamps;
  // Tells the draw that scrolling further would reveal nothing, so that it can lower valmax.
  bool oldest_stamped = false;  // the oldest message and its time stamp are on screen
};

// Walks from message ofs towards older ones, moving y0 upwards by each bubble's height, and stops
// at the first bubble whose top would reach y + h. With dh 20 and y0 0, a two-line message gives a
// box 39 high with its first line at 21 and its second at 1.
Layout lay_out(double x, double y, double w, double h, double dh, double deltatime, std::size_t ofs,
               const std::vector<core::Value>& msgs, const std::vector<core::Value>& lines) {
  Layout out;
  const std::size_t n = msgs.size();
  double y0 = y;
  const auto count = [&](std::size_t i) {
    // A message without an entry in lines counts as one line high.
    return i < lines.size() ? static_cast<double>(items_of(lines[i]).size()) : 1.0;
  };
  for (std::size_t i = ofs; i < n && y0 + count(i) * dh < y + h; ++i) {
    const core::Value& msg = msgs[i];
    const double dhline = count(i) * dh;
    // Both sides are 80 % wide. With w 200 a right bubble runs from x + 40 to x + 193, just short
    // of the scroll bar, which the draw starts at x + 194.
    const double dx = msg_right(msg) ? x + w * 0.2 : x;
    const double dw = w * 0.8;
    out.bubbles.push_back({i, dx, y0, dw - 7, dhline - 1, y0 + dhline - dh + 1});
    if (i < n - 1) {
      const core::Value& next = msgs[i + 1];
      // Messages run newest first, so next is the older one and the difference is the pause before
      // msg. The stamp goes above msg and shows its time.
      if (msg_time(msg) - msg_time(next) > deltatime) {
        if (y0 + dhline + dh < y + h) out.stamps.push_back({y0 + dhline, msg_time(msg)});
        // The row is reserved even when the stamp itself did not fit; the bubbles above then start
        // higher or fall outside the area.
        y0 += dh;
      }
      // A small extra gap where the conversation changes sides.
      if (msg_right(msg) != msg_right(next)) y0 += 2;
    } else if (y0 + dhline + dh < y + h) {
      // The oldest message has no older neighbour to compare with, so it gets a stamp whenever
      // there is room for one.
      out.stamps.push_back({y0 + dhline, msg_time(msg)});
      out.oldest_stamped = true;
    }
    y0 += dhline;
  }
  return out;
}

// Days are counted in blocks of 86400 seconds; a time in the same block as now is shown without
// its date.
std::string stamp_text(double time) {
  const bool today = std::floor(core::now / 86400) == std::floor(time / 86400);
  return core::seconds_to_string(time, today ? "%H:%M:%S" : "%Y-%m-%d %H:%M:%S");
}

}  // namespace

TablePtr glgui_chat(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h, double dh,
                    core::Value lst, const assets::FontTable& fnt, core::Value cb) {
  const Names& n = names();
  return glgui_widget_add(g, {{prop::x, std::move(x)},
                              {prop::y, std::move(y)},
                              {prop::w, std::move(w)},
                              {prop::h, std::move(h)},
                              {prop::callback, std::move(cb)},
                              {prop::draw_handle, draw_handle(glgui_chat_draw)},
                              {prop::input_handle, input_handle(glgui_chat_input)},
                              {prop::hidden, false},
                              {n.list, std::move(lst)},
                              {prop::font, font_value(fnt)},
                              {n.offset, 0},
                              {n.current, -1},
                              {n.dh, dh},
                              {n.old, false},
                              {n.drag, false},
                              {n.oldy, 0},
                              {n.fsty, 0},
                              {n.bgcol1, color_value(core::color_shade(core::White, 0.2))},
                              {n.bgcol2, color_value(core::color_rgba(2, 28, 77, 255))},
                              {n.deltatime, 300}});
}

// Only computes the wrapping; storing it in strlst is left to the caller. Without a font each
// message stays a single line, so the result still has one entry per message, which lay_out()
// relies on.
core::Value glgui_chat_split_allstrings(Gui& g, Widget& wgt) {
  const double w = dyn(g, wgt, prop::w);
  const assets::FontTable* font = widget_font(wgt, prop::font);
  std::vector<core::Value> out;
  for (const core::Value& msg : items_of(glgui_widget_get_dyn(g, wgt, names().list))) {
    std::vector<core::Value> lines;
    if (font) {
      for (std::string& s : string_split_width(msg_text(msg), w * 0.8, *font))
        lines.emplace_back(std::move(s));
    } else {
      lines.emplace_back(msg_text(msg));
    }
    out.push_back(core::Value::list(std::move(lines)));
  }
  return core::Value::list(std::move(out));
}

void glgui_chat_draw(Gui& g, Widget& wgt) {
  const Names& nm = names();
  const double x = dyn(g, wgt, prop::x), y = dyn(g, wgt, prop::y);
  const double w = dyn(g, wgt, prop::w), h = dyn(g, wgt, prop::h);
  core::Value strlst = glgui_widget_get_dyn(g, wgt, nm.strlst);
  const core::Value lst = glgui_widget_get_dyn(g, wgt, nm.list);
  const std::vector<core::Value> msgs = items_of(lst);
  const std::size_t n = msgs.size();
  const double dh = wgt.number(nm.dh);
  const assets::FontTable* font = widget_font(wgt, prop::font);
  const core::PackedColor col1 = widget_color(wgt, nm.bgcol1, core::White);
  const core::PackedColor col2 = widget_color(wgt, nm.bgcol2, core::White);
  double ofs_d = std::max(0.0, std::floor(wgt.number(nm.offset)));
  const double deltatime = wgt.number(nm.deltatime);

  // The cache counts as current while it has one entry per message. When the number differs, the
  // view returns to the newest message and valmax starts again at n, until a draw finds the true
  // end.
  if (!strlst.is_list() || items_of(strlst).size() != n) {
    strlst = glgui_chat_split_allstrings(g, wgt);
    glgui_widget_set(g, wgt, nm.strlst, strlst);
    glgui_widget_set(g, wgt, nm.offset, 0);
    glgui_widget_set(g, wgt, nm.valmax, static_cast<std::int64_t>(n));
    ofs_d = 0;
  }
  const auto ofs = static_cast<std::size_t>(ofs_d);

  std::size_t shown = 0;
  if (n > 0) {
    const Layout lay = lay_out(x, y, w, h, dh, deltatime, ofs, msgs, items_of(strlst));
    const std::vector<core::Value>& lines = items_of(strlst);
    for (const Bubble& b : lay.bubbles) {
      glgui_draw_box(b.x, b.y, b.w, b.h, msg_right(msgs[b.index]) ? col1 : col2);
      if (!font) continue;
      const auto& text = items_of(lines[b.index]);
      for (std::size_t k = 0; k < text.size(); ++k) {
        const std::string s = text[k].is_string() ? text[k].as_string() : std::string();
        // The lines go down from the top of the bubble, one dh each.
        glgui_draw_text_left(b.x, b.text_y - static_cast<double>(k) * dh, w * 0.8, dh, s, *font,
                             core::White);
      }
    }
    if (font) {
      for (const Stamp& s : lay.stamps)
        glgui_draw_text_center(x, s.y, w, dh, stamp_text(s.time), *font, core::White);
    }
    // The end of the conversation is visible at this offset, so it becomes the limit for later
    // drags.
    if (lay.oldest_stamped) glgui_widget_set(g, wgt, nm.valmax, static_cast<std::int64_t>(ofs));
    shown = lay.bubbles.size();
  }

  const double nd = static_cast<double>(n), sd = static_cast<double>(shown);
  // The thumb's place and length are the shares of messages skipped and shown: with 50 messages,
  // offset 5, 10 shown and h 200 it starts 20 above y and is 40 long. An empty list takes the
  // other branch, which avoids a division by zero.
  if (shown < n) {
    glgui_draw_box(x + w - 6, y + h * ofs_d / nd, 5, h * sd / nd, core::DimGray);
  } else {
    glgui_draw_box(x + w - 6, y, 5, h, core::DimGray);
  }
}

bool glgui_chat_input(Gui& g, Widget& wgt, int type, double mx_in, double my_in) {
  const Names& nm = names();
  using core::fix;
  const auto [x, y, w, h] = scroll_chart::fixed_area(g, wgt);
  const core::Value cb = wgt.get(prop::callback);
  const double dh = wgt.number(nm.dh);
  const std::vector<core::Value> msgs = items_of(wgt.get(nm.list));
  const std::size_t n = msgs.size();
  const double val = wgt.number(nm.offset);
  const double valmax = wgt.number_opt(nm.valmax).value_or(static_cast<double>(n));
  const bool old = wgt.flag(nm.old), drag = wgt.flag(nm.drag);
  const std::int64_t oldy = wgt.integer(nm.oldy), fsty = wgt.integer(nm.fsty);
  const std::int64_t mx = fix(mx_in), my = fix(my_in);
  const bool inside = x < mx && mx < x + w && y < my && my < y + h;

  if (type == core::EVENT_MOTION && old) {
    // Movement within 5 units of fsty does not scroll, so a slightly unsteady tap does not shift
    // the view.
    if (std::abs(my - fsty) > 5) {
      // A drag over the full height moves by valmax messages. With valmax 40 and h 200, moving
      // down by 10 adds 2 to the offset, towards older messages; the result is held between 0 and
      // valmax.
      const double next = std::max(
          0.0,
          std::min(valmax, val + valmax * static_cast<double>(oldy - my) / static_cast<double>(h)));
      scroll_chart::gesture_scroll(g, wgt, next, my);
    }
  } else if (type == core::EVENT_BUTTON1DOWN && inside) {
    scroll_chart::gesture_press(g, wgt, my);
  } else if (type == core::EVENT_BUTTON1UP && old) {
    // Settles a fractional offset on a whole message. The tap test below goes on using val, the
    // offset from before the rounding, because that is what was last drawn.
    glgui_widget_set(g, wgt, nm.offset, std::nearbyint(val));
    if (!drag && inside && cb.truthy()) {
      // The message whose bubble, as last drawn, holds the tap.
      core::Value strlst = wgt.get(nm.strlst);
      if (!strlst.is_list() || items_of(strlst).size() != n)
        strlst = glgui_chat_split_allstrings(g, wgt);
      const Layout lay =
          lay_out(static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                  static_cast<double>(h), dh, wgt.number(nm.deltatime),
                  static_cast<std::size_t>(std::max(0.0, std::floor(val))), msgs, items_of(strlst));
      // Stays -1 when the tap hits a gap or a time stamp; then current is left alone and no
      // callback runs.
      std::int64_t sel = -1;
      for (const Bubble& b : lay.bubbles) {
        if (b.x <= mx_in && mx_in <= b.x + b.w && b.y <= my_in && my_in <= b.y + b.h)
          sel = static_cast<std::int64_t>(b.index);
      }
      if (sel >= 0 && static_cast<double>(sel) >= val && sel < static_cast<std::int64_t>(n)) {
        // Stored before the call so that the callback can read the selected index from the widget.
        glgui_widget_set(g, wgt, nm.current, sel);
        call_widget_callback(cb, g, wgt, type, mx_in, my_in);
      }
    }
    scroll_chart::gesture_end(g, wgt);
  } else if (!inside) {
    // A drag that leaves the area carries on, because the motion branch above does not ask for
    // inside. This branch ends the gesture for other events outside.
    glgui_widget_set(g, wgt, nm.old, false);
  }
  return inside;
}

}  // namespace gui
