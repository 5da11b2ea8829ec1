#pragma once
// The toolkit's event entry: a redraw runs the GL core's frame entry (the application's frame
// hook) and then draws the guis under the screen rotation; any other event is offered to the
// widgets, topmost first, until one consumes it.  Also the orientation, the modal and
// propagate flags, suspend and resume, and the screenshot.  Main thread only; a failure in a
// widget handler propagates to the caller of glgui_event.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/events.h"
#include "gui/widget.h"

namespace gui {

using core::GUI_LANDSCAPE;
using core::GUI_PORTRAIT;
using core::GUI_SEASCAPE;
using core::GUI_UPSIDEDOWN;

// Module state; start-up (glgui_startup) gives the initial values.
extern bool glgui_active;      // false between suspend and resume: events do nothing
extern int glgui_rotate;       // 0 to 3, see glgui_orientation_set
extern bool glgui_modalstate;  // only modal / modalinput widgets get events; modal ones drawn
extern bool glgui_propagate;   // no widget stops an event

// Nothing (nullopt) while suspended, before the application size is known, and for a
// redraw; otherwise whether some widget consumed the event.
std::optional<bool> glgui_event(Gui& gui, int type, int x, int y);
std::optional<bool> glgui_event(std::span<const TablePtr> guis, int type, int x, int y);

// One frame: frame entry, rotation, the guis in order.
void glgui_render(std::span<Gui* const> guis);
void glgui_renderloop(std::span<Gui* const> guis);
// Offers one event, the last gui first; the consuming widget's answer or false.
bool glgui_inputloop(int type, double x0, double y0, std::span<Gui* const> guis);

// The screen point at which a gui-area point is drawn under the current rotation (the
// inverse of what the input loop does to a pointer position).
void glgui_screen_position(double x, double y, double& sx, double& sy);

// Calls proc on the elements in order until one answer is true (not false); that answer,
// or false when none was.
core::Value glgui_for_each_done(const std::function<core::Value(const core::Value&)>& proc,
                                const core::Value& list);

// Rotation from the orientation and the application's own (native) orientation; any value
// but the four orientation codes leaves it unchanged.
void glgui_orientation_set(int orientation);
// The gui area: the application size, swapped for rotations 1 and 2 (0 before it is known).
double glgui_width_get();
double glgui_height_get();

void glgui_modal_set(bool v);
void glgui_propagate_set(bool v);

void glgui_suspend();
// Active again; the next frame entry redoes the GL set-up.  Blocks for 0.1 s.
void glgui_resume();

// The frame buffer over the gui area, RGB, bottom row first.
std::vector<std::uint8_t> glgui_screenshot();

}  // namespace gui
