#include "host/x11_host.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "core/events.h"
#include "core/log.h"
#include "core/system_info.h"
#include "host/eventloop.h"
#include "host/platform_event.h"

namespace host {
namespace {

constexpr const char* kTitle = "Morrowgast";

Display* display = nullptr;
int screen_width = 0;
int screen_height = 0;
Window window = 0;
int window_width = 0;
int window_height = 0;
XVisualInfo* visual = nullptr;
GLXContext context = nullptr;
Atom delete_atom = None;
constexpr int kVisualScreen = 0;
int last_pointer_x = 0;
int last_pointer_y = 0;
int keyboard_grabbed = 0;
int pointer_grabbed = 0;
int window_fullscreen = 0;
int glx_error_base = 0;  // first GLX error code, 0 without GLX
XErrorHandler default_error_handler = nullptr;
volatile std::sig_atomic_t run_flag = 1;
// The number of the signal that asked for the shutdown, 0 before any.  Read from other threads
// too (stop_signal_received): an atomic that needs no lock is also safe in a signal handler.
std::atomic<int> signalled_flag{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The window's GLX visual and context: the first GLX call loads the driver and the compiler it
// stands on and makes its screen, and the context is built on that; together they are most of
// what a window's first frame waits for, and they need nothing of the program's but the open
// display.  So a thread makes them while the modules start (the init event), and the window,
// made afterwards, takes them.  Nothing else uses the display meanwhile (Xlib locks it anyway:
// XInitThreads).
struct GlSetup {
  XVisualInfo* visual = nullptr;  // none: no usable GLX visual
  GLXContext context = nullptr;
  int glx_error_base = 0;
};

GlSetup make_gl_setup(Display* d) {
  GlSetup setup;
  int depth16[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, None};
  int depth24[] = {GLX_RGBA, GLX_DEPTH_SIZE, 24, GLX_DOUBLEBUFFER, None};
  int error_base = 0, event_base = 0;
  if (glXQueryExtension(d, &error_base, &event_base)) {
    setup.glx_error_base = error_base;
    setup.visual = glXChooseVisual(d, kVisualScreen, depth16);
    if (!setup.visual) setup.visual = glXChooseVisual(d, kVisualScreen, depth24);
  }
  if (setup.visual) setup.context = glXCreateContext(d, setup.visual, nullptr, True);
  return setup;
}

struct GlWarmUp {
  std::thread thread;
  GlSetup setup;  // written by the thread, read after the join

  void start(Display* d) {
    thread = std::thread([this, d] { setup = make_gl_setup(d); });
  }
  // What the thread made; the caller owns it from then on.
  GlSetup take() {
    if (thread.joinable()) thread.join();
    return std::exchange(setup, GlSetup{});
  }
  // Start-up ended before a window took them.
  void discard(Display* d) {
    GlSetup left = take();
    if (left.context) glXDestroyContext(d, left.context);
    if (left.visual) XFree(left.visual);
  }
};
GlWarmUp gl_warm_up;

extern "C" void host_on_signal(int sig) {
  run_flag = 0;
  signalled_flag.store(sig, std::memory_order_relaxed);
}

// The signals that end the program by default and mean nothing else to it: each ends it as
// SIGTERM does (and is named in the log), unless a library has taken it for itself already.
// The faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) keep their own
// handling: their dump, and the sanitizers' reports in the test build.
constexpr int quiet_ending_signals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                        SIGIO,   SIGPWR,  SIGXCPU, SIGSTKFLT};

// "SIGTERM", "SIGRTMIN+3": the name a log line gives a signal.
std::string signal_name(int sig) {
  static const std::pair<int, const char*> names[] = {
      {SIGHUP, "SIGHUP"},      {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"},
      {SIGUSR1, "SIGUSR1"},    {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"},
      {SIGPROF, "SIGPROF"},    {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},   {SIGXCPU, "SIGXCPU"},
      {SIGSTKFLT, "SIGSTKFLT"}};
  for (const auto& [n, name] : names)
    if (n == sig) return name;
  if (sig >= SIGRTMIN && sig <= SIGRTMAX) return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
  return "signal " + std::to_string(sig);
}

// Start-up cannot go on: says why on standard error and, when logging is on, in the log.
int fail_startup(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kTitle, message.c_str());
  try {
    core::log_init();
    core::log_error(message);
  } catch (...) {
  }
  core::runtime_stop();
  return 1;
}

// The display went away under us (server ended, connection broken): the program cannot go
// on without its window, and Xlib does not let this handler return.
extern "C" int host_on_io_error(Display*) {
  const std::string message = "lost the connection to the X display";
  std::fprintf(stderr, "%s: %s\n", kTitle, message.c_str());
  core::log_error(message);
  core::runtime_stop();
  std::fflush(nullptr);
  std::_Exit(1);
}

// Another client may destroy our windowed window at any moment: until its DestroyNotify is read
// (which ends the loop in order) the requests already made for it fail.  Those failures are
// expected and dropped; every other error goes to Xlib's default handler (message, exit 1).
// A full-screen window selects no structure events, so it keeps the default handling.
extern "C" int host_on_x_error(Display* d, XErrorEvent* e) {
  const int code = e->error_code;
  const bool glx_error = glx_error_base > 0 && code >= glx_error_base && code < glx_error_base + 14;
  const bool window_gone = window != 0 && e->resourceid == window && !window_fullscreen &&
                           (code == BadWindow || code == BadDrawable || glx_error);
  if (window_gone) return 0;
  return default_error_handler ? default_error_handler(d, e) : 0;
}

bool host_open_display() {
  display = XOpenDisplay(nullptr);
  if (!display) return false;
  XSetIOErrorHandler(host_on_io_error);
  default_error_handler = XSetErrorHandler(host_on_x_error);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, RootWindow(display, DefaultScreen(display)), &attributes))
    return false;
  screen_width = attributes.width;
  screen_height = attributes.height;
  return true;
}

extern "C" Bool host_is_mapped(Display*, XEvent* event, XPointer arg) {
  return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(arg);
}

void host_swap_buffers() {
  glXSwapBuffers(display, window);
}

// Full-screen window manager hints, each only when the server knows its atom.
bool set_fullscreen_hints() {
  bool written = false;
  auto atom = [](const char* name) { return XInternAtom(display, name, True); };
  if (Atom hints = atom("_WIN_HINTS"); hints != None) {
    long value = 0;
    XChangeProperty(display, window, hints, hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    written = true;
  }
  if (Atom type = atom("_NET_WM_WINDOW_TYPE"); type != None) {
    Atom values[2] = {atom("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"), atom("_NET_WM_WINDOW_TYPE_NORMAL")};
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values), 2);
    written = true;
  }
  if (Atom state = atom("_NET_WM_STATE"); state != None) {
    Atom value = atom("_NET_WM_STATE_FULLSCREEN");
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    written = true;
  }
  if (Atom hildon = atom("_HILDON_NON_COMPOSITED_WINDOW"); hildon != None) {
    long value = 1;
    XChangeProperty(display, window, hildon, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    written = true;
  }
  return written;
}

// 1 on success, 0 when no GLX visual was found (the window then stays unmapped).
int host_open_window(int w, int h, int fullscreen) {
  window_width = w;
  window_height = h;
  window_fullscreen = fullscreen;
  long mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | ExposureMask;
  if (!fullscreen)
    mask |= PointerMotionMask | VisibilityChangeMask | StructureNotifyMask | FocusChangeMask;
  XSetWindowAttributes attributes{};
  attributes.event_mask = mask;
  Window root = RootWindow(display, DefaultScreen(display));
  window = XCreateWindow(display, root, 0, 0, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWEventMask, &attributes);
  if (fullscreen) {
    if (set_fullscreen_hints()) {
      XSetTransientForHint(display, window, root);
      XUnmapWindow(display, window);
      XMapWindow(display, window);
    }
    XSetWindowAttributes override{};
    override.override_redirect = True;
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &override);
  }
  const GlSetup setup = gl_warm_up.take();
  glx_error_base = setup.glx_error_base;
  visual = setup.visual;
  context = setup.context;
  if (!visual) return 0;
  if (!context) return 0;
  glXMakeCurrent(display, window, context);
  delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_atom, 1);
  XMapWindow(display, window);
  if (!fullscreen) {
    XEvent event;
    XIfEvent(display, &event, host_is_mapped, reinterpret_cast<XPointer>(&window));
  }
  XRaiseWindow(display, window);
  keyboard_grabbed = 0;
  pointer_grabbed = 0;
  if (fullscreen) {
    XMoveWindow(display, window, 0, 0);
    XResizeWindow(display, window, w, h);
    if (XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
        GrabSuccess)
      keyboard_grabbed = 1;
    if (XGrabPointer(display, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, window, None, CurrentTime) == GrabSuccess)
      pointer_grabbed = 1;
    XWarpPointer(display, None, window, 0, 0, 0, 0, 0, 0);
    XWarpPointer(display, None, window, 0, 0, 0, 0, w / 2, h / 2);
  }
  XStoreName(display, window, kTitle);
  XSetIconName(display, window, kTitle);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  host_swap_buffers();
  return 1;
}

int host_open_windowed(int w, int h) {
  return host_open_window(w, h, 0);
}
int host_open_fullscreen(int w, int h) {
  return host_open_window(w, h, 1);
}

void host_close_window() {
  glXMakeCurrent(display, None, nullptr);
  if (context) glXDestroyContext(display, context);
  if (keyboard_grabbed) XUngrabKeyboard(display, CurrentTime);
  if (pointer_grabbed) XUngrabPointer(display, CurrentTime);
  XUnmapWindow(display, window);
  XDestroyWindow(display, window);
  if (visual) XFree(visual);
  XCloseDisplay(display);
}

int host_translate_key(XKeyEvent* event) {
  KeySym sym = NoSymbol;
  XLookupString(event, nullptr, 0, &sym, nullptr);
  switch (sym) {
    case XK_Return:
      return core::EVENT_KEYENTER;
    case XK_Tab:
      return core::EVENT_KEYTAB;
    case XK_BackSpace:
      return core::EVENT_KEYBACKSPACE;
    case XK_Right:
    case XK_KP_Right:
      return core::EVENT_KEYRIGHT;
    case XK_Left:
    case XK_KP_Left:
      return core::EVENT_KEYLEFT;
    case XK_Up:
    case XK_KP_Up:
      return core::EVENT_KEYUP;
    case XK_Down:
    case XK_KP_Down:
      return core::EVENT_KEYDOWN;
    case XK_Escape:
      return core::EVENT_KEYESCAPE;
    case XK_Delete:
      return core::EVENT_KEYDELETE;
    case XK_Home:
      return core::EVENT_KEYHOME;
    case XK_End:
      return core::EVENT_KEYEND;
    default:
      break;
  }
  if ((sym >= 32 && sym <= 126) || (sym >= 160 && sym <= 255)) return static_cast<int>(sym);
  return 0;
}

void host_dispatch(int type, int x, int y) {
  if (type == core::EVENT_CLOSE) {
    platform_event(core::EVENT_CLOSE, 0, 0);
    run_flag = 0;
  } else if (type == core::EVENT_REDRAW) {
    glClearColor(0, 0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, c_width_entry(), 0, c_height_entry(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    platform_event(core::EVENT_REDRAW, 0, 0);
    host_swap_buffers();
  } else {
    platform_event(type, x, y);
  }
}

void host_pump_events() {
  bool redraw = false;
  bool motion = false;
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case KeyPress:
        host_dispatch(core::EVENT_KEYPRESS, host_translate_key(&event.xkey), 0);
        break;
      case KeyRelease:
        host_dispatch(core::EVENT_KEYRELEASE, host_translate_key(&event.xkey), 0);
        break;
      case ButtonPress:
      case ButtonRelease: {
        unsigned button = event.xbutton.button;
        if (button < 1 || button > 3) break;
        last_pointer_x = event.xbutton.x;
        last_pointer_y = window_height - event.xbutton.y - 1;
        static constexpr int kDown[] = {core::EVENT_BUTTON1DOWN, core::EVENT_BUTTON2DOWN,
                                        core::EVENT_BUTTON3DOWN};
        static constexpr int kUp[] = {core::EVENT_BUTTON1UP, core::EVENT_BUTTON2UP,
                                      core::EVENT_BUTTON3UP};
        int type = event.type == ButtonPress ? kDown[button - 1] : kUp[button - 1];
        host_dispatch(type, last_pointer_x, last_pointer_y);
        break;
      }
      case MotionNotify:
        last_pointer_x = event.xmotion.x;
        last_pointer_y = window_height - event.xmotion.y - 1;
        motion = true;
        break;
      case Expose:
        redraw = true;
        break;
      case DestroyNotify:
        host_dispatch(core::EVENT_CLOSE, 0, 0);
        return;
      case ConfigureNotify:
        if (event.xconfigure.width != window_width || event.xconfigure.height != window_height)
          XResizeWindow(display, window, window_width, window_height);
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == delete_atom)
          host_dispatch(core::EVENT_CLOSE, 0, 0);
        return;
      default:
        break;
    }
  }
  if (redraw) host_dispatch(core::EVENT_REDRAW, 0, 0);
  if (motion) host_dispatch(core::EVENT_MOTION, last_pointer_x, last_pointer_y);
}

// One Expose to our own window; it comes back in the next pump as exactly one redraw.
void host_request_redraw() {
  XEvent event{};
  event.type = Expose;
  event.xexpose.window = window;
  XSendEvent(display, window, False, ButtonPressMask | ButtonReleaseMask, &event);
  XFlush(display);
}

std::string display_name() {
  const char* name = std::getenv("DISPLAY");
  return name ? std::string("\"") + name + "\"" : "(DISPLAY is not set)";
}

}  // namespace

bool stop_signal_received() {
  return signalled_flag.load(std::memory_order_relaxed) != 0;
}

int host_screen_width() {
  return screen_width;
}
int host_screen_height() {
  return screen_height;
}
bool host_keyboard_grabbed() {
  return keyboard_grabbed;
}
bool host_pointer_grabbed() {
  return pointer_grabbed;
}

void install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = host_on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigset_t ours;
  sigemptyset(&ours);
  const auto take = [&](int sig) {
    sigaction(sig, &sa, nullptr);
    sigaddset(&ours, sig);
  };
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) take(sig);
  const auto take_unless_taken = [&](int sig) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    const bool free = !(old.sa_flags & SA_SIGINFO) &&
                      (old.sa_handler == SIG_DFL || old.sa_handler == host_on_signal);
    if (free) take(sig);
  };
  for (int sig : quiet_ending_signals) take_unless_taken(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) take_unless_taken(sig);
  // A write into a closed pipe or past the file size limit fails (EPIPE, EFBIG) and is handled
  // where it was made; it is no reason to end the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : {SIGPIPE, SIGXFSZ}) sigaction(sig, &ignore, nullptr);
  // The mask is inherited across exec: a parent that blocked them would leave the program deaf
  // to them for good.  One that came while blocked is handled now.
  sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

int host_main(int argc, char** argv, std::function<void()> app_startup) {
  // Before any start-up work, so that a signal during start-up still ends in close and
  // terminate deliveries.
  install_signal_handlers();
  XInitThreads();  // the GL set-up runs on a thread of its own during the init event
  core::system_set_cmdargs(argc, argv);
  try {
    core::system_info_init();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kTitle, e.what());
    return 1;
  }
  set_application_startup(std::move(app_startup));
  if (!host_open_display()) return fail_startup("cannot open the X display " + display_name());
  gl_warm_up.start(display);
  struct DiscardWarmUp {
    ~DiscardWarmUp() { gl_warm_up.discard(display); }  // nothing left once a window took it
  } discard_warm_up;
  platform_event(core::EVENT_INIT, screen_width, screen_height);
  const int fullscreen = (screen_width == c_width_entry() && screen_height == c_height_entry()) ||
                         c_forcefullscreen_entry() != 0;
  const int opened = fullscreen ? host_open_fullscreen(screen_width, screen_height)
                                : host_open_windowed(c_width_entry(), c_height_entry());
  if (!opened) return fail_startup("no usable GLX visual on the X display " + display_name());
  while (run_flag) {
    if (run_flag && c_runflag_entry() == 0) run_flag = 0;
    host_pump_events();
    host_request_redraw();
    usleep(10000);
  }
  if (const int sig = signalled_flag.load(std::memory_order_relaxed)) {
    core::log_system("Shutdown asked for by ", signal_name(sig));
    platform_event(core::EVENT_CLOSE, 0, 0);
  }
  platform_event(core::EVENT_TERMINATE, 0, 0);
  host_close_window();
  return 1;
}

}  // namespace host
