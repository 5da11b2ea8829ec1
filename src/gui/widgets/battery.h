#pragma once
// Status indicators: the battery (the built-in battery picture with a charge bar that follows
// `value`, 0 to 100) and the screen indicator (one dot per screen of a paged view, the current
// one filled).  Both report a tap to an optional callback.  Main thread only; nothing checked.
#include <array>

#include "gui/widget.h"

namespace gui {

// The charge bar's box inside the battery picture: x, y offsets and size, in units from the
// picture's lower-left corner.
inline constexpr std::array<double, 4> glgui_battery_inner_box = {8, 3, 28, 12};

namespace prop {
Prop warning_level();
Prop red_level();
Prop yellow_level();
Prop idx();
Prop screens();
}  // namespace prop

TablePtr glgui_battery(Gui& gui, const core::Value& x, const core::Value& y, const core::Value& w,
                       const core::Value& h, const core::Value& value);
TablePtr glgui_screenindicator(Gui& gui, const core::Value& x, const core::Value& y,
                               const core::Value& w, const core::Value& h,
                               const core::Value& color);

void glgui_battery_draw(Gui& gui, Widget& widget);
void glgui_screenindicator_draw(Gui& gui, Widget& widget);
bool glgui_battery_input(Gui& gui, Widget& widget, int type, double x, double y);
bool glgui_screenindicator_input(Gui& gui, Widget& widget, int type, double x, double y);

}  // namespace gui
