#pragma once
// The slider: a number between a minimum and a maximum, in steps of `unit`, set by moving a
// handle along a bar; optional background, value text, end icons and a labelled tick row.
// The draw handle stores the bar's geometry, which the input handle works from, so a slider
// reacts sensibly only after its first frame.  Main thread only.  Degenerate sliders stay
// usable: a zero range draws the handle at the left end and keeps its value under input, a
// bar of no width does not move the value, a range under one step labels only its minimum,
// and a step of 0 or less leaves values unrounded.
#include <optional>

#include "assets/assets.h"
#include "core/color.h"
#include "core/value.h"
#include "glcore/texture.h"
#include "gui/widget.h"

namespace gui {

// coloricon / coloricon2: none means White; bgcolor: none means no background; a font may be
// null (no text drawn with it).  Without unit the step follows the range: 1.0 above 10,
// 0.5 above 1, else 0.1.
TablePtr glgui_slider(Gui& g, core::Value x, core::Value y, core::Value w, core::Value h,
                      double vmin, double vmax, std::optional<glcore::ImageDescriptor> icon,
                      std::optional<core::PackedColor> coloricon, core::PackedColor colorvalue,
                      core::PackedColor colorhandle, std::optional<core::PackedColor> bgcolor,
                      const assets::FontTable* font1, const assets::FontTable* font2,
                      std::optional<glcore::ImageDescriptor> icon2,
                      std::optional<core::PackedColor> coloricon2,
                      std::optional<double> unit = std::nullopt);

void glgui_slider_draw(Gui& g, Widget& wgt);
bool glgui_slider_input(Gui& g, Widget& wgt, int type, double mx, double my);

}  // namespace gui
