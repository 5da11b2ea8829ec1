/*
 * Checks what a glCoreInit call sends to OpenGL at the start of a frame, with and without a
 * registered hook. `frame()` empties the recorder, enters one frame and returns the calls as text,
 * so tests compare whole sequences put together from kReinit and the hook's marker call.
 * glCore_needsinit carries over from frame to frame: it stays set while the application size is
 * unknown, is cleared by a successful set-up, and can be set again to force another.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixture.h"

using namespace glcore;
using glcore_testing::FakeGlTest;
using Calls = std::vector<std::string>;

namespace {

// The glOrtho bounds are the 320 x 480 application size that the fixture sets.
const Calls kReinit = {
    "glClearColor(0, 0, 0, 0)",
    "glMatrixMode(GL_PROJECTION)",
    "glLoadIdentity()",
    "glOrtho(0, 320, 0, 480, -1, 1)",
    "glMatrixMode(GL_MODELVIEW)",
    "glLoadIdentity()",
    "glEnable(GL_TEXTURE_2D)",
    "glEnable(GL_LINE_SMOOTH)",
    "glEnableClientState(GL_COLOR_ARRAY)",
    "glEnableClientState(GL_VERTEX_ARRAY)",
    "glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
    "glEnable(GL_BLEND)",
    "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)",
};
// kReinit contains no glCullFace, so this call shows exactly where in a sequence the hook ran.
const std::string kHookMark = "glCullFace(GL_FRONT)";

Calls concat(std::initializer_list<Calls> parts) {
  Calls out;
  for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class FrameEntry : public FakeGlTest {
 protected:
  void register_marking_hook() {
    glCore_registerhook([this] {
      ++hook_calls;
      glCullFace(GL_FRONT);
    });
  }
  Calls frame() {
    gl.clear();
    glCoreInit();
    // Holds on each path that returns, including the one where the size is unknown.
    EXPECT_EQ(glCore_curtexture, -1);
    return gl.text();
  }
  int hook_calls = 0;
};

}  // namespace

TEST_F(FrameEntry, UnknownSizeSkipsHookAndKeepsRetrying) {
  // One missing dimension is enough to make the set-up fail; the height is still known.
  core::app_width.reset();
  register_marking_hook();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(frame(), Calls{});
    EXPECT_TRUE(glCore_needsinit);
  }
  EXPECT_EQ(hook_calls, 0);
  // One line per failed frame.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].type, "SYSTEM");
  EXPECT_EQ(log.lines()[0].message, "glcore: glCoreInit failed");
}

TEST_F(FrameEntry, WithHookEveryFrameRunsHookThenFullReinitAndNeverClears) {
  register_marking_hook();
  const Calls hook_part = {"glDisable(GL_BLEND)", kHookMark, "glDisable(GL_CULL_FACE)",
                           "glDisable(GL_DEPTH_TEST)"};
  // The very first hook gets the vertex and colour arrays enabled before it draws.
  Calls first = concat({{"glDisable(GL_BLEND)", "glEnableClientState(GL_COLOR_ARRAY)",
                         "glEnableClientState(GL_VERTEX_ARRAY)", kHookMark,
                         "glDisable(GL_CULL_FACE)", "glDisable(GL_DEPTH_TEST)"},
                        kReinit});
  EXPECT_EQ(frame(), first);
  EXPECT_EQ(frame(), concat({hook_part, kReinit}));
  EXPECT_EQ(hook_calls, 2);
  // The flag is clear and yet the second frame was set up in full: a registered hook alone causes
  // that.
  EXPECT_FALSE(glCore_needsinit);
}

TEST_F(FrameEntry, WithoutHookReinitOnceThenOnlyClearUntilResume) {
  const Calls clear = {"glClear(GL_COLOR_BUFFER_BIT)"};
  EXPECT_EQ(frame(), concat({kReinit, clear}));
  EXPECT_EQ(frame(), clear);
  glCore_needsinit = true;  // what the GUI toolkit's resume does
  EXPECT_EQ(frame(), concat({kReinit, clear}));
}

// The hook frames already completed a set-up and left glCore_needsinit false, so nothing but the
// clear remains.
TEST_F(FrameEntry, RemovingTheHookClearsWithoutReinit) {
  register_marking_hook();
  frame();
  frame();
  glCore_registerhook(nullptr);
  EXPECT_EQ(frame(), Calls{"glClear(GL_COLOR_BUFFER_BIT)"});
  EXPECT_EQ(hook_calls, 2);
}

TEST_F(FrameEntry, FailureInHookPropagatesAndSkipsTheRest) {
  glCore_registerhook([] { throw std::runtime_error("boom"); });
  // A marker value: a frame that finishes would reset it to -1, so finding 7 afterwards shows the
  // exception left before that step.
  glCore_curtexture = 7;
  gl.clear();
  EXPECT_THROW(glCoreInit(), std::runtime_error);
  EXPECT_EQ(gl.text().back(), "glEnableClientState(GL_VERTEX_ARRAY)");
  EXPECT_EQ(glCore_curtexture, 7);
}

// Frame one runs the outer hook, which replaces itself and then pushes 7. Frame two runs the inner
// one, which pushes 2, removes itself and pushes 3. The callable being run must therefore stay
// alive until it returns, even when its registration has changed.
TEST_F(FrameEntry, HookMayReplaceOrRemoveItselfWhileItRuns) {
  std::vector<int> seen;
  const std::vector<int> payload(64, 7);  // kept in the hook, so the hook lives on the heap
  glCore_registerhook([&seen, payload] {
    glCore_registerhook([&seen] {
      seen.push_back(2);
      glCore_registerhook(nullptr);
      seen.push_back(3);
    });
    seen.push_back(payload.back());  // the running hook's own state is still there
  });
  frame();
  EXPECT_EQ(frame().back(), "glClear(GL_COLOR_BUFFER_BIT)");  // removed: this frame clears
  EXPECT_EQ(frame(), Calls{"glClear(GL_COLOR_BUFFER_BIT)"});
  EXPECT_EQ(seen, (std::vector<int>{7, 2, 3}));
}

// Each of the three frames generates a new name, so the last one deletes name 3. `frame()` empties
// the recorder first, which is why only one upload and one deletion are seen.
TEST_F(FrameEntry, HookFramesDropEveryUploadAfterTheHook) {
  const TextureIndex t = rgba_texture(4, 4);
  glCore_registerhook([t] { glCoreTextureDraw(0, 0, 0, 0, t, 0, 0, 1, 1, 0); });
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(gl.text_of("glTexImage2D").size(), 1u);  // the last frame uploads once ...
  EXPECT_EQ(gl.text_of("glDeleteTextures"), Calls{"glDeleteTextures(1, 3)"});  // ... drops it
}

TEST(GlcoreLog, WritesOnlyLevelZeroAndBelow) {
  testing_support::LogCapture log;
  glcore::glcore_log(1, "never");
  glcore::glcore_log(5, "never");
  // The parts are joined without separators, numbers included, giving "a1b".
  glcore::glcore_log(0, "a", 1, "b");
  glcore::glcore_log(-3, "x");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].type, "SYSTEM");
  EXPECT_EQ(log.lines()[0].message, "glcore: a1b");
  EXPECT_EQ(log.lines()[1].message, "glcore: x");
}
