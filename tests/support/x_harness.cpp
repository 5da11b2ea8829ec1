#include "support/x_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int first_display() {
  const char* v = std::getenv("MORROWGAST_XVFB_FIRST");
  return v ? std::atoi(v) : 21;
}

// Reaps a child without blocking longer than timeout_ms; the exit status or -signal.
std::optional<int> reap(pid_t pid, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return -WTERMSIG(status);
    }
    if (r < 0) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    sleep_ms(5);
  }
}

double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// The process id written in an X server's lock file, or -1.
pid_t lock_owner(const std::string& lock) {
  std::ifstream in(lock);
  long pid = -1;
  return (in >> pid) ? static_cast<pid_t>(pid) : -1;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height, bool glx) {
  const int first = first_display();
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // All nine numbers may be taken by tests running in parallel: they free up quickly.
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  for (int attempt = 0; pid_ < 0 && !missing_ && Clock::now() < give_up; ++attempt) {
    if (attempt > 0) sleep_ms(100);
    start_on_free_display(first, screen, glx);
  }
}

void XvfbServer::start_on_free_display(int first, const std::string& screen, bool glx) {
  for (int n = first; n < first + 9 && pid_ < 0; ++n) {
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    // A lock of a live server means taken; Xvfb itself clears the lock of a dead one.
    if (pid_t owner = lock_owner(lock); owner > 0 && kill(owner, 0) == 0) continue;
    std::string name = ":" + std::to_string(n);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", glx ? "+extension" : "-extension", "GLX", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once a client can connect; a server that exits (display taken) moves us on.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    bool reaped = false;
    while (Clock::now() < deadline) {
      if (auto status = reap(pid, 0)) {
        missing_ = *status == 127;  // no Xvfb to run
        reaped = true;
        break;
      }
      // Parallel tests may race for a number: the server is ours only if the lock names it.
      if (lock_owner(lock) != pid) {
        sleep_ms(20);
        continue;
      }
      if (Display* d = XOpenDisplay(name.c_str())) {
        XCloseDisplay(d);
        pid_ = pid;
        name_ = name;
        break;
      }
      sleep_ms(20);
    }
    if (pid_ < 0 && !reaped) {  // a reaped id may already belong to another process
      kill(pid, SIGKILL);
      reap(pid, 2000);
    }
  }
}

XvfbServer::~XvfbServer() {
  stop();
}

void XvfbServer::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!reap(pid_, 3000)) {
      kill(pid_, SIGKILL);
      reap(pid_, 3000);
    }
    pid_ = -1;
  }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<EnvChange>& env) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The child starts as from a plain shell: every signal at its default action and none
    // blocked, however the tests were started.  An ignored signal stays ignored across exec
    // (tests run under nohup ignore SIGHUP), and a program's signal tests count on the default
    // action until its own handlers are in place.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (const auto& [name, value] : env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    reap(pid_, 5000);
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

bool ChildProcess::pump(int timeout_ms) {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (out_fd_ < 0 && err_fd_ < 0) return false;
  if (poll(fds, 2, timeout_ms) <= 0) return true;
  char buf[4096];
  for (int i = 0; i < 2; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
    ssize_t n = read(fds[i].fd, buf, sizeof buf);
    if (n <= 0) {
      close(fds[i].fd);
      (i == 0 ? out_fd_ : err_fd_) = -1;
      continue;
    }
    if (i == 1) {
      err_.append(buf, n);
      continue;
    }
    partial_.append(buf, n);
    for (auto nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n')) {
      lines_.push_back(partial_.substr(0, nl));
      partial_.erase(0, nl + 1);
    }
  }
  return true;
}

bool ChildProcess::wait_for(const std::function<bool(const std::string&)>& pred, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::size_t seen = 0;
  for (;;) {
    for (; seen < lines_.size(); ++seen)
      if (pred(lines_[seen])) return true;
    if (out_fd_ < 0 || Clock::now() >= deadline) return false;
    pump(std::min(ms_left(deadline), 50));
  }
}

void ChildProcess::drain(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (out_fd_ >= 0 && Clock::now() < deadline) pump(std::min(ms_left(deadline), 20));
}

bool ChildProcess::wait_stopped(int timeout_ms) {
  if (!wait_until([this] { return pid_ > 0 && !status_ && thread_state(pid_, pid_) == 'T'; },
                  timeout_ms))
    return false;
  // Stopped: what it wrote is all in the pipes.
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (poll(fds, 2, 0) <= 0) break;
    pump(0);
  }
  return true;
}

void ChildProcess::send_signal(int sig) {
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

bool ChildProcess::reaped() {
  if (status_) return true;
  if (pid_ <= 0) return false;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid != pid_)
    return false;
  // Ended, not yet reaped: its main thread's counts are still there (its clock as last seen
  // running when a wait saw it so).
  end_clock_ = running_clock_ ? running_clock_ : thread_clock(pid_, pid_);
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, 0, &usage) != pid_) return false;
  end_cpu_s_ = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return true;
}

std::optional<int> ChildProcess::wait_exit(int timeout_ms) {
  return wait_exit_until(Clock::now() + std::chrono::milliseconds(timeout_ms), std::nullopt);
}

std::optional<int> ChildProcess::wait_exit_within(double cpu_s, int wall_ms) {
  return wait_exit_until(Clock::now() + std::chrono::milliseconds(wall_ms), cpu_s);
}

std::optional<int> ChildProcess::wait_exit_until(Clock::time_point deadline,
                                                 std::optional<double> cpu_s) {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  running_clock_.reset();
  while (!reaped()) {
    // Once the main thread has ended, the rest of the end (the other threads ending, this
    // thread noticing) is the machine's: its clock as last seen running is the program's end.
    if (const char state = thread_state(pid_, pid_); state != 'Z' && state != 'X' && state)
      running_clock_ = thread_clock(pid_, pid_);
    if (Clock::now() >= deadline) return std::nullopt;
    if (cpu_s && process_cpu_seconds(pid_) >= *cpu_s) {
      if (reaped()) break;  // it ended meanwhile
      return std::nullopt;
    }
    if (out_fd_ >= 0 || err_fd_ >= 0)
      pump(std::min(ms_left(deadline), 20));
    else
      sleep_ms(5);
  }
  // What the child wrote before it ended.
  auto drain_deadline = Clock::now() + std::chrono::seconds(2);
  while ((out_fd_ >= 0 || err_fd_ >= 0) && Clock::now() < drain_deadline) pump(20);
  return status_;
}

double ChildProcess::cpu_seconds() {
  if (status_) return end_cpu_s_;
  return pid_ > 0 ? process_cpu_seconds(pid_) : 0.0;
}

std::optional<ThreadClock> ChildProcess::main_thread_clock() {
  if (status_) return end_clock_;
  if (pid_ <= 0) return std::nullopt;
  return thread_clock(pid_, pid_);
}

XClient::XClient(const std::string& display_name) {
  display_ = XOpenDisplay(display_name.c_str());
}

XClient::~XClient() {
  if (display_) XCloseDisplay(display_);
}

std::optional<WindowInfo> XClient::find_window(const std::string& title, int timeout_ms) {
  if (!display_) return std::nullopt;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<WindowInfo> found;
    if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display_, children[i], &name) && name) {
          XWindowAttributes a;
          if (title == name && XGetWindowAttributes(display_, children[i], &a) &&
              a.map_state == IsViewable) {
            found = WindowInfo{children[i], a.x, a.y, a.width, a.height, a.override_redirect != 0,
                               true};
          }
          XFree(name);
        }
      }
      if (children) XFree(children);
    }
    if (found) return found;
    sleep_ms(20);
  } while (Clock::now() < deadline);
  return std::nullopt;
}

void XClient::key_code(unsigned keycode) {
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  XFlush(display_);
}

void XClient::key(unsigned long keysym, bool shift) {
  const unsigned shift_code = XKeysymToKeycode(display_, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(display_, shift_code, True, CurrentTime);
  key_code(XKeysymToKeycode(display_, keysym));
  if (shift) XTestFakeKeyEvent(display_, shift_code, False, CurrentTime);
  XFlush(display_);
}

std::optional<unsigned> XClient::unmapped_keycode() {
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(display_, &min, &max);
  // X key codes are 8 to 255 (XDisplayKeycodes answers within that), so one fits a KeyCode.
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per);
  std::optional<unsigned> found;
  for (int code = min; code <= max && !found; ++code) {
    bool empty = true;
    for (int j = 0; j < per; ++j)
      if (map[(code - min) * per + j] != NoSymbol) empty = false;
    if (empty) found = static_cast<unsigned>(code);
  }
  XFree(map);
  return found;
}

void XClient::move_pointer(int root_x, int root_y) {
  XTestFakeMotionEvent(display_, 0, root_x, root_y, CurrentTime);
  XFlush(display_);
}

void XClient::button(unsigned button, bool press) {
  XTestFakeButtonEvent(display_, button, press ? True : False, CurrentTime);
  XFlush(display_);
}

void XClient::send_delete_request(XWindowId w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, w, False, NoEventMask, &e);
  XFlush(display_);
}

void XClient::sync() {
  XSync(display_, False);
}

// The server delivers the events of injected input to their clients' output buffers before it
// reads the next request, and writes every client's buffer out before it waits for more
// requests.  After one round trip the events are in the other client's buffer; the request of
// a second round trip is read only after that buffer was written out.
void XClient::sync_delivered() {
  XSync(display_, False);
  XSync(display_, False);
}

}  // namespace testing_support
