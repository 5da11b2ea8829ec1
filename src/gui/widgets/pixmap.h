#pragma once
// The pixmap widget: one picture at a position, at its own size, at a given size or scaled by
// a factor, optionally rotated, reporting a press-and-release inside.  Main thread only;
// nothing is checked.  The callback receives (gui widget): wrap it with draw_handle() or pass
// a core procedure.
#include "glcore/texture.h"
#include "gui/widget.h"

namespace gui {

// Drawn at the picture's own size (sw, sh false).
TablePtr glgui_pixmap(Gui& gui, double x, double y, const glcore::ImageDescriptor& img);
// Drawn sw x sh.
TablePtr glgui_pixmap(Gui& gui, double x, double y, const glcore::ImageDescriptor& img, double sw,
                      double sh);
// Drawn at the picture's size times stretch.
TablePtr glgui_pixmap(Gui& gui, double x, double y, const glcore::ImageDescriptor& img,
                      double stretch);

// A drawn size of 0 is the picture's own; the hit box keeps the stored size, 0 included.
void glgui_pixmap_draw(Gui& gui, Widget& widget);
// Answers whether (mx, my) lies strictly inside the hit box, for every event.
bool glgui_pixmap_input(Gui& gui, Widget& widget, int type, double mx, double my);

}  // namespace gui
