#pragma once
// Value pickers: one value in a rectangle, stepped by two arrow zones (bottom / top for the
// vertical picker, left / right for the horizontal one).  A tap steps once on release;
// holding steps again after 0.6 s and then every 0.15 s (checked by the draw handle each
// frame); the callback comes after each tap and once at the end of a hold that stepped.
// Main thread only; nothing is checked.
#include <vector>

#include "core/value.h"
#include "gui/widget.h"

namespace gui {

void glgui_verticalvaluepicker_draw(Gui& gui, Widget& widget);
bool glgui_verticalvaluepicker_input(Gui& gui, Widget& widget, int type, double mx, double my);
void glgui_horizontalvaluepicker_draw(Gui& gui, Widget& widget);
bool glgui_horizontalvaluepicker_input(Gui& gui, Widget& widget, int type, double mx, double my);

// vmin, vmax: numbers, or false with a label list; colorhighlight and colorbg may be lists of
// four corner colours, colorbg false for no background; font a font_value.  steps: one list
// (labels, unit 1), one step, or anything else (unit from the range).
TablePtr glgui_verticalvaluepicker(Gui& g, core::Value x, core::Value y, core::Value w,
                                   core::Value h, core::Value vmin, core::Value vmax,
                                   core::Value colorarrows, core::Value colorhighlight,
                                   core::Value colorvalue, core::Value colorbg, core::Value font,
                                   std::vector<core::Value> steps = {});
TablePtr glgui_horizontalvaluepicker(Gui& g, core::Value x, core::Value y, core::Value w,
                                     core::Value h, core::Value vmin, core::Value vmax,
                                     core::Value colorarrows, core::Value colorhighlight,
                                     core::Value colorvalue, core::Value colorbg, core::Value font,
                                     std::vector<core::Value> steps = {});

}  // namespace gui
