#pragma once
// The sprite widget: a free-form picture whose every property can be given at creation by
// name; it reports press and release separately (no armed state) and can call the
// application after each draw.  Main thread only; nothing is checked.  The press, release and
// render callbacks receive (gui widget): wrap them with draw_handle() or pass core procedures.
#include "gui/widget.h"

namespace gui {

// Adds the sprite with its defaults (no image, at (0, 0), White, no callbacks), then applies
// each pair in order with glgui_widget_set, so an update handle given early sees the later
// pairs.  Returns the widget.
TablePtr glgui_sprite(Gui& gui, PropertyList props = {});

// Nothing without an image; else the picture (w / h, or its own size) and the render callback.
void glgui_sprite_draw(Gui& gui, Widget& widget);
// Answers whether an image is set and (mx, my) lies strictly inside it, for every event.
bool glgui_sprite_input(Gui& gui, Widget& widget, int type, double mx, double my);

}  // namespace gui
