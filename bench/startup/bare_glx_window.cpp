// The floor of start-up: a bare X11/GLX program that opens the window the program opens
// (320 x 480, the same visual request, a GLX context), waits until it is mapped, clears it
// and swaps once, then exits.  Nothing else: no engine code.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace {

Bool is_mapped(Display*, XEvent* event, XPointer arg) {
  return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(arg);
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "bare_glx_window: no display\n");
    return 1;
  }
  XSetWindowAttributes attributes{};
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const Window root = RootWindow(display, DefaultScreen(display));
  Window window = XCreateWindow(display, root, 0, 0, 320, 480, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWEventMask, &attributes);
  int depth16[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
  XVisualInfo* visual = glXChooseVisual(display, 0, depth16);
  if (!visual) {
    std::fprintf(stderr, "bare_glx_window: no GLX visual\n");
    return 1;
  }
  GLXContext context = glXCreateContext(display, visual, nullptr, True);
  glXMakeCurrent(display, window, context);
  XMapWindow(display, window);
  XEvent event;
  XIfEvent(display, &event, is_mapped, reinterpret_cast<XPointer>(&window));
  glViewport(0, 0, 320, 480);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glXSwapBuffers(display, window);
  glXMakeCurrent(display, None, nullptr);
  glXDestroyContext(display, context);
  XFree(visual);
  XCloseDisplay(display);
  return 0;
}
