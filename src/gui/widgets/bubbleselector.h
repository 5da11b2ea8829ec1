#pragma once
// The bubble selector: a row of pictures at a base scale, one magnified; a press or drag glides
// the magnification along the row and a release inside selects the picture under the finger
// and calls the callback.  Main thread only.  An empty list (or pictures of no width) draws
// and consumes nothing.
#include <vector>

#include "glcore/texture.h"
#include "gui/widget.h"

namespace gui {

namespace bubbleselector_prop {
extern const Prop bubblepercent, imglist, scale;
}

TablePtr glgui_bubbleselector(Gui& g, double x, double y, double w, double h,
                              const std::vector<glcore::ImageDescriptor>& imglist, double scale);

void glgui_bubbleselector_draw(Gui& g, Widget& wgt);
bool glgui_bubbleselector_input(Gui& g, Widget& wgt, int type, double mx, double my);

}  // namespace gui
