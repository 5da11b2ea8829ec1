#pragma once
// The arrow button: a push button shaped as a rectangle with one pointed end (10 units deep),
// pointing left or right, filled with the built-in arrow picture or flatly, holding a picture
// or a one-line label kept clear of the tip.  Main thread only; nothing is checked.  The
// callback is an input handle (gui widget type x y): wrap it with input_handle() or pass a
// core procedure; any other value means none.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "glcore/texture.h"
#include "gui/text.h"
#include "gui/widget.h"

namespace gui {

TablePtr glgui_button_arrow(Gui& gui, double x, double y, double w, double h, bool left,
                            const glcore::ImageDescriptor& image, core::Value callback);
TablePtr glgui_button_arrow_string(Gui& gui, double x, double y, double w, double h, bool left,
                                   std::string_view str, const FontTable& fnt,
                                   core::Value callback);
// A list of labels is stored (the release then records the segment in `value`) but only the
// first label is drawn.
TablePtr glgui_button_arrow_string(Gui& gui, double x, double y, double w, double h, bool left,
                                   const std::vector<std::string>& strs, const FontTable& fnt,
                                   core::Value callback);
TablePtr glgui_button_arrow_string(Gui& gui, double x, double y, double w, double h, bool left,
                                   std::initializer_list<std::string_view> strs,
                                   const FontTable& fnt, core::Value callback);

void glgui_button_arrow_draw(Gui& gui, Widget& widget);
// Answers whether (x, y) lies strictly inside the bounding rectangle, for every event.
bool glgui_button_arrow_input(Gui& gui, Widget& widget, int type, double x, double y);

}  // namespace gui
