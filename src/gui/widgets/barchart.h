#pragma once
// The bar chart: a row of evenly spaced filled bars, one per value, scaled against a common
// maximum; a value that is a list becomes a stack of segments.  Taps reach a callback.  Main
// thread only.  An empty chart or a zero maximum draws nothing; colour lists shorter than the
// bars are cycled.
#include "core/value.h"
#include "gui/widget.h"

namespace gui {

namespace barchart_prop {
extern const Prop vals, spacer, vmax;
}

// vals: a list of numbers, or a list of lists of numbers (stacked); color: a PackedColor
// value or a list of them.
TablePtr glgui_barchart(Gui& g, double x, double y, double w, double h, const core::Value& vals,
                        const core::Value& color);

void glgui_barchart_draw(Gui& g, Widget& wgt);
bool glgui_barchart_input(Gui& g, Widget& wgt, int type, double mx, double my);

}  // namespace gui
