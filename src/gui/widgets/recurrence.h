#pragma once
// The recurrence widget: a recurrence plot of one series (or the cross-recurrence of two) as
// an RGB texture, pixel (i, j) coloured from a gradient by |X[i] - Y[j]|, drawn stretched over
// an optional background box.  The picture is rebuilt only when `data` or `gradient` change
// through glgui_widget_set; each rebuild registers a new texture.  A release of button 1 inside
// calls `callback` with (gui widget type x y), as an input handle or a core procedure of five
// arguments (not the image widget's (gui widget); one wrapped as a draw handle still gets
// that).  Main thread only.  Empty or all-zero data
// give an empty or uniform picture, never a failure.
#include <optional>

#include "core/color.h"
#include "core/value.h"
#include "glcore/texture.h"
#include "gui/widget.h"

namespace gui {

namespace recurrence_prop {
extern const Prop data, gradient, img;
}

// data: a list of numbers, or the list (xs ys) of two lists of numbers.
TablePtr glgui_recurrence(Gui& g, double x, double y, double w, double h, const core::Value& data,
                          core::PackedColor color,
                          std::optional<core::PackedColor> bgcolor = std::nullopt);

// gradient: a selector of core::color_gradient; an unknown one leaves the pixels black.
glcore::ImageDescriptor glgui_recurrence_make_texture(const core::Value& data, double gradient);

void glgui_recurrence_draw(Gui& g, Widget& wgt);
// Answers whether (mx, my) lies strictly inside, for every event.
bool glgui_recurrence_input(Gui& g, Widget& wgt, int type, double mx, double my);
void glgui_recurrence_update(Gui& g, Widget& wgt, Prop id, const core::Value& val);

}  // namespace gui
