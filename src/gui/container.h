#pragma once
// A container: a widget that is a gui of its own.  Its children are drawn translated by its
// xofs / yofs and clipped to its w x h, and receive events through a nested input loop.  It
// can be made draggable horizontally and / or vertically, a margin of it staying on screen.
// Main thread only; nothing is checked.
#include "gui/widget.h"

namespace gui {

// Adds a container at (x, y) of the gui, w x h, and returns it; add children by passing it
// as the gui of glgui_widget_add or of a widget constructor.
TablePtr glgui_container(Gui& gui, double x, double y, double w, double h);
// The container's update handle: a change of draggable_x? / draggable_y? installs the drag
// handler while either is true and removes it otherwise.
void glgui_container_update(Gui& gui, Widget& widget, Prop name, const core::Value& value);
// The input handle while dragging is enabled; (mx, my) in the enclosing gui's coordinates.
bool glgui_container_input_drag(Gui& gui, Widget& widget, int type, double mx, double my);

}  // namespace gui
