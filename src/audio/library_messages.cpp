/*
 * Gathers what the sound libraries say through three routes, the ALSA handler, the JACK callbacks
 * and a replaced standard error stream, and passes it all to log_library_message, which trims,
 * drops repeats and limits the total. Thread-local marks tell the stream whether a write comes
 * from a library or from the program. The two setup functions install these routes once each.
 */
#include "audio/library_messages.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "core/log.h"

namespace audio {
namespace {

// Enough for every distinct line a start on a machine without sound hardware brings (some 30)
// and a failure or two during play.
constexpr std::size_t kMaxMessages = 80;

// The mutex guards both texts and full; full is never reset. std::less<> lets a string_view be
// looked up without building a string.
struct Logged {
  std::mutex mutex;
  std::set<std::string, std::less<>> texts;
  bool full = false;
};

// Never destroyed: the libraries' threads may still talk while the process exits.
Logged& logged() {
  static Logged* l = new Logged;
  return *l;
}

thread_local bool library_thread = false;
// A count rather than a flag, so that leaving an inner InSoundLibrary scope does not end the outer
// one.
thread_local int library_depth = 0;
thread_local std::string pending;  // a line written in pieces

bool in_library() {
  return library_thread || library_depth > 0;
}

extern "C" void alsa_error(const char* file, int line, const char* function, int err,
                           const char* fmt, ...) {
  // Stays empty when fmt is null; vsnprintf cuts longer text at 511 characters.
  char text[512] = "";
  if (fmt) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
  }
  char head[512];
  std::snprintf(head, sizeof head, "ALSA lib %s:%d:(%s) ", file ? file : "?", line,
                function ? function : "?");
  std::string message = head;
  message += text;
  if (err) message.append(": ").append(snd_strerror(err));
  log_library_message(message);
}

extern "C" void jack_message(const char* text) {
  log_library_message(text ? text : "");
}

// Writes of the C library's standard error stream once it is replaced.
extern "C" ssize_t write_standard_error(void*, const char* data, std::size_t size) {
  // One line may arrive in several writes: "ab" and then "c\nd" log "abc" and leave "d" pending
  // for this thread.
  if (in_library()) {
    pending.append(data, size);
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      log_library_message(std::string_view(pending).substr(0, end));
      pending.erase(0, end + 1);
    }
    return static_cast<ssize_t>(size);
  }
  // Goes straight to the descriptor, since writing to stderr would come back into this function.
  // Short writes continue where they stopped.
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(STDERR_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

void log_library_message(std::string_view text) {
  // Trimmed before the lookup, so a text with and without its line end counts as the same.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  if (text.empty()) return;
  Logged& l = logged();
  bool now_full = false;
  {
    std::lock_guard lock(l.mutex);
    if (l.full || l.texts.contains(text)) return;
    // With 80 texts stored, the next new one is not logged itself: it sets full and brings the
    // closing line, and later messages return early.
    now_full = l.texts.size() >= kMaxMessages;
    if (now_full)
      l.full = true;
    else
      l.texts.emplace(text);
  }
  // Logged after the lock is released, so other threads do not wait on the log.
  if (now_full)
    core::log_system("audio: the sound libraries say more; the rest is not logged");
  else
    core::log_system("audio: ", text);
}

void send_library_messages_to_log() {
  static std::once_flag once;
  std::call_once(once, [] {
    snd_lib_error_set_handler(alsa_error);
    // PortAudio links the JACK client library; it is looked up rather than linked here.
    using Setter = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
      if (void* found = dlsym(RTLD_DEFAULT, name)) reinterpret_cast<Setter>(found)(jack_message);
  });
}

void keep_library_messages_off_the_terminal() {
  static std::once_flag once;
  std::call_once(once, [] {
    cookie_io_functions_t io{};
    io.write = write_standard_error;
    if (std::FILE* f = fopencookie(nullptr, "w", io)) {
      // Without a buffer each write runs on the thread that made it, while its marks still hold; a
      // later flush could be credited to the wrong side.
      std::setvbuf(f, nullptr, _IONBF, 0);
      stderr = f;
    }
  });
}

void mark_sound_library_thread() {
  library_thread = true;
}

InSoundLibrary::InSoundLibrary() {
  ++library_depth;
}

InSoundLibrary::~InSoundLibrary() {
  --library_depth;
}

}  // namespace audio
