/*
 * Shows an on-screen keyboard and turns taps into key press and release events sent through
 * glgui_event_push. A layout is a list of pages, a page a list of rows from the top down, and a
 * row a list of keys with widths in columns. The toggle and shift flags on the widget select the
 * page; input changes them and drawing reads them. keypad_render and keypad_lookup work out key
 * positions separately and must agree. keypad_startup has to run before a keypad is made from a
 * built-in layout, because the widget stores a copy.
 */
#include "gui/widgets/keypad.h"

#include <cmath>
#include <memory>
#include <utility>

#include "core/app_state.h"
#include "core/color_mix.h"
#include "core/events.h"
#include "gui/primitives.h"
#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/basic_common.h"

namespace gui {

// Called with the event type, the character code and 0; while it is empty, key events are dropped.
std::function<void(int, int, int)> glgui_event_push;

// Empty until keypad_startup fills them. A keypad made from an empty layout draws only its
// background.
KeypadLayout keypad_numeric, keypad_numfloat, keypad_numcolon, keypad_numdash, keypad_calculator,
    keypad_default, keypad_simplified, keypad_email;

namespace prop {
// Each accessor here builds its key on the first call and returns the same one afterwards, so none
// depends on the order in which global objects are initialised.
Prop fnt() {
  static const Prop p("fnt");
  return p;
}
Prop toggle() {
  static const Prop p("toggle");
  return p;
}
Prop shift() {
  static const Prop p("shift");
  return p;
}
// The code of the lit character key, or false for none.
Prop highlight() {
  static const Prop p("highlight");
  return p;
}
Prop floatinghighlight() {
  static const Prop p("floatinghighlight");
  return p;
}
// Set by a release and used up by the next draw, which clears the highlight after showing it.
Prop removehighlight() {
  static const Prop p("removehighlight");
  return p;
}
// False, or a true value to hide the keypad when the return key is released; a procedure is also
// called then.
Prop hideonreturn() {
  static const Prop p("hideonreturn");
  return p;
}
// When a shift key was last pressed, to recognise a double tap; it starts as the creation time.
Prop shiftstarttime() {
  static const Prop p("shiftstarttime");
  return p;
}
// Caps lock: shift stays on after a character is typed.
Prop persistcap() {
  static const Prop p("persistcap");
  return p;
}
Prop keypad() {
  static const Prop p("keypad");
  return p;
}
Prop btcolor() {
  static const Prop p("btcolor");
  return p;
}
Prop fgcolor() {
  static const Prop p("fgcolor");
  return p;
}
}  // namespace prop

KeypadKey keypad_key(char c) {
  return KeypadKey{keypad_char(c), std::string(1, c), 1.0, std::nullopt};
}

// width counts columns, not pixels. Without a color the key takes the keypad's btcolor.
KeypadKey keypad_key(KeypadCommand command, KeyLegend legend, double width,
                     std::optional<core::PackedColor> color) {
  return KeypadKey{command, std::move(legend), width, color};
}

KeypadCommand keypad_keycmd(const KeypadKey& key) {
  return key.command;
}
const KeyLegend& keypad_keyimage(const KeypadKey& key) {
  return key.legend;
}
double keypad_keywidth(const KeypadKey& key) {
  return key.width;
}
core::PackedColor keypad_keycolor(const KeypadKey& key, core::PackedColor btcolor) {
  return key.color.value_or(btcolor);
}
// The sum is in columns; a row narrower than the first one is centred by the renderer.
double keypad_rowwidth(const KeypadRow& row) {
  double sum = 0.0;
  for (const KeypadKey& k : row) sum += k.width;
  return sum;
}

core::Value keypad_layout_value(const KeypadLayout& layout) {
  return core::Value::native(std::make_shared<KeypadLayout>(layout));
}

// Null when v holds no layout. The pointer owns nothing and is valid only while some Value still
// holds the layout.
const KeypadLayout* as_keypad_layout(const core::Value& v) {
  return v.as_native<KeypadLayout>().get();
}

namespace {

// Shift and toggle change the page instead of sending a character, so their code is just 0.
constexpr KeypadCommand kShift{KeyCommand::Shift, 0};
constexpr KeypadCommand kToggle{KeyCommand::Toggle, 0};

KeypadRow chars(std::string_view s) {
  KeypadRow row;
  for (char c : s) row.push_back(keypad_key(c));
  return row;
}
KeypadKey del(double width = 1.0) {
  return keypad_key(keypad_char(delchar), glgui_keypad_delete_img, width);
}
KeypadKey ret(double width = 1.0) {
  return keypad_key(keypad_char(retchar), glgui_keypad_return_img, width);
}
// For keys whose legend differs from the character sent, such as 'X' shown as "MC", or whose width
// is not one column.
KeypadKey labelled(char c, std::string legend, double width = 1.0) {
  return keypad_key(keypad_char(c), std::move(legend), width);
}
KeypadRow operator+(KeypadRow a, const KeypadRow& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The widths add up to 1.5 + 1 + 4 + 1 + 1.5 = 9 columns, so under a ten-key first row it is
// centred with half a column free on each side.
KeypadRow bottom_row(const ImageDescriptor& toggle_img, char comma) {
  return {keypad_key(kToggle, toggle_img, 1.5), keypad_key(comma), labelled(' ', " ", 4.0),
          keypad_key('.'), ret(1.5)};
}

// Both cases must keep the shift key in the same place: its press switches the page at once, and
// the release is then looked up on the new page, where it has to hit shift again to keep it on.
KeypadPage letters(bool upper, char comma) {
  const ImageDescriptor& shift_img = upper ? glgui_keypad_shift_on_img : glgui_keypad_shift_img;
  return {chars(upper ? "QWERTYUIOP" : "qwertyuiop"), chars(upper ? "ASDFGHJKL" : "asdfghjkl"),
          KeypadRow{keypad_key(kShift, shift_img, 1.5)} + chars(upper ? "ZXCVBNM" : "zxcvbnm") +
              KeypadRow{del(1.5)},
          bottom_row(glgui_keypad_toggle_img, comma)};
}

// The first row sets three columns, so the widths in row4 should add up to 3, as in 0.5 + 0.5 + 1
// + 1.
KeypadLayout numeric_pad(std::string_view r1, std::string_view r3, KeypadRow row4) {
  return {{chars(r1), chars("456"), chars(r3), std::move(row4)}};
}

}  // namespace

// Legends copy the image descriptors, so the key images must be set before this runs.
void keypad_startup() {
  keypad_numeric = numeric_pad("123", "789", {del(), keypad_key('0'), ret()});
  keypad_numfloat =
      numeric_pad("123", "789", {del(0.5), labelled('.', ".", 0.5), keypad_key('0'), ret()});
  keypad_numcolon =
      numeric_pad("789", "123", {del(0.5), labelled(':', ":", 0.5), keypad_key('0'), ret()});
  keypad_numdash =
      numeric_pad("789", "123", {del(0.5), labelled('-', "-", 0.5), keypad_key('0'), ret()});
  // The memory and sign keys send plain letters (X, Y, Z, S), which the receiver has to interpret.
  keypad_calculator = {{
      {keypad_key('C'), labelled('X', "MC"), labelled('Y', "MR"), labelled('Z', "M+")},
      {del(), labelled('S', "+/-"), keypad_key('%'), keypad_key('/')},
      chars("789") + KeypadRow{labelled('*', "X")},
      chars("456-"),
      chars("123+"),
      {labelled('0', "0", 2.0), keypad_key('.'),
       keypad_key(keypad_char('='), std::string("="), 1.0, core::DarkOrange)},
  }};
  KeypadRow symbols_bottom = bottom_row(glgui_keypad_toggleChar_img, ',');
  // On the symbol pages the shift key is labelled with a sample of the page it leads to.
  KeypadPage symbols = {chars("1234567890"), chars("@#$%&()-\\"),
                        KeypadRow{keypad_key(kShift, std::string("*-+"), 1.5)} + chars("!;:'\"?/") +
                            KeypadRow{del(1.5)},
                        symbols_bottom};
  KeypadPage more_symbols = {chars("1234567890"), chars("^[]{}<>"),
                             KeypadRow{keypad_key(kShift, std::string("@#$"), 1.5)} +
                                 chars("*-+=_~|") + KeypadRow{del(1.5)},
                             symbols_bottom};
  // The order is fixed by page_number: lower case, upper case, symbols, more symbols.
  keypad_default = {letters(false, ','), letters(true, ','), symbols, more_symbols};
  // Three pages only. The symbol page has no shift key and toggling clears shift, so taps do not
  // lead to a fourth.
  keypad_simplified = {letters(false, ','),
                       letters(true, ','),
                       {chars("1234567890"), chars("@#$%&*-+()"),
                        chars("!\"':;/?") + KeypadRow{del(1.5)}, symbols_bottom}};
  keypad_email = {letters(false, '@'),
                  letters(true, '@'),
                  {chars("1234567890"), chars("!#$%^&*{}"), chars("-_=+/?'|~") + KeypadRow{del()},
                   bottom_row(glgui_keypad_toggleChar_img, '@')}};
}

namespace {

std::optional<int> highlight_of(const Widget& widget) {
  core::Value v = widget.get(prop::highlight());
  if (!v.is_integer()) return std::nullopt;
  return static_cast<int>(v.as_integer());
}

// Toggle adds 2 and shift adds 1, so toggle with shift gives page 3.
int page_number(const Widget& widget) {
  return (widget.flag(prop::toggle()) ? 2 : 0) + (widget.flag(prop::shift()) ? 1 : 0);
}

// The page in use; a page the layout lacks falls back to page 0.
const KeypadPage* page_of(const KeypadLayout* layout, int npad) {
  // Null means there is nothing to draw or hit, and callers test for it.
  if (!layout || layout->empty()) return nullptr;
  if (npad < 0 || static_cast<std::size_t>(npad) >= layout->size()) npad = 0;
  return &(*layout)[static_cast<std::size_t>(npad)];
}

void draw_legend(double x, double y, double w, double h, const KeyLegend& legend,
                 const FontTable& fnt, core::PackedColor color) {
  if (const auto* s = std::get_if<std::string>(&legend)) {
    glgui_draw_text_center(x, y, w, h, *s, fnt, color);
  } else {
    glgui_draw_pixmap_center(x, y, w, h, std::get<ImageDescriptor>(legend), color);
  }
}

// A character key with code 0 is drawn and found like the others, but input pushes no event for it
// and does not light it.
bool sends_character(const KeypadCommand& cmd) {
  return cmd.kind == KeyCommand::Character && cmd.code != 0;
}

}  // namespace

// Draws one key and returns its full width, by which the caller moves on to the next. The face is
// inset by 2 at the sides and 3 above and below, which makes the gaps: a key of 1.5 columns of 32
// takes 48 and has a face 44 wide.
double keypad_renderkey(double x, double y, double wchar, double h, const KeypadKey& key,
                        const FontTable& fnt, std::optional<int> highlight, bool floatinghighlight,
                        bool rounded, core::PackedColor btcolor, core::PackedColor fgcolor,
                        bool persistcap) {
  double kw = keypad_keywidth(key) * wchar;
  KeypadCommand cmd = keypad_keycmd(key);
  // While caps lock is on, the lock picture replaces the legend of the shift key.
  KeyLegend legend = (cmd.kind == KeyCommand::Shift && persistcap)
                         ? KeyLegend(glgui_keypad_shift_lock_img)
                         : keypad_keyimage(key);
  // Matched by code, so keys sharing a code on one page light together.
  bool lit = highlight && cmd.kind == KeyCommand::Character && cmd.code == *highlight;
  core::PackedColor face = lit ? core::White : keypad_keycolor(key, btcolor);
  draw_box_rounded_if(rounded, x + 2, y + 3, kw - 4, h - 6, face);
  draw_legend(x, y, kw, h, legend, fnt, lit ? core::Black : fgcolor);
  // An enlarged preview above the key. With y 0 and h 40 its box runs from 41 to 99, over the row
  // above or past the keypad's top for the first row.
  if (lit && floatinghighlight) {
    glgui_draw_box(x + 1, y + h + 1, kw - 2, 1.5 * h - 2, core::White);
    draw_legend(x, y + 1.5 * h, kw, h, legend, fnt, core::Black);
  }
  return kw;
}

void keypad_render(double x, double y, double w, double h, const KeypadPage& page,
                   const FontTable& fnt, std::optional<int> highlight, bool floatinghighlight,
                   bool rounded, core::PackedColor btcolor, core::PackedColor fgcolor,
                   bool persistcap) {
  // An empty first row would make the column width a division by zero.
  if (page.empty() || page.front().empty()) return;
  // Columns are the number of keys in the first row, not the sum of their widths.
  double ncols = static_cast<double>(page.front().size());
  double nrows = static_cast<double>(page.size());
  double wchar = w / ncols, hchar = h / nrows;
  // Going from the top row down matters: a floating preview reaches up into rows already drawn, so
  // they cannot paint over it.
  for (std::size_t r = 0; r < page.size(); ++r) {
    double ry = y + (nrows - 1 - static_cast<double>(r)) * hchar;
    // With w 320 and ten columns, wchar is 32 and a nine-column row starts 16 in from the left.
    double xx = x + (w - wchar * keypad_rowwidth(page[r])) / 2.0;
    for (const KeypadKey& key : page[r]) {
      xx += keypad_renderkey(xx, ry, wchar, hchar, key, fnt, highlight, floatinghighlight, rounded,
                             btcolor, fgcolor, persistcap);
    }
  }
}

// Repeats the layout arithmetic of keypad_render, so a change to one needs the same change in the
// other. The result points into page and lives no longer than it.
const KeypadKey* keypad_lookup(double px, double py, double x, double y, double w, double h,
                               const KeypadPage& page) {
  if (page.empty() || page.front().empty()) return nullptr;
  if (!(py > y && py < y + h)) return nullptr;
  double ncols = static_cast<double>(page.front().size());
  double nrows = static_cast<double>(page.size());
  double wchar = w / ncols, hchar = h / nrows;
  // Counts rows from the top while y grows upwards. With four rows of 50, a point 170 up gives
  // floor(3.4) = 3 and so row 0. The check that follows also catches rounding at the edges.
  auto r = static_cast<std::int64_t>(std::trunc(nrows - 1 - std::floor((py - y) / hchar)));
  if (r < 0 || r >= static_cast<std::int64_t>(page.size())) return nullptr;
  const KeypadRow& row = page[static_cast<std::size_t>(r)];
  double xx = x + (w - wchar * keypad_rowwidth(row)) / 2.0;
  for (const KeypadKey& key : row) {
    double kw = wchar * keypad_keywidth(key);
    // The whole cell counts, including the gap around the face, but a point exactly on the border
    // between two keys hits neither.
    if (px > xx && px < xx + kw) return &key;
    xx += kw;
  }
  return nullptr;
}

namespace {

// The layout is copied into the widget, so later changes to the caller's layout do not reach it.
TablePtr add_keypad(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                    const core::Value& h, const FontTable& fnt, const KeypadLayout& layout) {
  return glgui_widget_add(gui, {{prop::x, x},
                                {prop::y, y},
                                {prop::w, w},
                                {prop::h, h},
                                {prop::fnt(), font_value(fnt)},
                                {prop::hidden, false},
                                {prop::toggle(), false},
                                {prop::shift(), false},
                                {prop::highlight(), false},
                                {prop::floatinghighlight(), true},
                                {prop::removehighlight(), false},
                                {prop::hideonreturn(), false},
                                {prop::armed, false},
                                {prop::shiftstarttime(), core::now},
                                {prop::persistcap(), false},
                                {prop::keypad(), keypad_layout_value(layout)},
                                {prop::bgcolor, color_value(core::color_fade(core::Black, 0.5))},
                                {prop::btcolor(), color_value(core::color_shade(core::White, 0.5))},
                                {prop::fgcolor(), color_value(core::White)},
                                {prop::rounded, true},
                                {prop::draw_handle, draw_handle(glgui_keypad_draw)},
                                {prop::input_handle, input_handle(glgui_keypad_input)}});
}

void push(int type, int code) {
  if (glgui_event_push) glgui_event_push(type, code, 0);
}

}  // namespace

TablePtr glgui_keypad(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                      const core::Value& h, const FontTable& fnt) {
  return add_keypad(gui, x, y, w, h, fnt, keypad_default);
}

TablePtr glgui_keypad(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                      const core::Value& h, const FontTable& fnt, const KeypadLayout& layout) {
  return add_keypad(gui, x, y, w, h, fnt, layout);
}

void glgui_keypad_draw(Gui& gui, Widget& widget) {
  const auto [x, y, w, h] = dyn_rect(gui, widget);
  const KeypadLayout* layout = as_keypad_layout(glgui_widget_get_dyn(gui, widget, prop::keypad()));
  const FontTable* fnt = as_font(glgui_widget_get_dyn(gui, widget, prop::fnt()));
  std::optional<core::PackedColor> bgcolor = as_color(widget.get(prop::bgcolor));
  bool shift = widget.flag(prop::shift());
  bool persistcap = widget.flag(prop::persistcap());
  // Caps lock cannot outlast shift. The toggle key clears only shift, so the lock left behind is
  // dropped here.
  if (persistcap && !shift) {
    glgui_widget_set(gui, widget, prop::persistcap(), false);
    persistcap = false;
  }
  if (bgcolor) glgui_draw_box(x, y, w, h, *bgcolor);
  const KeypadPage* page = page_of(layout, page_number(widget));
  if (page && fnt) {
    keypad_render(x, y, w, h, *page, *fnt, highlight_of(widget),
                  widget.flag(prop::floatinghighlight()), widget.flag(prop::rounded),
                  widget_color(widget, prop::btcolor(), core::color_shade(core::White, 0.5)),
                  widget_color(widget, prop::fgcolor(), core::White), persistcap);
  }
  // Done after rendering, so a key pressed and released between two draws is still shown lit once.
  if (widget.flag(prop::removehighlight())) {
    glgui_widget_set(gui, widget, prop::highlight(), false);
    glgui_widget_set(gui, widget, prop::removehighlight(), false);
  }
}

// Flags and page are read once at the start, so the decisions below rest on the state before this
// event, even after set has changed a property.
bool glgui_keypad_input(Gui& gui, Widget& widget, int type, double px, double py) {
  const WidgetRect r = dyn_rect(gui, widget);
  const KeypadLayout* layout = as_keypad_layout(glgui_widget_get_dyn(gui, widget, prop::keypad()));
  bool shift = widget.flag(prop::shift());
  bool toggle = widget.flag(prop::toggle());
  core::Value hideonreturn = widget.get(prop::hideonreturn());
  bool armed = widget.flag(prop::armed);
  bool persistcap = widget.flag(prop::persistcap());
  std::optional<double> shiftstarttime = widget.number_opt(prop::shiftstarttime());
  int npad = page_number(widget);
  const KeypadPage* page = page_of(layout, npad);
  const KeypadKey* key = page ? keypad_lookup(px, py, r.x, r.y, r.w, r.h, *page) : nullptr;
  bool inside = r.inside(px, py);
  std::optional<KeypadCommand> cmd;
  if (key) cmd = keypad_keycmd(*key);
  auto set = [&](Prop p, core::Value v) { glgui_widget_set(gui, widget, p, std::move(v)); };

  if (type == core::EVENT_BUTTON1DOWN) {
    if (cmd && cmd->kind == KeyCommand::Shift) {
      // From lower case, a first press turns shift on, a second within 0.3 seconds locks it, and a
      // third clears both. Locking works only on pages 0 and 1; on the symbol pages a press just
      // flips between 2 and 3.
      if (persistcap) {
        set(prop::shift(), !shift);
        set(prop::persistcap(), false);
      } else if (shiftstarttime && core::now - *shiftstarttime < 0.3 && npad < 2) {
        set(prop::shift(), true);
        set(prop::persistcap(), true);
      } else {
        set(prop::shift(), !shift);
      }
      set(prop::shiftstarttime(), core::now);
    } else if (cmd && cmd->kind == KeyCommand::Toggle) {
      set(prop::toggle(), !toggle);
      set(prop::shift(), false);
    } else if (cmd && sends_character(*cmd)) {
      // The press event goes out at once, without waiting for the release.
      push(core::EVENT_KEYPRESS, cmd->code);
      set(prop::highlight(), cmd->code);
    }
    // Arms anywhere inside, also between keys, so the release is handled even if no key was hit.
    if (inside) set(prop::armed, true);
  } else if (type == core::EVENT_BUTTON1UP) {
    if (armed) {
      set(prop::armed, false);
      set(prop::removehighlight(), true);
      // Unlocked shift lasts for one key: a release on a letter page turns it off. A release on
      // the shift key itself is exempt, or it would undo the shift its own press just set.
      bool on_shift = cmd && cmd->kind == KeyCommand::Shift;
      if (!persistcap && npad < 2 && !on_shift) set(prop::shift(), false);
      if (hideonreturn.truthy() && cmd && *cmd == keypad_char(retchar)) {
        set(prop::hidden, true);
        // Called without arguments, after the keypad is hidden and before the release event is
        // pushed.
        if (hideonreturn.is_procedure()) hideonreturn.call({});
      }
      if (cmd && sends_character(*cmd)) push(core::EVENT_KEYRELEASE, cmd->code);
    }
  } else if (type == core::EVENT_MOTION) {
    // Sliding moves the highlight to the key underneath but pushes no event. A slide that began
    // with no highlight, as on shift, does not start one.
    if (highlight_of(widget) && armed && cmd && sends_character(*cmd))
      set(prop::highlight(), cmd->code);
  }
  // A row wider than the first sticks out at the sides, so a key can be hit outside the widget's
  // rectangle.
  return key != nullptr || inside;
}

}  // namespace gui
