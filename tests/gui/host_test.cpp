// The toolkit on the real host: a probe application on a private Xvfb receives a press
// injected with XTEST, and the widget under the pointer takes it, in both orientations.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/x_harness.h"

namespace {

using testing_support::ChildProcess;
using testing_support::XClient;
using testing_support::XvfbServer;

TEST(GuiOnHost, PressReachesTheWidgetUnderThePointer) {
  XvfbServer xvfb(1024, 768);
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
  struct Case {
    bool landscape;
    int wx, wy;  // window pixel over gui point (200, 50), the middle of widget B
    const char* shot;
  } cases[] = {{false, 200, 479 - 50, "probe_portrait.png"},
               {true, 50, 479 - (480 - 200), "probe_landscape.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    const std::string shot = std::string(GUI_OUTPUT_DIR) + "/" + c.shot;
    std::vector<std::string> args{GUI_PROBE_PATH, "--shot", shot};
    if (c.landscape) args.push_back("--landscape");
    ChildProcess probe(args, {{"DISPLAY", xvfb.display_name()}});
    XClient client(xvfb.display_name());
    auto w = client.find_window("Morrowgast");
    ASSERT_TRUE(w) << probe.stderr_text();
    ASSERT_TRUE(probe.wait_for_line("READY")) << probe.stderr_text();
    ASSERT_TRUE(probe.wait_for_line("SHOT " + shot));
    client.move_pointer(w->x + c.wx, w->y + c.wy);
    client.button(1, true);
    client.button(1, false);
    ASSERT_TRUE(probe.wait_for([](const std::string& l) { return l.rfind("PRESS", 0) == 0; }));
    const std::string press = probe.lines().back();
    EXPECT_TRUE(press == "PRESS B 200 50" || press == "PRESS B 199 50" || press == "PRESS B 200 49")
        << press;
    probe.send_signal(SIGTERM);
    EXPECT_EQ(probe.wait_exit(), 0);
  }
}

}  // namespace
