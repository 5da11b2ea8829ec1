#pragma once
// The trace widget and the trace slider: show a trace record of the GL core (glcore::Gltrace,
// fed by the application) inside a gui, with an optional limit band and pen marker; the
// slider adds a touch cursor with the value under it.  Main thread only.  The widgets only
// read the record; a missing record or a degenerate value range draws less, never fails.
#include <memory>

#include "assets/assets.h"
#include "core/color.h"
#include "core/value.h"
#include "glcore/trace.h"
#include "gui/widget.h"

namespace gui {

namespace trace_prop {
extern const Prop angle, trace, sperm, limfnt, limcol, limscale, sx, popup_font;
}

// The record travels in the widget's `trace` property as a native value.
core::Value trace_value(const std::shared_ptr<glcore::Gltrace>& trace);

// limfnt null: no limit band; limcol is taken only when passed (White otherwise).
TablePtr glgui_trace(Gui& g, double x, double y, double w, double h,
                     const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color);
TablePtr glgui_trace(Gui& g, double x, double y, double w, double h,
                     const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                     const assets::FontTable* limfnt);
TablePtr glgui_trace(Gui& g, double x, double y, double w, double h,
                     const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                     const assets::FontTable* limfnt, core::PackedColor limcol);

// popup_fnt null: the cursor line without a value label.
TablePtr glgui_trace_slider(Gui& g, double x, double y, double w, double h,
                            const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                            const assets::FontTable* popup_fnt);
TablePtr glgui_trace_slider(Gui& g, double x, double y, double w, double h,
                            const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                            const assets::FontTable* popup_fnt, const assets::FontTable* limfnt);
TablePtr glgui_trace_slider(Gui& g, double x, double y, double w, double h,
                            const std::shared_ptr<glcore::Gltrace>& trace, core::PackedColor color,
                            const assets::FontTable* popup_fnt, const assets::FontTable* limfnt,
                            core::PackedColor limcol);

void glgui_trace_draw(Gui& g, Widget& wgt);
void glgui_trace_slider_draw(Gui& g, Widget& wgt);
bool glgui_trace_slider_input(Gui& g, Widget& wgt, int type, double mx, double my);

}  // namespace gui
