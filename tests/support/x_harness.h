#pragma once
// Harness for tests of whole processes on a real X server: a private Xvfb on a free display
// number, a child process whose standard output is read line by line, and an X client that
// finds windows and injects input with XTEST.  Test thread only.  Failures to start anything
// are reported as empty results / ok() == false, never as hangs (every wait has a timeout:
// by default the backstop of support/waiting.h, as a loaded machine may take minutes).
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/waiting.h"

// Xlib stays out of this header (its macros collide with GoogleTest's names).
struct _XDisplay;

namespace testing_support {

using XWindowId = unsigned long;

// Xvfb on the first free display of MORROWGAST_XVFB_FIRST (default 21) and the eight after it.
class XvfbServer {
 public:
  XvfbServer(int width, int height, bool glx = true);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  bool ok() const { return pid_ > 0; }
  // Ends the server now (its clients lose their connection).
  void stop();
  const std::string& display_name() const { return name_; }

 private:
  void start_on_free_display(int first, const std::string& screen, bool glx);
  pid_t pid_ = -1;
  bool missing_ = false;
  std::string name_;
};

// A child process started with fork/exec, every signal at its default action and none blocked;
// environment entries given as (name, value) are set (a value of nullopt removes the name).  Killed
// with SIGKILL if still running at destruction.
class ChildProcess {
 public:
  using EnvChange = std::pair<std::string, std::optional<std::string>>;
  ChildProcess(const std::vector<std::string>& argv, const std::vector<EnvChange>& env);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads output until a line satisfies pred; false on timeout or end of output.
  bool wait_for(const std::function<bool(const std::string&)>& pred, int timeout_ms = backstop_ms);
  bool wait_for_line(const std::string& line, int timeout_ms = backstop_ms) {
    return wait_for([&](const std::string& l) { return l == line; }, timeout_ms);
  }
  // Reads output for the given time.
  void drain(int ms);
  // Waits until the child is stopped (SIGSTOP), then reads all it wrote before; false when it
  // did not stop within the time.
  bool wait_stopped(int timeout_ms = backstop_ms);
  // Every output line read so far, in order.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& stderr_text() const { return err_; }
  void send_signal(int sig);
  // Exit status when the child exited within the time (-signal when a signal ended it).
  std::optional<int> wait_exit(int timeout_ms = backstop_ms);
  // The same, waiting until the child has used cpu_s seconds of processor time in all (every
  // thread, user and system) or wall_ms have passed, whichever comes first.  The processor time
  // is what a program's own limits can be held to: the wall time stretches with the machine's
  // load, so the wall deadline is only the backstop for a child that waits without working.
  std::optional<int> wait_exit_within(double cpu_s, int wall_ms = backstop_ms);
  // The processor time the child has used so far (all of it once it has ended); 0 when it
  // cannot be read.
  double cpu_seconds();
  // Its main thread's clock now; once the child has ended, as a wait for its end last saw the
  // thread running (or, when none did, as it ended); nullopt where the kernel keeps no such
  // counts.  What the main thread slept on its way out is then the program's own, not the time
  // its other threads took to end on a loaded machine, nor the time this thread took to notice.
  std::optional<ThreadClock> main_thread_clock();
  pid_t pid() const { return pid_; }

 private:
  bool pump(int timeout_ms);  // reads what is available; false at end of both outputs
  // Reaps the child if it has ended, reading its last counts first; true once it has.
  bool reaped();
  std::optional<int> wait_exit_until(std::chrono::steady_clock::time_point deadline,
                                     std::optional<double> cpu_s);
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  std::string err_;
  std::optional<int> status_;
  double end_cpu_s_ = 0;
  std::optional<ThreadClock> end_clock_;
  std::optional<ThreadClock> running_clock_;
};

struct WindowInfo {
  XWindowId id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool override_redirect = false;
  bool mapped = false;
};

// A client connection to a display, for looking at windows and injecting input.
class XClient {
 public:
  explicit XClient(const std::string& display_name);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  _XDisplay* display() const { return display_; }
  // The top-level window with this name, once it is mapped.
  std::optional<WindowInfo> find_window(const std::string& title, int timeout_ms = backstop_ms);
  // Key press and release of the key that carries sym (Shift held when asked).
  void key(unsigned long keysym, bool shift = false);
  void key_code(unsigned keycode);
  // A keycode that carries no key symbol at all, if the keymap has one.
  std::optional<unsigned> unmapped_keycode();
  void move_pointer(int root_x, int root_y);
  void button(unsigned button, bool press);
  // The window manager's delete request (WM_PROTOCOLS / WM_DELETE_WINDOW).
  void send_delete_request(XWindowId w);
  // Returns once the server has handled every request sent before.
  void sync();
  // Returns once the server has also written out what those requests made for other clients
  // (the events of injected input): see the definition.
  void sync_delivered();

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace testing_support
