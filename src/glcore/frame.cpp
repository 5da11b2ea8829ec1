#include "glcore/frame.h"

#include "core/app_state.h"
#include "glcore/batch.h"
#include "glcore/draw.h"
#include "glcore/gl_interface.h"
#include "glcore/texture.h"

namespace glcore {

std::function<void()> glCore_customhook;
bool glCore_needsinit = true;

namespace {
// False until the vertex and colour arrays have been enabled once on this context.
bool client_arrays_enabled = false;

// A hook registered (or removed) by the running hook waits here until that hook has
// returned: replacing the function while it runs would destroy the state it runs on.
bool hook_running = false;
bool hook_parked = false;
std::function<void()> parked_hook;

void run_hook() {
  struct Finish {
    ~Finish() {
      hook_running = false;
      if (!hook_parked) return;
      hook_parked = false;
      glCore_customhook = std::move(parked_hook);
      parked_hook = nullptr;
    }
  } finish;
  hook_running = true;
  glCore_customhook();
}
}  // namespace

void glCore_registerhook(std::function<void()> hook) {
  if (hook_running) {
    parked_hook = std::move(hook);
    hook_parked = true;
    return;
  }
  glCore_customhook = std::move(hook);
}

void glCoreInit() {
  const bool size_known = core::app_width.has_value() && core::app_height.has_value();
  if (glCore_customhook && size_known) {
    glDisable(GL_BLEND);
    // The first hook runs before any re-initialisation; without its arrays no batch
    // would draw anything in that frame.
    if (!client_arrays_enabled) {
      glEnableClientState(GL_COLOR_ARRAY);
      glEnableClientState(GL_VERTEX_ARRAY);
      client_arrays_enabled = true;
    }
    run_hook();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glCore_needsinit = true;
  }
  if (glCore_needsinit) {
    if (!size_known) {
      glcore_log(0, "glCoreInit failed");
    } else {
      glcore_log(5, "glCoreInit");
      glCoreTextureReset();
      glClearColor(0.0, 0.0, 0.0, 0.0);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, *core::app_width, 0, *core::app_height, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glEnable(GL_TEXTURE_2D);
      glEnable(GL_LINE_SMOOTH);
      glEnableClientState(GL_COLOR_ARRAY);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      client_arrays_enabled = true;
      glCore_needsinit = false;
    }
  }
  if (!glCore_customhook) glClear(GL_COLOR_BUFFER_BIT);
  glCore_curtexture = -1;
}

void glcore_startup() {
  glCore_customhook = nullptr;
  hook_running = hook_parked = false;
  parked_hook = nullptr;
  glCore_needsinit = true;
  client_arrays_enabled = false;

  glCore_textures.clear();
  glCore_tidx = 0;
  glCore_curtexture = -1;

  glCore_vindex = glCore_tindex = glCore_cindex = 0;
  glCore_use3D = false;
  glCore_type.reset();
  glCore_red = glCore_green = glCore_blue = glCore_alpha = 255;

  glcore_cliplist.clear();
  glcore_clipx1 = glcore_clipy1 = glcore_clipx2 = glcore_clipy2 = 0;
}

}  // namespace glcore
