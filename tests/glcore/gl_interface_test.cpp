/*
 * Pins down the typed layer over OpenGL: the constants' values, which argument types convert at
 * compile time, and which integers are refused at run time. Integer arguments are range-checked
 * and throw GlArgumentError before the backend sees the call, while real arguments are narrowed to
 * single precision. The static_asserts stop the build; the other checks compare values or recorded
 * calls.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "fixture.h"

using namespace glcore;
using glcore_testing::FakeGlTest;

TEST(GlInterface, ConstantsCarryOpenGLValuesWithClampToEdge) {
  struct Row {
    const char* name;
    int value;
    int expected;
  };
  const Row rows[] = {
      {"GL_CLAMP", GL_CLAMP, 33071},
      {"GL_REPEAT", GL_REPEAT, 10497},
      {"GL_POINTS", GL_POINTS, 0},
      {"GL_TRUE", GL_TRUE, 1},
      {"GL_TEXTURE_2D", GL_TEXTURE_2D, 3553},
      {"GL_INVALID_VALUE", GL_INVALID_VALUE, 1281},
      {"GL_COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT, 16384},
      {"GL_DEPTH_BUFFER_BIT", GL_DEPTH_BUFFER_BIT, 256},
      {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA, 771},
      {"GL_LINE_SMOOTH", GL_LINE_SMOOTH, 2848},
      {"GL_TEXTURE_COORD_ARRAY", GL_TEXTURE_COORD_ARRAY, 32888},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.value, r.expected);
  }
}

// Wrong kinds do not compile: a double where an integer goes, an integer where a float
// goes, a boolean anywhere.
static_assert(!std::is_convertible_v<double, GlInt>);
static_assert(!std::is_convertible_v<bool, GlInt>);
static_assert(!std::is_convertible_v<double, GlUint>);
static_assert(!std::is_convertible_v<int, GlFloat>);
// GlReal accepts whole numbers as well as doubles, where GlFloat refuses an int.
static_assert(std::is_convertible_v<int, GlReal> && std::is_convertible_v<double, GlReal>);
static_assert(!std::is_convertible_v<bool, GlReal>);

TEST_F(FakeGlTest, RealArgumentsReachOpenGLInSinglePrecision) {
  glTranslatef(10, 20, 0);
  glTranslatef(0.1, 0, 0);
  glOrtho(0, 1024, 0, 768, -1, 1);
  glOrtho(0.0, 1024.0, 0.0, 768.0, -1.0, 1.0);
  glOrtho(0.1, 1, 0, 1, 0, 1);
  ASSERT_EQ(gl.calls.size(), 5u);
  EXPECT_EQ(gl.text()[0], "glTranslatef(10, 20, 0)");
  // This is the float nearest to 0.1, written out in full. A value passed on as a double would be
  // plain 0.1 and fail the exact comparison.
  EXPECT_EQ(gl.calls[1].args[0], 0.100000001490116119384765625);
  EXPECT_EQ(gl.text()[2], "glOrtho(0, 1024, 0, 768, -1, 1)");
  EXPECT_EQ(gl.text()[3], gl.text()[2]);
  EXPECT_EQ(gl.calls[4].args[0], 0.100000001490116119384765625);
}

// Positions in the messages count from 1. 2^31 is one above the largest accepted signed value, and
// with two bad arguments the first is the one reported.
TEST_F(FakeGlTest, OutOfRangeIntegersAreRefusedAtTheirPositionBeforeOpenGL) {
  struct Row {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  const Row rows[] = {
      {"bind -1", [] { glBindTexture(GL_TEXTURE_2D, -1); },
       "glBindTexture: argument 2 must be an integer from 0 to 4294967295"},
      {"delete -1", [] { glDeleteTextures(-1, nullptr); },
       "glDeleteTextures: argument 1 must be an integer from 0 to 4294967295"},
      {"enable 2^31", [] { glEnable(int64_t{1} << 31); },
       "glEnable: argument 1 must be an integer from -2147483648 to 2147483647"},
      {"first bad wins", [] { glBlendFunc(int64_t{1} << 40, int64_t{1} << 40); },
       "glBlendFunc: argument 1 must be an integer from -2147483648 to 2147483647"},
      {"image height",
       [] {
         glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, int64_t{1} << 33, 0, GL_RGB, GL_UNSIGNED_BYTE,
                      nullptr);
       },
       "glTexImage2D: argument 5 must be an integer from -2147483648 to 2147483647"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    try {
      r.call();
      // Reached only when the call did not throw.
      ADD_FAILURE() << "not refused";
    } catch (const GlArgumentError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
  // Refusal comes before the backend, so even the valid leading arguments leave no recorded call.
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(FakeGlTest, DirectOperationsPassTheirValues) {
  uint32_t names[1] = {0};
  // The count is signed here, unlike in glDeleteTextures, where -1 is refused.
  glGenTextures(-1, names);  // accepted: OpenGL itself reports a negative count
  // Recorded as 0, because 256 does not fit OpenGL's 8-bit boolean and its low byte is zero.
  glDepthMask(256);
  glDepthMask(GL_TRUE);
  glClearColor(0.0, 0.0, 0.0, 0.0);
  glEnable(3553);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  EXPECT_EQ(gl.text(),
            (std::vector<std::string>{"glGenTextures(-1)", "glDepthMask(0)", "glDepthMask(1)",
                                      "glClearColor(0, 0, 0, 0)", "glEnable(GL_TEXTURE_2D)",
                                      "glClear(GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT)"}));
}
