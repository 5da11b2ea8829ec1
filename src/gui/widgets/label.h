#pragma once
// Labels: one-line text, input labels (a text field edited by key releases, with a blinking
// cursor) and wrapped labels (several lines broken at the widget width).  One widget kind;
// an input label whose `password` is a number N is a PIN field that hands its text to the
// callback once N characters are in.  Main thread only; nothing is checked (a label's text is
// a string or false, its font a FontTable).
#include <string_view>

#include "core/color.h"
#include "gui/text.h"
#include "gui/widget.h"

namespace gui {

namespace prop {
// The label's own property names (interned on first use).
Prop label();
Prop aftercharcb();
Prop onfocuscb();
Prop direction();
Prop password();
Prop enableinput();
Prop focuspos();
Prop clearoninput();
Prop showstart();
Prop focusset();
Prop wrapped_p();
}  // namespace prop

// label is a string, or false (core::Value(false)) for none.
TablePtr glgui_label(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                     const core::Value& h, const core::Value& label, const FontTable& fnt,
                     const core::Value& color, const core::Value& bgcolor = core::Value(false));
TablePtr glgui_inputlabel(Gui& gui, const core::Value& x, const core::Value& y,
                          const core::Value& w, const core::Value& h, const core::Value& label,
                          const FontTable& fnt, const core::Value& color,
                          const core::Value& bgcolor = core::Value(false));
TablePtr glgui_label_wrapped(Gui& gui, const core::Value& x, const core::Value& y,
                             const core::Value& w, const core::Value& h, const core::Value& label,
                             const FontTable& fnt, const core::Value& color,
                             const core::Value& bgcolor = core::Value(false));

void glgui_label_draw(Gui& gui, Widget& widget);
void glgui_label_wrapped_draw(Gui& gui, Widget& widget);
bool glgui_label_input(Gui& gui, Widget& widget, int type, double x, double y);
void glgui_label_update(Gui& gui, Widget& widget, Prop name, const core::Value& value);

// One line of text in the box, left, right or (any other align) centred; only the centred
// form keeps the text's beginning (showstart) when it is too wide.
void glgui_label_aligned_draw(double x, double y, double w, double h, std::string_view text,
                              const FontTable& fnt, core::PackedColor color, int align,
                              bool showstart = false);

}  // namespace gui
