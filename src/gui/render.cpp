/*
 * Takes events for one or more guis and either draws their widget trees or offers the event to
 * their widgets. Drawing walks guis and widgets from first to last, and input from last to first,
 * so what was drawn on top is asked first. Both walks enter containers by calling themselves with
 * the container as the gui. They share the rotation, modal and propagate settings below, and the
 * rotation applied to the matrix for drawing is the one undone for pointer positions.
 */
#include "gui/render.h"

#include <chrono>
#include <thread>

#include "core/app_state.h"
#include "glcore/glcore.h"

namespace gui {

bool glgui_active = true;
// 0 is unrotated, 1 and 2 are quarter turns in opposite directions, 3 is a half turn.
// apply_rotation, unrotate, glgui_screen_position and the size getters must agree on these values.
int glgui_rotate = 0;
bool glgui_modalstate = false;
// While true, no widget's answer ends the input walk.
bool glgui_propagate = false;

namespace {

double app_w() {
  return core::app_width.value_or(0.0);
}
double app_h() {
  return core::app_height.value_or(0.0);
}

// The result only borrows the guis, so the caller's pointers must outlive its use.
std::vector<Gui*> pointers(std::span<const TablePtr> guis) {
  std::vector<Gui*> out;
  out.reserve(guis.size());
  for (const TablePtr& g : guis) out.push_back(g.get());
  return out;
}

void apply_rotation() {
  const double w = app_w(), h = app_h();
  switch (glgui_rotate) {
    case 1:
      // The call made last acts on a point first: it is shifted by -h, then turned. On a 320 x 480
      // screen, gui point (10, 20) lands on screen point (20, 470), just as glgui_screen_position
      // computes it.
      glcore::glRotatef(-90.0, 0.0, 0.0, 1.0);
      glcore::glTranslatef(-h, 0.0, 0.0);
      break;
    case 2:
      glcore::glRotatef(90.0, 0.0, 0.0, 1.0);
      glcore::glTranslatef(0.0, -w, 0.0);
      break;
    case 3:
      glcore::glRotatef(180.0, 0.0, 0.0, 1.0);
      glcore::glTranslatef(-w, -h, 0.0);
      break;
    default:
      break;
  }
}

// The pointer position in the gui area: rotation undone, offset removed.
void unrotate(double x0, double y0, double xofs, double yofs, double& x, double& y) {
  // w and h are the unrotated screen's size. With rotation 1 on 320 x 480, the screen point (20,
  // 470) gives back (10, 20) before the offsets are taken off.
  const double w = app_w(), h = app_h();
  switch (glgui_rotate) {
    case 1:
      x = (h - y0) - xofs;
      y = x0 - yofs;
      break;
    case 2:
      x = y0 - xofs;
      y = (w - x0) - yofs;
      break;
    case 3:
      x = (w - x0) - xofs;
      y = (h - y0) - yofs;
      break;
    default:
      x = x0 - xofs;
      y = y0 - yofs;
      break;
  }
}

}  // namespace

// The inverse of unrotate with zero offsets.
void glgui_screen_position(double x, double y, double& sx, double& sy) {
  const double w = app_w(), h = app_h();
  switch (glgui_rotate) {
    case 1:
      sx = y;
      sy = h - x;
      break;
    case 2:
      sx = w - y;
      sy = x;
      break;
    case 3:
      sx = w - x;
      sy = h - y;
      break;
    default:
      sx = x;
      sy = y;
      break;
  }
}

std::optional<bool> glgui_event(Gui& gui, int type, int x, int y) {
  Gui* one[] = {&gui};
  // An empty result means that the event was not offered to any widget: the gui is suspended, the
  // screen size is not known yet, or it was a redraw. False means it was offered and not taken.
  if (!glgui_active || !core::app_width || !core::app_height) return std::nullopt;
  if (type == core::EVENT_REDRAW) {
    glgui_render(one);
    return std::nullopt;
  }
  return glgui_inputloop(type, x, y, one);
}

std::optional<bool> glgui_event(std::span<const TablePtr> guis, int type, int x, int y) {
  if (!glgui_active || !core::app_width || !core::app_height) return std::nullopt;
  std::vector<Gui*> list = pointers(guis);
  if (type == core::EVENT_REDRAW) {
    glgui_render(list);
    return std::nullopt;
  }
  return glgui_inputloop(type, x, y, list);
}

void glgui_render(std::span<Gui* const> guis) {
  glcore::glCoreInit();
  glcore::glPushMatrix();
  apply_rotation();
  glgui_renderloop(guis);
  glcore::glPopMatrix();
}

void glgui_renderloop(std::span<Gui* const> guis) {
  for (Gui* g : guis) {
    glcore::glPushMatrix();
    // Offsets add up through the nesting, since each inner loop translates on top of its parent's
    // matrix.
    glcore::glTranslatef(g->number(prop::xofs), g->number(prop::yofs), 0.0);
    // A copy of the list: a handle may add or delete widgets while it is drawn.
    const core::Value list = g->get(prop::widget_list);
    if (list.is_list()) {
      for (const core::Value& item : list.items()) {
        TablePtr w = as_table(item);
        if (!w) continue;
        if (w->flag(prop::hidden)) continue;
        // Modal widgets show only in the modal state, but the others stay visible during it; only
        // their input is held back in glgui_inputloop.
        if (!glgui_modalstate && w->flag(prop::modal)) continue;
        const core::Value handle = w->get(prop::draw_handle);
        // A true result means that the handle did the drawing, so the children are not walked.
        if (call_draw(handle, *g, *w)) continue;
        const core::Value* children = w->find(prop::widget_list);
        if (children && children->is_list()) {
          glcore::glCoreClipPush(0.0, 0.0, w->number(prop::w), w->number(prop::h));
          Gui* inner[] = {w.get()};
          glgui_renderloop(inner);
          glcore::glCoreClipPop();
        }
      }
    }
    glcore::glPopMatrix();
  }
}

bool glgui_inputloop(int type, double x0, double y0, std::span<Gui* const> guis) {
  const bool key = type == core::EVENT_KEYPRESS || type == core::EVENT_KEYRELEASE;
  for (auto it = guis.rbegin(); it != guis.rend(); ++it) {
    Gui& g = **it;
    const double xofs = g.number(prop::xofs), yofs = g.number(prop::yofs);
    double x = x0, y = y0;
    if (!key) unrotate(x0, y0, xofs, yofs, x, y);
    // What a container's nested loop gets: a key event unchanged, a pointer position as the
    // screen point of the gui position, so that the nested loop (which undoes the rotation
    // again and removes the container's offset) hands its children positions relative to
    // the container under every rotation and gui offset.
    double cx = x0, cy = y0;
    if (!key) glgui_screen_position(x, y, cx, cy);
    const core::Value list = g.get(prop::widget_list);
    if (!list.is_list()) continue;
    // items refers into the local list, which therefore has to live until the walk ends.
    const auto& items = list.items();
    for (auto wit = items.rbegin(); wit != items.rend(); ++wit) {
      TablePtr w = as_table(*wit);
      if (!w) continue;
      // Read before the handler runs: a change it makes counts from the next event.
      const bool modal = w->flag(prop::modal), propagate = w->flag(prop::propagate);
      // In the modal state only modal and modalinput widgets get input, outside it only those that
      // are not modal. A modalinput widget that is not modal thus gets input in both.
      const bool eligible = !w->flag(prop::hidden) &&
                            (glgui_modalstate ? (modal || w->flag(prop::modalinput)) : !modal);
      bool r = false;
      if (eligible) {
        const core::Value handle = w->get(prop::input_handle);
        // Any answer from the handler, even false, keeps the container branch from running. A
        // container with a drag handler must therefore pass events to its children itself.
        if (auto answer = call_input(handle, g, *w, type, x, y)) {
          r = *answer;
        } else if (w->flag(prop::container)) {
          Gui* inner[] = {w.get()};
          r = glgui_inputloop(type, cx, cy, inner);
        }
      }
      // A release is offered to every eligible widget, whoever takes it, so one that saw the press
      // can finish its state; the loop then returns false. A propagating widget lets the event go
      // on even after taking it.
      const bool answer = type != core::EVENT_BUTTON1UP && !propagate && !glgui_propagate && r;
      if (answer) return true;
    }
  }
  return false;
}

core::Value glgui_for_each_done(const std::function<core::Value(const core::Value&)>& proc,
                                const core::Value& list) {
  if (!list.is_list()) return false;
  for (const core::Value& item : list.items()) {
    core::Value r = proc(item);
    if (r.truthy()) return r;
  }
  return false;
}

void glgui_orientation_set(int orientation) {
  // A square screen counts as portrait. On 320 x 480, landscape gives rotation 1, seascape 2 and
  // upside down 3; on 480 x 320, portrait gives 1, upside down 2 and seascape 3. An unknown value
  // leaves the rotation as it was.
  const int native = app_w() > app_h() ? GUI_LANDSCAPE : GUI_PORTRAIT;
  if (orientation == native) {
    glgui_rotate = 0;
  } else if (orientation == GUI_LANDSCAPE || orientation == GUI_PORTRAIT) {
    glgui_rotate = 1;
  } else if (orientation == GUI_SEASCAPE) {
    glgui_rotate = native == GUI_LANDSCAPE ? 3 : 2;
  } else if (orientation == GUI_UPSIDEDOWN) {
    glgui_rotate = native == GUI_PORTRAIT ? 3 : 2;
  }
}

double glgui_width_get() {
  // Quarter turns swap the sides: 320 x 480 under rotation 1 is a gui area 480 wide and 320 high.
  return glgui_rotate == 1 || glgui_rotate == 2 ? app_h() : app_w();
}
double glgui_height_get() {
  return glgui_rotate == 1 || glgui_rotate == 2 ? app_w() : app_h();
}

void glgui_modal_set(bool v) {
  glgui_modalstate = v;
}
void glgui_propagate_set(bool v) {
  glgui_propagate = v;
}

void glgui_suspend() {
  // From here on glgui_event drops redraws as well as input, until glgui_resume.
  glgui_active = false;
}

void glgui_resume() {
  glgui_active = true;
  glcore::glCore_needsinit = true;
  // Blocks the calling thread for a tenth of a second before events go on.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::vector<std::uint8_t> glgui_screenshot() {
  return glcore::glCoreReadPixels(0, 0, static_cast<int>(glgui_width_get()),
                                  static_cast<int>(glgui_height_get()));
}

}  // namespace gui
