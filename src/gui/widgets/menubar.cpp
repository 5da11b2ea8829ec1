/*
 * Makes a pixmap widget from the trim image, then sets its colour property, which tints the strip.
 */
#include "gui/widgets/menubar.h"

#include "gui/startup.h"
#include "gui/values.h"
#include "gui/widgets/pixmap.h"

namespace gui {

TablePtr glgui_menubar(Gui& gui, double x, double y, double w, double h) {
  TablePtr bar = glgui_pixmap(gui, x, y, glgui_menubar_trim_img, w, h);
  glgui_widget_set(gui, *bar, prop::color, color_value(core::Gray));
  return bar;
}

}  // namespace gui
