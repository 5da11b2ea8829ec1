/*
 * Routes platform events to the procedures the application registered with main. c_event holds the
 * loop mutex for the whole delivery, refreshes the clock, hands over one queued event and then
 * dispatches its own by type. EVENT_INIT records the screen size and opens the gate for queued
 * events and for those that need a started application. make_window sets the area and the pointer
 * scale that later deliveries use. The C entries at the end forward to these functions for the
 * host.
 */
#include "host/eventloop.h"

#include <time.h>

#include <deque>
#include <mutex>

#include "core/app_state.h"
#include "core/flofix.h"
#include "core/log.h"
#include "core/seconds.h"
#include "core/system_info.h"

namespace host {

std::optional<int> app_screenwidth;
std::optional<int> app_screenheight;
bool app_forcefullscreen = false;
double app_xscale = 1.0;
double app_yscale = 1.0;
bool app_scale_p = false;
bool app_mustinit = true;
bool app_suspended = false;
const bool app_android_p = false;
const int app_runflag = 1;

namespace {

struct Hooks {
  InitProc init;
  EventProc event;
  HookProc terminate;
  HookProc suspend;
  HookProc resume;
};

// Never destroyed: the process ends inside a delivery that holds the mutex and runs a hook.
struct LoopState {
  Hooks hooks;
  std::deque<Event> fifo;
  std::mutex mutex;
};

LoopState& loop() {
  static LoopState* s = new LoopState;
  return *s;
}

// Each procedure is called through a copy: it may register new procedures (host::main) while
// it runs, and the one running must not be destroyed under it.
template <typename Proc, typename... Args>
void call_hook(const Proc& hook, Args... args) {
  // A procedure that was not registered is skipped; calling an empty std::function would throw.
  if (!hook) return;
  Proc running = hook;
  running(args...);
}

void deliver_to_event_proc(int t, int x, int y) {
  call_hook(loop().hooks.event, t, x, y);
}

bool is_pointer_event(int t) {
  switch (t) {
    case core::EVENT_BUTTON1DOWN:
    case core::EVENT_BUTTON1UP:
    case core::EVENT_BUTTON2DOWN:
    case core::EVENT_BUTTON2UP:
    case core::EVENT_BUTTON3DOWN:
    case core::EVENT_BUTTON3UP:
    case core::EVENT_MOTION:
      return true;
    default:
      return false;
  }
}

}  // namespace

// This clears the hooks, so it has to run before the application registers its procedures with
// main.
void eventloop_start() {
  core::app_width.reset();
  core::app_height.reset();
  app_screenwidth.reset();
  app_screenheight.reset();
  app_forcefullscreen = false;
  app_xscale = 1.0;
  app_yscale = 1.0;
  app_scale_p = false;
  app_mustinit = true;
  app_suspended = false;
  loop().hooks = Hooks{};
  loop().fifo.clear();
}

void main(InitProc init, EventProc event, HookProc terminate, HookProc suspend, HookProc resume) {
  Hooks& h = loop().hooks;
  h.init = std::move(init);
  h.event = std::move(event);
  // The wrapper is never empty, so the process ends even when no terminate procedure was given. If
  // the procedure throws, force_terminate is not reached here and the exception goes to the
  // caller.
  h.terminate = [t = std::move(terminate)] {
    if (t) t();
    core::force_terminate();
  };
  if (suspend) h.suspend = std::move(suspend);
  if (resume) h.resume = std::move(resume);
}

void make_window(double w, double h, std::optional<bool> fullscreen) {
  app_forcefullscreen = fullscreen.value_or(false);
  // A landscape screen swaps the requested sides. Asking for 320 x 480 on a 960 x 640 screen gives
  // an area of 480 x 320 and scales of 480/960 and 320/640, both 0.5.
  const bool flip = app_forcefullscreen && app_screenwidth && app_screenheight &&
                    *app_screenwidth > *app_screenheight;
  core::app_width = flip ? h : w;
  core::app_height = flip ? w : h;
  // Scaling maps screen pixels to units; it needs the screen size from EVENT_INIT.
  if (app_forcefullscreen && app_screenwidth && app_screenheight && *app_screenwidth > 0 &&
      *app_screenheight > 0) {
    app_xscale = core::flo(flip ? h : w) / core::flo(*app_screenwidth);
    app_yscale = core::flo(flip ? w : h) / core::flo(*app_screenheight);
    app_scale_p = true;
  }
}

// c_event already holds the non-recursive mutex when its procedures push events, so locking here
// would deadlock.
void event_push(int t, int x, int y) {
  loop().fifo.push_back({t, x, y});
}

std::optional<Event> event_pop() {
  if (loop().fifo.empty()) return std::nullopt;
  Event e = loop().fifo.front();
  loop().fifo.pop_front();
  return e;
}

// Must be paired with eventloop_release and not be called from a procedure that c_event is
// running, since the mutex is not recursive.
void eventloop_grab() {
  loop().mutex.lock();
}
void eventloop_release() {
  loop().mutex.unlock();
}

void c_event(int t, int x, int y) {
  std::lock_guard lock(loop().mutex);
  // Set before any procedure runs, so the queued event and the current one see the same time.
  core::now = core::current_time_seconds();
  Hooks& h = loop().hooks;
  // Events pushed before or during init wait in the queue until a delivery after it.
  if (!app_mustinit) {
    if (auto queued = event_pop()) deliver_to_event_proc(queued->type, queued->x, queued->y);
  }
  if (t == core::EVENT_REDRAW) {
    deliver_to_event_proc(t, 0, 0);
  } else if (t == core::EVENT_IDLE) {
    // Idle events reach the application only while it is suspended.
    if (app_suspended) deliver_to_event_proc(t, 0, 0);
  } else if (is_pointer_event(t)) {
    if (app_scale_p) {
      // With scales of 0.5, a press at pixel (400, 100) is delivered as (200, 50).
      x = static_cast<int>(core::fix(app_xscale * x));
      y = static_cast<int>(core::fix(app_yscale * y));
    }
    deliver_to_event_proc(t, x, y);
  } else if (t == core::EVENT_INIT) {
    if (app_mustinit) {
      core::app_width = x;
      core::app_height = y;
      // Stored before init runs, because a full-screen make_window called from init reads the
      // screen size.
      app_screenwidth = x;
      app_screenheight = y;
      call_hook(h.init, x, y);
      // Cleared only once init has returned; if it throws, the loop still counts as not started. A
      // later EVENT_INIT does nothing.
      app_mustinit = false;
    }
  } else if (t == core::EVENT_TERMINATE) {
    core::log_system("System shutdown");
    call_hook(h.terminate);
  } else if (t == core::EVENT_SUSPEND) {
    // A repeated suspend, or one before init, is dropped. The flag changes before the hook runs,
    // so the hook already sees the new state; resume mirrors this.
    if (!app_mustinit && !app_suspended) {
      app_suspended = true;
      call_hook(h.suspend);
    }
  } else if (t == core::EVENT_RESUME) {
    if (!app_mustinit && app_suspended) {
      app_suspended = false;
      call_hook(h.resume);
    }
  } else if (!app_mustinit) {
    deliver_to_event_proc(t, x, y);
  }
}

namespace {
// A size that is not set yet reads as 0.
int as_int(const std::optional<double>& v) {
  return v ? static_cast<int>(core::fix(*v)) : 0;
}
}  // namespace

int c_width() {
  return as_int(core::app_width);
}
int c_height() {
  return as_int(core::app_height);
}
int c_forcefullscreen() {
  return app_forcefullscreen ? 1 : 0;
}
int c_screenwidth() {
  return app_screenwidth.value_or(0);
}
int c_screenheight() {
  return app_screenheight.value_or(0);
}
int c_runflag() {
  return app_runflag;
}

// Takes no lock, so a procedure may call it from inside a delivery.
void terminate() {
  call_hook(loop().hooks.terminate);
}

}  // namespace host

extern "C" {
void c_event_entry(int t, int x, int y) {
  host::c_event(t, x, y);
}
int c_width_entry() {
  return host::c_width();
}
int c_height_entry() {
  return host::c_height();
}
int c_forcefullscreen_entry() {
  return host::c_forcefullscreen();
}
int c_screenwidth_entry() {
  return host::c_screenwidth();
}
int c_screenheight_entry() {
  return host::c_screenheight();
}
int c_runflag_entry() {
  return host::c_runflag();
}
}
