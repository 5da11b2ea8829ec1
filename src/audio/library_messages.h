#pragma once
// The sound libraries' messages -- ALSA's, those of the JACK client library that PortAudio
// loads (the program never uses JACK, but PortAudio probes it), and PortAudio's own lines on
// standard error -- go to the log as SYSTEM lines "audio: <text>", not to the player's terminal:
// each text once per run, and at most a few dozen in all, so a library that repeats itself
// cannot fill the log.  The program's own writes to standard error are untouched.  Any thread.
#include <string_view>

namespace audio {

// ALSA's error handler and the JACK library's error and info functions (when it is loaded)
// write to the log.  Done before the first use of ALSA or PortAudio; any number of calls.
void send_library_messages_to_log();

// Replaces the C library's standard error stream by one that passes every write on to file
// descriptor 2 as before, except those that the sound libraries make (on a thread marked below,
// or inside an InSoundLibrary scope): those go to the log line by line.  For the program; main
// thread, before any sound thread runs; once.
void keep_library_messages_off_the_terminal();

// The calling thread's writes to standard error are the sound libraries' from now on (the
// threads that PortAudio runs the callbacks on, the thread that opens the output).
void mark_sound_library_thread();

// While one lives, the calling thread's writes to standard error are the sound libraries'.
class InSoundLibrary {
 public:
  InSoundLibrary();
  ~InSoundLibrary();
  InSoundLibrary(const InSoundLibrary&) = delete;
  InSoundLibrary& operator=(const InSoundLibrary&) = delete;
};

// One message of a sound library for the log ("audio: " + text), unless this text was logged
// before or the run's allowance is spent.
void log_library_message(std::string_view text);

}  // namespace audio
