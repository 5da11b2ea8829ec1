#pragma once
// Line and scatter plots: each series is rasterised once on the CPU into an alpha coverage
// texture the size of the widget (lines anti-aliased) and drawn per frame as one textured
// rectangle in its colour; the textures are rebuilt after the data or the axis range change
// through glgui_widget_set.  Main thread only.  Short or empty data draws less, never fails;
// every rebuild registers new textures (the texture table keeps them for good).
#include <optional>
#include <vector>

#include "core/value.h"
#include "glcore/texture.h"
#include "gui/widget.h"

namespace gui {

namespace plot_prop {
extern const Prop xval, yval, lines_p, axis, axiscolor, new_texture_p, textures;
}

// 2 raised to ceil(ln n / ln 2) in double precision: 200 gives 256, 1 gives 1.
std::int64_t glgui_plot_side(double n);

// xval, yval: lists of numbers, or yval a list of lists (one series each) with xval either
// one list for all or a list of lists; color and lines_p likewise single or per series.
// axis: false, or the list (xmin xmax ymin ymax).
TablePtr glgui_plot(Gui& g, double x, double y, double w, double h, const core::Value& xval,
                    const core::Value& yval, const core::Value& color, const core::Value& lines_p,
                    const core::Value& axis = core::Value(false));
TablePtr glgui_lineplot(Gui& g, double x, double y, double w, double h, const core::Value& xval,
                        const core::Value& yval, const core::Value& color,
                        const core::Value& axis = core::Value(false));
TablePtr glgui_scatterplot(Gui& g, double x, double y, double w, double h, const core::Value& xval,
                           const core::Value& yval, const core::Value& color,
                           const core::Value& axis = core::Value(false));

void glgui_plot_draw(Gui& g, Widget& wgt);
bool glgui_plot_input(Gui& g, Widget& wgt, int type, double mx, double my);
void glgui_plot_update(Gui& g, Widget& wgt, Prop id, const core::Value& val);

std::vector<glcore::ImageDescriptor> glgui_plot_make_textures(Gui& g, Widget& wgt);
glcore::ImageDescriptor glgui_plot_makeline(const core::Value& xl, const core::Value& yl, double w,
                                            double h, const core::Value& axis);
glcore::ImageDescriptor glgui_plot_makexy(const core::Value& xl, const core::Value& yl, double w,
                                          double h, const core::Value& axis);

}  // namespace gui
