#pragma once
// The modal backdrop: dims the whole gui area, shows the built-in panel in the middle with an
// application picture on it, and reports every press (anywhere) without consuming it.  It is
// drawn and offered events only while the modal state is on (glgui_modal_set).  Main thread
// only.  The callback is an input handle (gui widget type x y), set by the application.
#include <optional>

#include "core/color.h"
#include "glcore/texture.h"
#include "gui/widget.h"

namespace gui {

TablePtr glgui_modal(Gui& gui, std::optional<glcore::ImageDescriptor> image,
                     core::PackedColor color);

void glgui_modal_draw(Gui& gui, Widget& widget);
// Always false: the event goes on to the widgets below.
bool glgui_modal_input(Gui& gui, Widget& widget, int type, double mx, double my);

}  // namespace gui
