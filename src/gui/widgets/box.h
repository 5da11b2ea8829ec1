#pragma once
// The box: a filled rectangle, plain or rounded, that reports taps (press then release inside).
// The draggable box: the same rectangle with a drag detector that reports, on release, how far
// the pointer travelled (offsetx / offsety) and never moves itself.  Main thread only; nothing
// is checked.  Callbacks are input handles (gui widget type x y), wrapped with input_handle()
// or a core procedure; any other value means none.
#include "core/color.h"
#include "gui/widget.h"

namespace gui {

TablePtr glgui_box(Gui& gui, double x, double y, double w, double h, core::PackedColor color);
TablePtr glgui_box_dragable(Gui& gui, double x, double y, double w, double h,
                            core::PackedColor color, core::Value callback);

// The shared draw handle: `color` is one PackedColor or a list of four (corner colours).
void glgui_box_draw(Gui& gui, Widget& widget);
// Both answer whether (mx, my) lies strictly inside, for every event.
bool glgui_box_input(Gui& gui, Widget& widget, int type, double mx, double my);
bool glgui_box_input_drag(Gui& gui, Widget& widget, int type, double mx, double my);

}  // namespace gui
