#pragma once
// The vertical number wheel: like the horizontal one, upright, with optional wrap-around
// (`cycle`), values increasing downward (`topdown`), a 5-unit dead zone around the press and
// coasting after a flick, driven by the frames.  The callback comes when a press ends with
// the wheel at rest, or when coasting runs out or hits a bound.  Main thread only; nothing is
// checked (w must be a whole number, unit non-zero).
#include <vector>

#include "core/value.h"
#include "gui/widget.h"

namespace gui {

// The right-hand texture coordinate for a picture width (whole): width over the smallest
// power of two not below it; widths of 1 or less give themselves.
double glgui_verticalnumberwheel_calc_texture_width(double width);

void glgui_verticalnumberwheel_draw(Gui& gui, Widget& widget);
bool glgui_verticalnumberwheel_input(Gui& gui, Widget& widget, int type, double mx, double my);

// Arguments as for glgui_numberwheel; icon is drawn centred at the bottom, icon2 at the top.
TablePtr glgui_verticalnumberwheel(Gui& g, core::Value x, core::Value y, core::Value w,
                                   core::Value h, core::Value vmin, core::Value vmax,
                                   core::Value icon, core::Value coloricon, core::Value colorvalue,
                                   core::Value colorshade, core::Value font1, core::Value font2,
                                   core::Value icon2, std::vector<core::Value> steps = {});

}  // namespace gui
