/*
 * Feeds event codes to the host event loop and compares the calls that reach the application's
 * procedures. Procedures are registered with host::main or ln_main, EVENT_INIT sets the screen
 * size and runs the first of them, and later events go to the second, with termination, suspend
 * and resume handled apart. The loop's state is global, so the fixture resets it before and after
 * each test. The last tests enter through platform_event, which also starts the engine, and use
 * child processes where the program has to exit.
 */
#include "host/eventloop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/system_info.h"
#include "host/platform_event.h"
#include "support/log_capture.h"

namespace {

using namespace core;  // event codes

// Turns the calls into strings in one list, so a test can check order and arguments together. The
// hooks hold a pointer to this object, so it must stay in place while they are registered.
struct Recorder {
  std::vector<std::string> calls;
  void registerAll() {
    host::main(
        [this](int w, int h) {
          calls.push_back("init " + std::to_string(w) + " " + std::to_string(h));
        },
        [this](int t, int x, int y) {
          calls.push_back(std::to_string(t) + " " + std::to_string(x) + " " + std::to_string(y));
        },
        [this] { calls.push_back("terminate"); }, [this] { calls.push_back("suspend"); },
        [this] { calls.push_back("resume"); });
  }
};

// The hooks capture the test's own objects: none may outlive the test that registered it.
class EventLoop : public ::testing::Test {
 protected:
  void SetUp() override { host::eventloop_start(); }
  void TearDown() override { host::eventloop_start(); }
  Recorder rec;
};

TEST_F(EventLoop, InitSetsTheGeometryAndQueuedEventsDrainOnePerDelivery) {
  rec.registerAll();
  EXPECT_EQ(host::c_width(), 0);  // before EVENT_INIT
  EXPECT_FALSE(core::app_width.has_value());
  host::event_push(EVENT_KEYPRESS, 65, 0);  // waits until initialisation is done
  // A redraw is delivered even before initialisation, but it does not release the queued key.
  host::c_event(EVENT_REDRAW, 0, 0);
  host::c_event(EVENT_INIT, 1920, 1080);
  EXPECT_EQ(host::c_width(), 1920);
  EXPECT_EQ(host::c_screenheight(), 1080);
  host::make_window(320, 480);
  EXPECT_EQ(host::c_width(), 320);
  EXPECT_EQ(host::c_height(), 480);
  EXPECT_EQ(host::c_forcefullscreen(), 0);
  host::event_push(EVENT_KEYPRESS, 66, 0);
  // The queued key follows the event being delivered: 15 comes first, then 2.
  host::c_event(EVENT_REDRAW, 0, 0);
  host::c_event(EVENT_INIT, 1, 1);               // a second initialisation does nothing
  host::c_event(EVENT_BUTTON1DOWN, 1919, 1079);  // no scaling without forced full screen
  host::c_event(EVENT_CLOSE, 5, 6);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"15 0 0", "init 1920 1080", "2 65 0", "15 0 0",
                                                 "2 66 0", "5 1919 1079", "14 5 6"}));
  EXPECT_GT(core::now, 1.0e9);  // refreshed at every delivery
}

TEST_F(EventLoop, ForcedFullScreenOnALandscapeScreenScalesPointerEvents) {
  rec.registerAll();
  host::c_event(EVENT_INIT, 1920, 1080);
  host::make_window(320, 480, true);
  // The portrait window is turned to 480 x 320 to suit the landscape screen. The scales are window
  // over screen: 480 / 1920 = 0.25 across and 320 / 1080 down.
  EXPECT_EQ(core::app_width, 480.0);
  EXPECT_EQ(core::app_height, 320.0);
  EXPECT_DOUBLE_EQ(host::app_xscale, 0.25);
  EXPECT_DOUBLE_EQ(host::app_yscale, 320.0 / 1080.0);
  EXPECT_EQ(host::c_forcefullscreen(), 1);
  // 1919 * 0.25 = 479.75 and 1079 * 320 / 1080 = 319.7; both are cut to whole numbers, so the last
  // screen pixel stays inside the window.
  host::c_event(EVENT_BUTTON1DOWN, 1919, 1079);
  host::c_event(EVENT_KEYPRESS, 1919, 0);  // key codes are never scaled
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"init 1920 1080", "5 479 319", "2 1919 0"}));
}

TEST_F(EventLoop, SuspendResumeAndIdle) {
  rec.registerAll();
  host::c_event(EVENT_SUSPEND, 0, 0);  // before initialisation: nothing
  host::c_event(EVENT_INIT, 10, 10);
  host::c_event(EVENT_IDLE, 0, 0);  // dropped while not suspended
  host::c_event(EVENT_SUSPEND, 0, 0);
  // A repeated suspend or resume changes no state and so makes no second call.
  host::c_event(EVENT_SUSPEND, 0, 0);
  // While suspended, idle events do get through, here as code 19.
  host::c_event(EVENT_IDLE, 0, 0);
  host::c_event(EVENT_RESUME, 0, 0);
  host::c_event(EVENT_RESUME, 0, 0);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"init 10 10", "suspend", "19 0 0", "resume"}));
}

TEST_F(EventLoop, ThreeProceduresLeaveSuspendAndResumeUnset) {
  host::ln_main([](int, int) {}, [&](int t, int, int) { rec.calls.push_back(std::to_string(t)); },
                [] {});
  host::c_event(EVENT_INIT, 10, 10);
  host::c_event(EVENT_SUSPEND, 0, 0);
  // The flag follows the events even though there is no procedure to call.
  EXPECT_TRUE(host::app_suspended);
  host::c_event(EVENT_RESUME, 0, 0);
  EXPECT_FALSE(host::app_suspended);
  EXPECT_TRUE(rec.calls.empty());
}

// An application may register new procedures from inside one of its own (a change of mode);
// the procedure that is running must survive its own replacement.
TEST_F(EventLoop, AProcedureMayReplaceTheProceduresWhileItRuns) {
  // The text is read from the closure after that closure has been replaced. A long string keeps
  // its characters on the heap, so a closure destroyed too early would be more likely to show.
  const std::string mode = "the first mode, long enough to live on the heap";
  auto second = [this](int t, int, int) { rec.calls.push_back("second " + std::to_string(t)); };
  host::main(
      [this, mode, second](int, int) {
        host::main([](int, int) {}, second, [] {});
        rec.calls.push_back("init in " + mode);
      },
      [this, mode, second](int t, int, int) {
        host::main([](int, int) {}, second, [] {});
        rec.calls.push_back("first " + std::to_string(t) + " in " + mode);
      },
      [] {});
  host::c_event(EVENT_INIT, 10, 10);
  // The init procedure has already switched to the second set, so the first is registered again to
  // try the same replacement from the event procedure.
  host::main([](int, int) {},
             [this, mode, second](int t, int, int) {
               host::main([](int, int) {}, second, [] {});
               rec.calls.push_back("first " + std::to_string(t) + " in " + mode);
             },
             [] {});
  host::c_event(EVENT_REDRAW, 0, 0);
  host::c_event(EVENT_REDRAW, 0, 0);
  EXPECT_EQ(rec.calls,
            (std::vector<std::string>{"init in " + mode, "first 15 in " + mode, "second 15"}));
}

TEST_F(EventLoop, EventsBeforeRegistrationAreDropped) {
  host::event_push(EVENT_KEYPRESS, 1, 0);
  host::c_event(EVENT_INIT, 100, 200);
  for (int t : {EVENT_REDRAW, EVENT_BUTTON1DOWN, EVENT_MOTION, EVENT_KEYPRESS, EVENT_CLOSE})
    host::c_event(t, 1, 2);  // no procedure to call: nothing happens
  EXPECT_EQ(host::c_width(), 100);
  EXPECT_FALSE(host::event_pop().has_value());  // the queued event was taken and dropped
}

TEST_F(EventLoop, TerminateLogsShutdownRunsTheProcedureAndExitsZero) {
  rec.registerAll();
  host::c_event(EVENT_INIT, 10, 10);
  testing_support::LogCapture capture;
  // The statement runs in a child process, so the exit does not end the test program. The
  // procedure prints what the log holds at the moment it is called, which proves that the shutdown
  // line was written before it.
  EXPECT_EXIT(
      {
        host::main([](int, int) {}, [](int, int, int) {},
                   [&] {
                     std::fprintf(stderr, "terminate after %s\n",
                                  capture.contains("SYSTEM", "System shutdown") ? "shutdown line"
                                                                                : "nothing");
                   });
        host::c_event(EVENT_TERMINATE, 0, 0);
        std::fprintf(stderr, "returned\n");
      },
      ::testing::ExitedWithCode(0), "terminate after shutdown line");
}

TEST(PlatformEvent, FirstCallStartsTheEngineOnceThenDelivers) {
  int startups = 0;
  std::vector<std::string> calls;
  host::set_application_startup([&] {
    ++startups;
    host::main(
        [&](int w, int h) {
          calls.push_back("init " + std::to_string(w) + "x" + std::to_string(h));
        },
        [&](int t, int, int) { calls.push_back(std::to_string(t)); }, [] {});
  });
  // The startup count can be 1 only if no earlier test in this process has made the first
  // platform_event call.
  platform_event(0, 0, 0);  // starts the engine, forwards nothing
  EXPECT_EQ(startups, 1);
  EXPECT_TRUE(calls.empty());
  platform_event(EVENT_INIT, 640, 480);
  platform_event(EVENT_REDRAW, 0, 0);
  EXPECT_EQ(startups, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"init 640x480", "15"}));
  EXPECT_FALSE(core::system_directory().empty());
  // The startup function also refers to locals of this test, so it is taken out before they go.
  host::set_application_startup({});
  host::eventloop_start();  // the hooks above capture this test's locals
}

TEST(PlatformEvent, TerminateWithoutApplicationStillExitsZero) {
  host::set_application_startup({});
  EXPECT_EXIT(
      {
        testing_support::LogCapture capture;
        platform_event(0, 0, 0);  // the engine may have started in an earlier test
        host::eventloop_start();
        platform_event(EVENT_INIT, 10, 10);
        platform_event(EVENT_KEYPRESS, 65, 0);  // dropped: nobody registered
        platform_event(EVENT_TERMINATE, 0, 0);
        std::fprintf(stderr, "returned\n");
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PlatformEvent, FailureInsideADeliveryHaltsWithStatusOne) {
  EXPECT_EXIT(
      {
        platform_event(0, 0, 0);  // the engine may have started in an earlier test
        host::eventloop_start();
        host::main([](int, int) {}, [](int, int, int) { throw std::runtime_error("event failed"); },
                   [] {});
        platform_event(EVENT_INIT, 10, 10);
        platform_event(EVENT_REDRAW, 0, 0);
      },
      ::testing::ExitedWithCode(1), "uncaught failure in thread main: event failed");
}

}  // namespace
