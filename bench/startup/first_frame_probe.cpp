// Preloaded into a program (LD_PRELOAD) to time its start-up: at the first glXSwapBuffers
// (or, with MORROWGAST_PROBE_LIT=1, at the first whose frame has a pixel that is not black:
// the first frame that shows anything, where a program's blank window-opening swap does not
// count) the call is passed on, then the probe writes the CLOCK_MONOTONIC time after it
// returned, in nanoseconds, as one decimal line to the file descriptor named by
// MORROWGAST_PROBE_FD and ends the process at once with status 0 (the parent reads the peak
// memory from wait4).  Without that variable the probe only passes every call on.
// The frame is read back (glReadPixels, looked up at run time) before the swap; that read is
// part of the time measured.
// MORROWGAST_PROBE_HOLD_MS=N: after that line the process runs on, and ends at the first swap
// N ms or more after it (the peak memory then covers the first N ms of the game as well).
// MORROWGAST_PROBE_TRACE=1: every swap before the stamp also writes a line "swap <ns> <lit>"
// (the time after it returned; lit 1 when the frame showed anything), for a timeline.
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// True when the frame about to be shown has a pixel that is not black.
bool frame_is_lit() {
  using GetInt = void (*)(GLenum, GLint*);
  using Read = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  static auto get_int = reinterpret_cast<GetInt>(dlsym(RTLD_DEFAULT, "glGetIntegerv"));
  static auto read = reinterpret_cast<Read>(dlsym(RTLD_DEFAULT, "glReadPixels"));
  if (!get_int || !read) return true;  // cannot tell: count the frame
  GLint viewport[4] = {0, 0, 0, 0};
  get_int(GL_VIEWPORT, viewport);
  if (viewport[2] <= 0 || viewport[3] <= 0) return false;
  std::vector<unsigned char> rgba(static_cast<size_t>(viewport[2]) *
                                  static_cast<size_t>(viewport[3]) * 4);
  read(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return true;
  return false;
}

long long now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void write_line(int fd, const char* line, int n) {
  if (n > 0 && write(fd, line, static_cast<size_t>(n)) != n) _exit(3);
}

bool flag(const char* name) {
  const char* text = std::getenv(name);
  return text && text[0] == '1';
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  using Swap = void (*)(Display*, GLXDrawable);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  static long long hold_until = 0;  // set once the stamp is written with a hold
  if (hold_until) {
    if (real) real(display, drawable);
    if (now_ns() >= hold_until) _exit(0);
    return;
  }
  const char* fd_text = std::getenv("MORROWGAST_PROBE_FD");
  const bool measuring = fd_text && *fd_text;
  const bool wait_for_lit = flag("MORROWGAST_PROBE_LIT");
  const bool trace = flag("MORROWGAST_PROBE_TRACE");
  const bool lit = measuring && (wait_for_lit || trace) ? frame_is_lit() : true;
  const bool stamp = measuring && (!wait_for_lit || lit);
  if (real) real(display, drawable);
  if (!measuring) return;
  const int fd = std::atoi(fd_text);
  const long long now = now_ns();
  char line[64];
  if (trace && !stamp)
    write_line(fd, line, std::snprintf(line, sizeof line, "swap %lld %d\n", now, lit ? 1 : 0));
  if (!stamp) return;
  write_line(fd, line, std::snprintf(line, sizeof line, "%lld\n", now));
  const char* hold_text = std::getenv("MORROWGAST_PROBE_HOLD_MS");
  const long long hold_ms = hold_text ? std::atoll(hold_text) : 0;
  if (hold_ms <= 0) _exit(0);
  close(fd);
  hold_until = now + hold_ms * 1000000LL;
}
