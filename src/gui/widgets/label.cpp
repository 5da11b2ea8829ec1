/*
 * Draws labels of one or several lines and edits their text from pointer and key events. The
 * constructors fill one common property table and differ in the flags they add and, for wrapped
 * labels, in the draw handler; text, focus and cursor all live in the widget's properties. A key
 * release edits a list of glyph codes, moves focuspos, sets focusset if the cursor is to stay
 * there, and then writes the label back. The update handler uses up that mark; without it, a new
 * text sends the cursor to its end. Cursor positions count glyphs, not bytes.
 */
#include "gui/widgets/label.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/events.h"
#include "gui/primitives.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"
#include "gui/wrap.h"

namespace gui {

namespace prop {
// The Prop is a function-local static, built on the first call, so these accessors can be used
// during static initialization in other source files without depending on its order.
Prop label() {
  static const Prop p("label");
  return p;
}
Prop aftercharcb() {
  static const Prop p("aftercharcb");
  return p;
}
Prop onfocuscb() {
  static const Prop p("onfocuscb");
  return p;
}
Prop direction() {
  static const Prop p("direction");
  return p;
}
// Has two uses: a truthy value masks the text, and a number is also the length at which
// glgui_label_input calls callback and empties the label.
Prop password() {
  static const Prop p("password");
  return p;
}
Prop enableinput() {
  static const Prop p("enableinput");
  return p;
}
Prop focuspos() {
  static const Prop p("focuspos");
  return p;
}
// While set, the text is drawn black on white and the next key release edits an empty string
// instead of it, so typing replaces the old text.
Prop clearoninput() {
  static const Prop p("clearoninput");
  return p;
}
Prop showstart() {
  static const Prop p("showstart");
  return p;
}
// A mark for one label update only: glgui_label_update keeps focuspos when it is set, then clears
// it.
Prop focusset() {
  static const Prop p("focusset");
  return p;
}
// The key itself ends in a question mark, which a C++ identifier can't contain.
Prop wrapped_p() {
  static const Prop p("wrapped?");
  return p;
}
}  // namespace prop

namespace {

// Counts glyph codes, the same units that glgui_label_input inserts and erases. A byte count would
// put the cursor wrong after a character of several bytes.
std::size_t char_count(std::string_view s) {
  return glgui_string_to_glyphs(s).size();
}

// The text as drawn: asterisks in place of the characters of a password, nothing for false.
std::optional<std::string> shown_text(const Widget& widget) {
  core::Value label = widget.get(prop::label());
  if (!label.is_string()) return std::nullopt;
  // One asterisk per glyph keeps the masked string as long as the real one, so focuspos is valid
  // in both; widths are then measured on the asterisks.
  if (widget.get(prop::password()).truthy()) return std::string(char_count(label.as_string()), '*');
  return label.as_string();
}

bool blink_visible() {
  // The cursor shows while the whole part of the clock is even: visible at 12.7, hidden at 13.2.
  // All focused labels therefore blink together.
  return static_cast<std::int64_t>(std::trunc(core::now)) % 2 == 0;
}

double sum_first(const std::vector<double>& widths, std::int64_t n) {
  // The clamp keeps the iterator in range when focuspos is negative or past the end. The initial
  // 0.0 matters: with an integer 0, accumulate would drop the fraction at each step.
  n = std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(widths.size()));
  return std::accumulate(widths.begin(), widths.begin() + n, 0.0);
}

// Lines of a wrapped label.  Each paragraph is wrapped alone and every paragraph but the last
// keeps its newline at the end of its last line, so that the lines' characters add up to the
// text's and a cursor index maps onto a line and back.
std::vector<std::string> wrapped_lines(const std::string& text, double w, const FontTable& fnt,
                                       int direction) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    // Given enough width, "ab\n\ncd" becomes "ab\n", "\n" and "cd". A text ending in a newline
    // yields one more, empty line, where the cursor can stand.
    std::string_view para = std::string_view(text).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> lines = direction == GUI_RIGHTTOLEFT
                                         ? string_split_width_rtl(para, w, fnt)
                                         : string_split_width(para, w, fnt);
    // An empty paragraph must still give a line, both to hold its newline and so that even an
    // empty text has a height.
    if (lines.empty()) lines.emplace_back();
    if (end != std::string::npos) lines.back() += '\n';
    for (std::string& l : lines) out.push_back(std::move(l));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The smallest i whose first i widths sum beyond xpos, else all of them.
std::int64_t position_in(const std::vector<double>& widths, double xpos) {
  double sum = 0.0;
  for (std::size_t i = 0; i <= widths.size(); ++i) {
    // With widths 10, 10, 10 and xpos 15, the sums 0 and 10 fail and 20 passes, giving 2. A
    // negative xpos gives 0 at once, since the empty sum already exceeds it.
    if (sum > xpos) return static_cast<std::int64_t>(i);
    if (i < widths.size()) sum += widths[i];
  }
  return static_cast<std::int64_t>(widths.size());
}

// Turns a press into its distance from where the aligned text starts, less 5, so that position_in
// rounds towards the nearer gap for glyphs about 10 wide. Centered with x 0, w 100 and tw 40, the
// text starts at 30, so a press at 42 gives 7.
double aligned_offset(int align, double ex, double x, double w, double tw) {
  if (align == GUI_ALIGNLEFT) return ex - x - 5;
  if (align == GUI_ALIGNCENTER) return ex - (x + w / 2 - tw / 2) - 5;
  return ex - x - w - 5 + tw;
}

// The part of a wrapped text that fits the label, with what is needed to turn a drawn line or its
// characters back into positions in the whole text.
struct Visible {
  std::vector<std::string> lines;  // the drawn lines, top first
  std::size_t dropped = 0;         // lines dropped above them
  std::int64_t dropped_chars = 0;  // characters in those lines
};

Visible visible_lines(const std::string& shown, double w, double h, double lh, bool focus,
                      const FontTable& fnt, int direction) {
  Visible v;
  std::vector<std::string> all = wrapped_lines(shown, w, fnt, direction);
  std::size_t fit = lh > 0 ? static_cast<std::size_t>(std::max(0.0, std::trunc(h / lh))) : 0;
  if (all.size() > fit && focus) {
    v.dropped = all.size() - fit;
    for (std::size_t i = 0; i < v.dropped; ++i) v.dropped_chars += char_count(all[i]);
    v.lines.assign(all.begin() + static_cast<std::ptrdiff_t>(v.dropped), all.end());
  } else if (all.size() > fit) {
    v.lines.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(fit));
  } else {
    v.lines = std::move(all);
  }
  return v;
}

// A wrapped label of height 0 takes the height of all its lines.
double wrapped_height(const Widget& widget, double h, const std::optional<std::string>& shown,
                      double w, double lh, const FontTable& fnt) {
  // A fixed height, or a label without text, is returned unchanged. Otherwise three lines of
  // height 20 give 60, and an empty string still gives one line.
  if (h != 0 || !shown) return h;
  return static_cast<double>(
             wrapped_lines(*shown, w, fnt, static_cast<int>(widget.integer(prop::direction())))
                 .size()) *
         lh;
}

// Callback properties start as false, so a value that is not a procedure is silently skipped.
void call_callback(const core::Value& cb, Gui& gui, Widget& widget, int type, double x, double y) {
  if (is_procedure(cb)) call_input(cb, gui, widget, type, x, y);
}

TablePtr add_label(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                   const core::Value& h, const core::Value& label, const FontTable& fnt,
                   const core::Value& color, const core::Value& bgcolor) {
  // The cursor starts behind the last character, or at 0 when the label is not a string.
  std::int64_t focuspos =
      label.is_string() ? static_cast<std::int64_t>(char_count(label.as_string())) : 0;
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::w, w},
                                {prop::h, h},
                                {prop::rounded, false},
                                {prop::font, font_value(fnt)},
                                {prop::label(), label},
                                {prop::callback, false},
                                {prop::aftercharcb(), false},
                                {prop::onfocuscb(), false},
                                {prop::color, color},
                                {prop::hidden, false},
                                {prop::direction(), GUI_LEFTTORIGHT},
                                {prop::password(), false},
                                {prop::enableinput(), false},
                                {prop::focus, false},
                                {prop::focuspos(), focuspos},
                                {prop::clearoninput(), false},
                                {prop::showstart(), false},
                                {prop::bgcolor, bgcolor},
                                {prop::align, GUI_ALIGNLEFT},
                                {prop::draw_handle, draw_handle(glgui_label_draw)},
                                {prop::input_handle, input_handle(glgui_label_input)},
                                {prop::update_handle, update_handle(glgui_label_update)}});
}

}  // namespace

TablePtr glgui_label(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                     const core::Value& h, const core::Value& label, const FontTable& fnt,
                     const core::Value& color, const core::Value& bgcolor) {
  return add_label(gui, x, y, w, h, label, fnt, color, bgcolor);
}

TablePtr glgui_inputlabel(Gui& gui, const core::Value& x, const core::Value& y,
                          const core::Value& w, const core::Value& h, const core::Value& label,
                          const FontTable& fnt, const core::Value& color,
                          const core::Value& bgcolor) {
  TablePtr widget = add_label(gui, x, y, w, h, label, fnt, color, bgcolor);
  // This flag lets a tap give the label focus. Key handling itself looks only at focus, so a plain
  // label that is given focus by other means also receives keys.
  glgui_widget_set(gui, *widget, prop::enableinput(), true);
  return widget;
}

TablePtr glgui_label_wrapped(Gui& gui, const core::Value& x, const core::Value& y,
                             const core::Value& w, const core::Value& h, const core::Value& label,
                             const FontTable& fnt, const core::Value& color,
                             const core::Value& bgcolor) {
  TablePtr widget = add_label(gui, x, y, w, h, label, fnt, color, bgcolor);
  // The two settings belong together: the flag makes the shared input handler work by lines, and
  // the new draw handler shows the text by lines.
  glgui_widget_set(gui, *widget, prop::wrapped_p(), true);
  glgui_widget_set(gui, *widget, prop::draw_handle, draw_handle(glgui_label_wrapped_draw));
  return widget;
}

void glgui_label_aligned_draw(double x, double y, double w, double h, std::string_view text,
                              const FontTable& fnt, core::PackedColor color, int align,
                              bool showstart) {
  if (align == GUI_ALIGNLEFT) {
    glgui_draw_text_left(x, y, w, h, text, fnt, color);
  } else if (align == GUI_ALIGNRIGHT) {
    glgui_draw_text_right(x, y, w, h, text, fnt, color);
  } else {
    // Any align value other than left or right ends up centered, and showstart matters only here.
    glgui_draw_text_center(x, y, w, h, text, fnt, color, showstart);
  }
}

// Reacts only to the label property. After an edit that put focuspos at 2 and set focusset, the
// cursor stays at 2; a program that sets "hello" without the mark moves it to 5.
void glgui_label_update(Gui& gui, Widget& widget, Prop name, const core::Value& value) {
  if (!(name == prop::label())) return;
  std::int64_t n = value.is_string() ? static_cast<std::int64_t>(char_count(value.as_string())) : 0;
  if (!widget.flag(prop::focusset())) {
    glgui_widget_set(gui, widget, prop::focuspos(), n);
  } else if (widget.integer(prop::focuspos()) > n) {
    // A kept cursor never stands beyond the new text.
    glgui_widget_set(gui, widget, prop::focuspos(), n);
  }
  // Cleared after every label change, so that a later one made by the program does not inherit the
  // kept cursor.
  glgui_widget_set(gui, widget, prop::focusset(), false);
}

void glgui_label_draw(Gui& gui, Widget& widget) {
  const FontTable* fnt = widget_font(widget, prop::font);
  if (!fnt) return;
  auto [x, y, w, h] = dyn_rect(gui, widget);
  double fh = glgui_fontheight(*fnt);
  if (h == 0) h = fh;
  bool rounded = widget.flag(prop::rounded);
  bool clearoninput = widget.flag(prop::clearoninput());
  core::PackedColor color = dyn_color(gui, widget, prop::color);
  std::optional<core::PackedColor> bgcolor =
      as_color(glgui_widget_get_dyn(gui, widget, prop::bgcolor));
  bool focus = widget.flag(prop::focus);
  bool showstart = widget.flag(prop::showstart());
  int align = static_cast<int>(widget.integer(prop::align, GUI_ALIGNLEFT));

  std::optional<std::string> shown = shown_text(widget);
  double tw = shown ? static_cast<double>(glgui_stringwidth(*shown, *fnt)) : 0.0;
  // A focused text too wide for its label is drawn flush right, so its end stays in view while
  // typing. showstart turns this off.
  int eff =
      (focus && align != GUI_ALIGNRIGHT && !showstart && shown && tw > w) ? GUI_ALIGNRIGHT : align;
  if (bgcolor) draw_box_rounded_if(rounded, x, y, w, h, *bgcolor);
  if (shown && clearoninput) {
    // The white box covers just the text. With w 100 and tw 40 it is shifted by 0, 60 or 30 for
    // left, right or center; text wider than the label fills the full width with no shift.
    double sw = std::min(tw, w);
    double off = align == GUI_ALIGNLEFT ? 0.0 : align == GUI_ALIGNRIGHT ? w - sw : (w - sw) / 2;
    glgui_draw_box(x + off, y, sw, h, core::White);
  }
  if (shown) {
    glgui_label_aligned_draw(rounded ? x + 5 : x, y, rounded ? w - 10 : w, h, *shown, *fnt,
                             clearoninput ? core::Black : color, eff, showstart);
  }
  // Drawn after the text so that it lies on top. A label without text still gets a cursor, at
  // offset 0.
  if (focus && blink_visible()) {
    std::vector<double> widths =
        shown ? glgui_stringwidth_lst(*shown, *fnt) : std::vector<double>{};
    if (widths.empty()) widths = {0.0};
    double blinkpos = sum_first(widths, widget.integer(prop::focuspos()));
    double cx = eff == GUI_ALIGNLEFT     ? x + blinkpos
                : eff == GUI_ALIGNCENTER ? x + w / 2 + blinkpos - tw / 2
                                         : x + w + blinkpos - tw;
    glgui_draw_box(cx, y + (h - fh) / 2, 1, fh, color);
  }
}

void glgui_label_wrapped_draw(Gui& gui, Widget& widget) {
  const FontTable* fnt = widget_font(widget, prop::font);
  if (!fnt) return;
  auto [x, y, w, h] = dyn_rect(gui, widget);
  bool focus = widget.flag(prop::focus);
  std::optional<std::string> shown = shown_text(widget);
  double lh = shown ? glgui_fontheight(*fnt) : 0.0;
  bool rounded = widget.flag(prop::rounded);
  core::PackedColor color = dyn_color(gui, widget, prop::color);
  std::optional<core::PackedColor> bgcolor =
      as_color(glgui_widget_get_dyn(gui, widget, prop::bgcolor));
  int align = static_cast<int>(widget.integer(prop::align, GUI_ALIGNLEFT));
  int direction = static_cast<int>(widget.integer(prop::direction(), GUI_LEFTTORIGHT));
  // Must come before the background box and the line fitting, which both need the final height.
  h = wrapped_height(widget, h, shown, w, lh, *fnt);
  if (bgcolor) draw_box_rounded_if(rounded, x, y, w, h, *bgcolor);
  if (!shown) return;
  Visible vis = visible_lines(*shown, w, h, lh, focus, *fnt, direction);
  // Clamped to the shown text, so that a focuspos past its end still finds the last line below.
  std::int64_t fp = std::clamp<std::int64_t>(widget.integer(prop::focuspos()), 0,
                                             static_cast<std::int64_t>(char_count(*shown)));
  bool cursor = focus && blink_visible();
  // Starts past the dropped lines, so c is the index in the whole text of the current line's first
  // character. A cursor within a dropped line matches no drawn line and isn't shown.
  std::int64_t c = vis.dropped_chars;
  // y grows upwards: the first line sits at the top edge and each further one is lh lower.
  double ly = y + h - lh;
  for (std::size_t i = 0; i < vis.lines.size(); ++i, ly -= lh) {
    const std::string& line = vis.lines[i];
    glgui_label_aligned_draw(rounded ? x + 5 : x, ly, rounded ? w - 10 : w, lh, line, *fnt, color,
                             align);
    auto len = static_cast<std::int64_t>(char_count(line));
    bool last = i + 1 == vis.lines.size();
    // A position on a line boundary belongs to the next line, and only the last line accepts its
    // own end. For "ab\ncd" the lines hold 3 and 2 characters: cursor 2 is before the newline, 3
    // starts the second line and 5 ends it.
    if (cursor && c <= fp && (fp < c + len || (last && fp <= c + len))) {
      std::vector<double> widths = glgui_stringwidth_lst(line, *fnt);
      double lw = static_cast<double>(glgui_stringwidth(line, *fnt));
      double p = sum_first(widths, fp - c);
      double cx = align == GUI_ALIGNLEFT     ? x + p
                  : align == GUI_ALIGNCENTER ? x + w / 2 + p - lw / 2
                                             : x + w + p - lw;
      glgui_draw_box(cx, ly, 1, lh, color);
    }
    c += len;
  }
}

namespace {

// Where a press on a focused label puts the cursor.
std::int64_t press_position(const Widget& widget, const std::string& shown, const FontTable& fnt,
                            double x, double y, double w, double h, double ex, double ey) {
  int align = static_cast<int>(widget.integer(prop::align, GUI_ALIGNLEFT));
  if (!widget.flag(prop::wrapped_p())) {
    double tw = static_cast<double>(glgui_stringwidth(shown, fnt));
    int eff =
        (widget.flag(prop::focus) && align != GUI_ALIGNRIGHT && tw > w) ? GUI_ALIGNRIGHT : align;
    return position_in(glgui_stringwidth_lst(shown, fnt), aligned_offset(eff, ex, x, w, tw));
  }
  int direction = static_cast<int>(widget.integer(prop::direction(), GUI_LEFTTORIGHT));
  double lh = glgui_fontheight(fnt);
  // Needed only for the number of dropped lines; the character counts below use the full list, so
  // the result is an index in the whole text.
  Visible vis = visible_lines(shown, w, h, lh, widget.flag(prop::focus), fnt, direction);
  std::vector<std::string> all = wrapped_lines(shown, w, fnt, direction);
  if (all.empty()) return 0;
  auto line = static_cast<std::int64_t>(
      std::max(0.0, std::floor((y + h - ey) / lh) + static_cast<double>(vis.dropped)));
  // A press below the last line counts as one on that line, moved to the side where its text ends.
  if (line >= static_cast<std::int64_t>(all.size())) {
    line = static_cast<std::int64_t>(all.size()) - 1;
    ex = direction == GUI_RIGHTTOLEFT ? x : x + w;
  }
  std::int64_t before = 0;
  for (std::int64_t i = 0; i < line; ++i) before += static_cast<std::int64_t>(char_count(all[i]));
  const std::string& text = all[static_cast<std::size_t>(line)];
  double tw = static_cast<double>(glgui_stringwidth(text, fnt));
  return before +
         position_in(glgui_stringwidth_lst(text, fnt), aligned_offset(align, ex, x, w, tw));
}

// Start and end (character indices) of the display line holding the cursor.
std::pair<std::int64_t, std::int64_t> cursor_line(const Widget& widget, const std::string& text,
                                                  const FontTable& fnt, double w, std::int64_t fp) {
  int direction = static_cast<int>(widget.integer(prop::direction(), GUI_LEFTTORIGHT));
  std::vector<std::string> all = wrapped_lines(text, w, fnt, direction);
  std::int64_t c = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    auto len = static_cast<std::int64_t>(char_count(all[i]));
    // For "ab\ncd", position 3 fails 3 < 3 on the first line and falls in the second, giving 3 and
    // 5. The last line takes whatever remains, including the end of the text.
    if (fp < c + len || i + 1 == all.size()) return {c, c + len};
    c += len;
  }
  return {0, 0};
}

}  // namespace

bool glgui_label_input(Gui& gui, Widget& widget, int type, double mx, double my) {
  double x = std::trunc(dyn_number(gui, widget, prop::x));
  double y = std::trunc(dyn_number(gui, widget, prop::y));
  double w = std::trunc(dyn_number(gui, widget, prop::w));
  double h = std::trunc(dyn_number(gui, widget, prop::h));
  const FontTable* fnt = widget_font(widget, prop::font);
  std::optional<std::string> shown = shown_text(widget);
  if (h == 0 && fnt) {  // as drawn: one line, or all the lines of a wrapped label
    double lh = glgui_fontheight(*fnt);
    h = std::trunc(widget.flag(prop::wrapped_p()) ? wrapped_height(widget, 0, shown, w, lh, *fnt)
                                                  : lh);
  }
  double ex = std::trunc(mx), ey = std::trunc(my);
  bool inside = ex > x && ex < x + w + 5 && ey > y && ey < y + h;
  bool enableinput = widget.flag(prop::enableinput());
  // Read before the release below can grant focus, so onfocuscb runs only when focus is gained,
  // and a press moves the cursor only in a label that already had it.
  bool had_focus = widget.flag(prop::focus);

  if (enableinput && inside && type == core::EVENT_BUTTON1UP) {
    // Focus is cleared globally first and then set here, which leaves this label as its holder.
    glgui_widget_setglobal(gui, prop::focus, false);
    glgui_widget_set(gui, widget, prop::focus, true);
    if (!had_focus) call_callback(widget.get(prop::onfocuscb()), gui, widget, type, mx, my);
  }

  if (shown && fnt && inside && had_focus && type == core::EVENT_BUTTON1DOWN) {
    glgui_widget_set(gui, widget, prop::focuspos(),
                     press_position(widget, *shown, *fnt, x, y, w, h, ex, ey));
  }

  if (had_focus && type == core::EVENT_KEYRELEASE) {
    core::Value label = widget.get(prop::label());
    std::string text = (!label.is_string() || widget.flag(prop::clearoninput()))
                           ? std::string()
                           : label.as_string();
    Codes codes = glgui_string_to_glyphs(text);
    auto len = static_cast<std::int64_t>(codes.size());
    std::int64_t fp = std::clamp<std::int64_t>(widget.integer(prop::focuspos()), 0, len);
    // For key events the x argument carries the key code, not a coordinate.
    int k = static_cast<int>(mx);
    auto set_focuspos = [&](std::int64_t p) { glgui_widget_set(gui, widget, prop::focuspos(), p); };
    auto mark = [&] { glgui_widget_set(gui, widget, prop::focusset(), true); };
    bool wrapped = widget.flag(prop::wrapped_p());
    switch (k) {
      case core::EVENT_KEYLEFT:
        set_focuspos(std::max<std::int64_t>(0, fp - 1));
        break;
      case core::EVENT_KEYRIGHT:
        set_focuspos(std::min(len, fp + 1));
        break;
      case core::EVENT_KEYHOME:
        // Lines can't be measured without a font, so Home then goes to the start of the whole
        // text, as it does in an unwrapped label.
        set_focuspos(wrapped && fnt ? cursor_line(widget, text, *fnt, w, fp).first : 0);
        // Home changes no text, but the label is still written back below; without the mark that
        // update would send the cursor to the end.
        mark();
        break;
      case core::EVENT_KEYEND:
        set_focuspos(wrapped && fnt ? cursor_line(widget, text, *fnt, w, fp).second : len);
        mark();
        break;
      case core::EVENT_KEYENTER:
        call_callback(widget.get(prop::callback), gui, widget, type, k, my);
        // After Enter a focused label without enableinput is emptied; an input label keeps its
        // text.
        if (!enableinput) codes.clear();
        break;
      case core::EVENT_KEYBACKSPACE:
        // Removes the character before the cursor: "abc" with the cursor at 2 becomes "ac" with
        // the cursor at 1. At position 0 nothing is removed.
        if (len > 0 && fp > 0) {
          codes.erase(codes.begin() + (fp - 1));
          set_focuspos(fp - 1);
        }
        mark();
        break;
      case core::EVENT_KEYDELETE:
        // Removes the character after the cursor, which stays put. If there is none, the cursor is
        // already at the end, so the mark isn't needed.
        if (len > 0 && fp < len) {
          codes.erase(codes.begin() + fp);
          mark();
        }
        break;
      default:
        // Codes up to 31 without a case above are control codes and insert nothing.
        if (k > 31) {
          codes.insert(codes.begin() + fp, k);
          set_focuspos(fp + 1);
          mark();
        }
        break;
    }
    std::string edited = glgui_glyphs_to_string(codes);
    glgui_widget_set(gui, widget, prop::clearoninput(), false);
    // Left and right skip the write because they set no mark: the update would undo the move by
    // sending the cursor to the end.
    if (k != core::EVENT_KEYLEFT && k != core::EVENT_KEYRIGHT)
      glgui_widget_set(gui, widget, prop::label(), edited);
    // Runs only if the number of characters changed, so not for cursor moves, and only after the
    // label holds the new text.
    if (static_cast<std::int64_t>(codes.size()) != len)
      call_callback(widget.get(prop::aftercharcb()), gui, widget, type, k, my);
    core::Value password = widget.get(prop::password());
    // With password 4, the key release that brings the text to four characters calls callback
    // while the label still holds them, and then empties it for the next entry.
    if (is_procedure(widget.get(prop::callback)) && password.is_number() &&
        static_cast<double>(codes.size()) == password.as_number()) {
      call_callback(widget.get(prop::callback), gui, widget, type, k, my);
      glgui_widget_set(gui, widget, prop::label(), std::string());
    }
  }
  return enableinput && inside;
}

}  // namespace gui
