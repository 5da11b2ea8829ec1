#pragma once
// The list widget: a clipped, scrollable column of equal rows, each drawn by a row drawer the
// application supplies; tap to select, drag (with a flick) to scroll, key releases to a key
// callback.  Main thread only.  A row height below one unit gives rows too thin to hit: such a
// list draws whatever rows fit (none for a height of 0 or less), and a tap on it selects
// nothing and calls nothing, a drag does not scroll it; key releases still reach the key
// callback.
#include <cstdint>
#include <functional>

#include "core/value.h"
#include "gui/widget.h"

namespace gui {

// Draws one row into (x, y, w, h); selected is true for the row at `current`.
using RowDrawer = std::function<void(Gui& gui, Widget& widget, double x, double y, double w,
                                     double h, bool selected)>;
// Receives a released key's code and the list's `current`.
using KeyCallback = std::function<void(int key, const core::Value& current)>;

core::Value row_drawer(RowDrawer fn);
core::Value key_callback(KeyCallback fn);
// Calls a wrapped row drawer or a core procedure (given Values); false when v is neither.
bool call_row_drawer(const core::Value& v, Gui& gui, Widget& widget, double x, double y, double w,
                     double h, bool selected);
// Widget callbacks (gui widget type x y) are input handles or core procedures; false when v
// is neither.
bool call_widget_callback(const core::Value& v, Gui& gui, Widget& widget, int type, double x,
                          double y);

// lst: a list Value of row drawers; cb: called after a tap selected a row.
TablePtr glgui_list(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h, double dh,
                    core::Value lst, core::Value cb);
TablePtr glgui_list(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h, double dh,
                    core::Value lst, core::Value cb, core::Value kcb);
// New elements; no selection; back at the top.
void glgui_list_reset(Gui& g, Widget& wgt, core::Value lst);

void glgui_list_draw(Gui& g, Widget& wgt);
bool glgui_list_input(Gui& g, Widget& wgt, int type, double mx, double my);
// Keeps `offset` inside a new `list`; other names are ignored.
void glgui_list_update(Gui& g, Widget& wgt, Prop id, const core::Value& val);

}  // namespace gui
