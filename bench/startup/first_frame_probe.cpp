// Preloaded into a program (LD_PRELOAD) to time its start-up: the first glXSwapBuffers is
// passed on, then the probe writes the CLOCK_MONOTONIC time after it returned, in
// nanoseconds, as one decimal line to the file descriptor named by MORROWGAST_PROBE_FD and
// ends the process at once with status 0 (the parent reads the peak memory from wait4).
// Without that variable the probe only passes every call on.
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  using Swap = void (*)(Display*, GLXDrawable);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  if (real) real(display, drawable);
  const char* fd_text = std::getenv("MORROWGAST_PROBE_FD");
  if (!fd_text || !*fd_text) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[32];
  const int n = std::snprintf(line, sizeof line, "%lld\n",
                              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  const int fd = std::atoi(fd_text);
  if (n > 0 && write(fd, line, static_cast<size_t>(n)) != n) _exit(3);
  _exit(0);
}
