#pragma once
// The event loop between the platform host and the application: the application's five
// procedures (registered with main), the application geometry, the queue of engine-pushed
// events and the dispatch of each delivered event (c_event).  Main thread only; c_event runs
// inside the platform event entry's mutex and holds the event loop's own mutex.  Failures of
// application procedures propagate to the platform event entry, which reports them.
// The event and key codes themselves are in core/events.h.
#include <functional>
#include <optional>

#include "core/events.h"

namespace host {

using InitProc = std::function<void(int w, int h)>;
using EventProc = std::function<void(int t, int x, int y)>;
using HookProc = std::function<void()>;

struct Event {
  int type;
  int x;
  int y;
};

// Geometry beside core::app_width / core::app_height (which the event loop writes too).
extern std::optional<int> app_screenwidth;
extern std::optional<int> app_screenheight;
extern bool app_forcefullscreen;
extern double app_xscale;  // window pixels to application units, used while app_scale_p
extern double app_yscale;
extern bool app_scale_p;
extern bool app_mustinit;   // true until EVENT_INIT has been handled
extern bool app_suspended;  // between a handled EVENT_SUSPEND and EVENT_RESUME
extern const bool app_android_p;
extern const int app_runflag;

// Module start: every variable above and the hooks and queue take their initial values.
void eventloop_start();

// Registers the application's procedures.  An empty suspend or resume keeps the previous one.
// The terminate procedure is wrapped so that the process ends (status 0) after it returns.
void main(InitProc init, EventProc event, HookProc terminate, HookProc suspend = {},
          HookProc resume = {});
inline void ln_main(InitProc init, EventProc event, HookProc terminate, HookProc suspend = {},
                    HookProc resume = {}) {
  main(std::move(init), std::move(event), std::move(terminate), std::move(suspend),
       std::move(resume));
}

// Asks for an application area of w x h units (after EVENT_INIT: it needs the screen size).
// With fullscreen true the host opens a full-screen window and pointer positions are scaled
// from screen pixels to units (w and h swap on a landscape screen).
void make_window(double w, double h, std::optional<bool> fullscreen = std::nullopt);

// Queues an event; c_event delivers at most one queued event per delivery, before its own.
// Called from inside a delivery (no lock taken).
void event_push(int t, int x, int y);
std::optional<Event> event_pop();

void eventloop_grab();
void eventloop_release();

// Delivers one event to the application's procedures.  An event that arrives before the
// application registered its event procedure is dropped.
void c_event(int t, int x, int y);
int c_width();
int c_height();
int c_forcefullscreen();
int c_screenwidth();
int c_screenheight();
int c_runflag();

// The application's terminate procedure (ends the process when main registered one).
void terminate();

}  // namespace host

extern "C" {
void c_event_entry(int t, int x, int y);
int c_width_entry();
int c_height_entry();
int c_forcefullscreen_entry();
int c_screenwidth_entry();
int c_screenheight_entry();
int c_runflag_entry();
}
