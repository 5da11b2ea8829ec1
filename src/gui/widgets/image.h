#pragma once
// The image widget: one picture placed in a box by alignment (left, right or centred), over an
// optional background box, reporting a release inside.  Main thread only; nothing is checked.
// The callback receives (gui widget): wrap it with draw_handle() or pass a core procedure.
#include <optional>

#include "core/color.h"
#include "glcore/texture.h"
#include "gui/widget.h"

namespace gui {

// image none leaves the box empty; bgcolor none draws no background.
TablePtr glgui_image(Gui& gui, double x, double y, double w, double h,
                     std::optional<glcore::ImageDescriptor> img, core::PackedColor color,
                     std::optional<core::PackedColor> bgcolor = std::nullopt);

void glgui_image_draw(Gui& gui, Widget& widget);
// Answers whether (mx, my) lies strictly inside, for every event.
bool glgui_image_input(Gui& gui, Widget& widget, int type, double mx, double my);

}  // namespace gui
