#pragma once
// The menu bar: a pixmap widget showing the built-in menu-bar strip stretched over a rectangle
// in grey.  Main thread only; nothing is checked.
#include "gui/widget.h"

namespace gui {

TablePtr glgui_menubar(Gui& gui, double x, double y, double w, double h);

}  // namespace gui
