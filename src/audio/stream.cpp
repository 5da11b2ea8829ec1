// Every PortAudio call of the program is in this file: the output stream over the sound
// table, the device queries and the full-duplex stream.
#include "audio/stream.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/devices.h"
#include "audio/library_messages.h"
#include "audio/rtaudio.h"
#include "audio/sound_table.h"
#include "core/log.h"
#include "core/system_info.h"

namespace audio {

int pa_needs_init = 1;
int pa_selected_output_device = -1;
int pa_selected_input_device = -1;

namespace {

PaStream* output_stream = nullptr;
int output_device = -1;

// Duplex stream state.
PaStream* duplex_stream = nullptr;
int duplex_needs_open = 1;
int duplex_rate = 0;
bool duplex_mono = false;

// Set while the program itself stops the output stream, so that its end is not taken for a
// failure of the device.
std::atomic<bool> closing_output{false};

// Pa_Terminate closes every stream, so all handles are forgotten and the next use
// initialises PortAudio again.
void terminate_portaudio() {
  closing_output = true;
  Pa_Terminate();
  pa_needs_init = 1;
  output_stream = nullptr;
  output_device = -1;
  duplex_stream = nullptr;
  duplex_needs_open = 1;
}

// PortAudio's ALSA back end aborts the process in its initialisation when it finds nothing to
// list: no sound card and no PCM defined under a name it lists (it passes over these).  Read
// from a private copy of the ALSA configuration, so that PortAudio's own reading is untouched.
bool alsa_has_something_to_list() {
  int card = -1;
  if (snd_card_next(&card) == 0 && card >= 0) return true;
  snd_config_t* top = nullptr;
  snd_config_update_t* update = nullptr;
  if (snd_config_update_r(&top, &update, nullptr) < 0) return false;
  static constexpr const char* kUnlisted[] = {"hw",   "plughw", "plug", "dsnoop", "tee",
                                              "file", "null",   "shm",  "cards",  "rate_convert"};
  bool found = false;
  snd_config_t* pcms = nullptr;
  if (top && snd_config_search(top, "pcm", &pcms) >= 0) {
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, pcms) {
      const char* id = nullptr;
      if (snd_config_get_id(snd_config_iterator_entry(i), &id) < 0 || !id) continue;
      found = std::none_of(std::begin(kUnlisted), std::end(kUnlisted),
                           [id](const char* u) { return std::strcmp(u, id) == 0; });
      if (found) break;
    }
  }
  if (top) snd_config_delete(top);
  if (update) snd_config_update_free(update);
  return found;
}

// The files of the sound configuration that ALSA reads (ALSA_CONFIG_PATH, else its own, and
// the system's and the user's that its own names), by the names ALSA gives them.
std::vector<std::string> sound_configuration_files() {
  std::vector<std::string> files;
  const char* home = std::getenv("HOME");
  auto add = [&](std::string name) {
    if (name.rfind("~/", 0) == 0) {
      if (!home) return;
      name = home + name.substr(1);
    }
    if (!name.empty()) files.push_back(std::move(name));
  };
  const char* path = std::getenv("ALSA_CONFIG_PATH");
  std::string list = path && *path ? path : "/usr/share/alsa/alsa.conf";
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = std::min(list.find_first_of(": ", at), list.size());
    add(list.substr(at, end - at));
    at = end + 1;
  }
  add("/etc/asound.conf");
  add("~/.asoundrc");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  add(xdg && *xdg ? std::string(xdg) + "/alsa/asoundrc" : "~/.config/alsa/asoundrc");
  return files;
}

// ALSA reads each configuration file to its end: one that never ends (a device such as
// /dev/zero, a pipe) would keep the opening busy, and growing, for ever.  Such a file is named
// and ALSA is never asked.  Files that are not there are passed over, as ALSA does.
std::optional<std::string> unreadable_sound_configuration() {
  for (const std::string& file : sound_configuration_files()) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return file;
  }
  return std::nullopt;
}

// Whether ALSA can be asked at all: a sound configuration it can read, and something for it
// to list.  The first refusal is logged once, later ones quietly.
bool sound_devices_usable() {
  static std::optional<std::string> said;
  auto refuse = [](const std::string& line) {
    if (said != line) core::log_system(line);
    said = line;
    return false;
  };
  if (const auto file = unreadable_sound_configuration())
    return refuse("audio: the sound configuration " + *file +
                  " is not a file; the program runs silently");
  if (!alsa_has_something_to_list())
    return refuse("audio: no sound device; the program runs silently");
  return true;
}

// Pa_Initialize unless there is no sound device to initialise over.  True when PortAudio is
// initialised.
bool initialise_portaudio() {
  if (!pa_needs_init) return true;
  if (!sound_devices_usable()) return false;
  if (Pa_Initialize() != paNoError) {
    terminate_portaudio();
    return false;
  }
  pa_needs_init = 0;
  return true;
}

// Device info of an index PortAudio knows, else null (never dereferenced then).
const PaDeviceInfo* known_device(int device) {
  if (device < 0 || device >= Pa_GetDeviceCount()) return nullptr;
  return Pa_GetDeviceInfo(device);
}

int output_callback(const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
                    PaStreamCallbackFlags, void*) {
  mark_sound_library_thread();  // PortAudio reports its failures on this thread
  sound_table().mix(static_cast<std::int16_t*>(out), frames);
  return paContinue;
}

// The output stream ended.  Unless the program stopped it, the device failed under it (a full
// disk, a closed pipe, a card gone): said once, and the game plays on without sound.
void output_finished(void*) {
  mark_sound_library_thread();
  if (closing_output) return;
  static std::atomic<bool> said{false};
  if (!said.exchange(true))
    core::log_system("audio: the sound output failed while playing; the program plays on silently");
}

int duplex_callback(const void* in, void* out, unsigned long frames,
                    const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
  mark_sound_library_thread();
  if (in && out)
    rtaudio_process(static_cast<const std::int32_t*>(in), static_cast<std::int32_t*>(out), frames,
                    duplex_mono);
  return paContinue;
}

// Queries initialise PortAudio once and clear the flag whatever it answers; without a sound
// device they find nothing (PortAudio answers every query so while uninitialised).
void ensure_initialised_for_query() {
  if (pa_needs_init && sound_devices_usable()) {
    Pa_Initialize();
    pa_needs_init = 0;
  }
}

// The output stream being opened in the background (audiofile_native_init_in_background).
// Never destroyed, so that a process ending meanwhile does not stop on it.  Once a wait for it
// has given up (abandoned), PortAudio belongs to that thread for good: every later call here
// answers as without a sound device and leaves PortAudio alone.
struct Opening {
  std::mutex mutex;
  std::condition_variable finished;
  bool running = false;
  bool abandoned = false;
  std::thread thread;
};

Opening& opening() {
  static Opening* o = new Opening;
  return *o;
}

// How long the program's end waits for an opening that has not finished.
constexpr std::chrono::seconds kExitWait{1};

int open_output_stream();

// Waits for a background opening to finish, at most limit when one is given.  True when no
// opening runs any more and PortAudio may be used.
bool wait_for_opening(std::optional<std::chrono::milliseconds> limit = std::nullopt) {
  Opening& o = opening();
  std::unique_lock lock(o.mutex);
  if (o.abandoned) return false;
  const auto done = [&o] { return !o.running; };
  if (!limit)
    o.finished.wait(lock, done);
  else if (!o.finished.wait_for(lock, *limit, done))
    return false;
  if (o.thread.joinable()) o.thread.join();  // it has finished its work: returns at once
  return true;
}

}  // namespace

void wait_for_output_stream() {
  wait_for_opening();
}

void audiofile_native_init_in_background() {
  if (!wait_for_opening() || output_stream) return;
  send_library_messages_to_log();
  Opening& o = opening();
  std::lock_guard lock(o.mutex);
  o.running = true;
  o.thread = std::thread([&o] {
    mark_sound_library_thread();
    open_output_stream();
    std::lock_guard done(o.mutex);
    o.running = false;
    o.finished.notify_all();
  });
}

int audiofile_native_init() {
  if (!wait_for_opening()) return -1;
  InSoundLibrary scope;
  return open_output_stream();
}

namespace {

int open_output_stream() {
  if (output_stream) return 0;
  send_library_messages_to_log();
  if (!initialise_portaudio()) return -1;
  // A device that is configured but cannot play: one line, and the program runs silently.
  auto give_up = [](const char* why) {
    core::log_system("audio: ", why, "; the program runs silently");
    terminate_portaudio();
    return -1;
  };
  const int device =
      pa_selected_output_device >= 0 ? pa_selected_output_device : Pa_GetDefaultOutputDevice();
  const PaDeviceInfo* info = known_device(device);
  if (!info) return give_up("no sound output device can be opened");
  PaStreamParameters params{};
  params.device = device;
  params.channelCount = 2;
  params.sampleFormat = paInt16;
  params.suggestedLatency = info->defaultLowOutputLatency;
  params.hostApiSpecificStreamInfo = nullptr;
  PaStream* stream = nullptr;
  if (Pa_OpenStream(&stream, nullptr, &params, 44100.0, 1024, paClipOff, output_callback,
                    nullptr) != paNoError)
    return give_up("the sound output cannot be opened");
  closing_output = false;
  Pa_SetStreamFinishedCallback(stream, output_finished);
  if (Pa_StartStream(stream) != paNoError) return give_up("the sound output cannot be started");
  output_stream = stream;
  output_device = device;
  return 0;
}

}  // namespace

int audiofile_stream_device() {
  if (!wait_for_opening()) return -1;
  return output_device;
}

void audio_terminate() {
  if (!wait_for_opening(kExitWait)) {
    Opening& o = opening();
    std::lock_guard lock(o.mutex);
    if (!o.abandoned)
      core::log_system(
          "audio: the sound output did not finish opening within 1 s; it was "
          "abandoned");
    o.abandoned = true;
    // That thread may be inside the sound libraries for good: the process must not tear down
    // what they use on its way out.
    core::exit_without_teardown();
    return;
  }
  InSoundLibrary scope;
  closing_output = true;
  if (output_stream) {
    Pa_StopStream(output_stream);
    Pa_CloseStream(output_stream);
  }
  if (duplex_stream) {
    Pa_StopStream(duplex_stream);
    Pa_CloseStream(duplex_stream);
  }
  if (!pa_needs_init) terminate_portaudio();
  output_stream = nullptr;
  output_device = -1;
  duplex_stream = nullptr;
  duplex_needs_open = 1;
}

int pa_devcount() {
  if (!wait_for_opening()) return 0;
  InSoundLibrary scope;
  ensure_initialised_for_query();
  return std::max(0, static_cast<int>(Pa_GetDeviceCount()));
}

std::optional<std::string> pa_devinfo_name(int i) {
  if (!wait_for_opening()) return std::nullopt;
  InSoundLibrary scope;
  ensure_initialised_for_query();
  const PaDeviceInfo* info = known_device(i);
  if (!info || !info->name) return std::nullopt;
  return std::string(info->name);
}

std::optional<int> pa_devinfo_inputs(int i) {
  if (!wait_for_opening()) return std::nullopt;
  InSoundLibrary scope;
  ensure_initialised_for_query();
  const PaDeviceInfo* info = known_device(i);
  if (!info) return std::nullopt;
  return info->maxInputChannels;
}

std::optional<int> pa_devinfo_outputs(int i) {
  if (!wait_for_opening()) return std::nullopt;
  InSoundLibrary scope;
  ensure_initialised_for_query();
  const PaDeviceInfo* info = known_device(i);
  if (!info) return std::nullopt;
  return info->maxOutputChannels;
}

void rtaudio_start(int rate, double) {
  if (!wait_for_opening()) return;
  InSoundLibrary scope;
  if (duplex_needs_open) {
    duplex_rate = rate;
    if (rtaudio_hooks().init) rtaudio_hooks().init(rate);
    if (!initialise_portaudio()) return;
    const int in_device =
        pa_selected_input_device >= 0 ? pa_selected_input_device : Pa_GetDefaultInputDevice();
    const PaDeviceInfo* in_info = known_device(in_device);
    if (!in_info) {
      terminate_portaudio();
      return;
    }
    duplex_mono = in_info->maxInputChannels == 1;
    PaStreamParameters in_params{};
    in_params.device = in_device;
    in_params.channelCount = duplex_mono ? 1 : 2;
    in_params.sampleFormat = paInt32;
    in_params.suggestedLatency = in_info->defaultLowInputLatency;

    const int out_device =
        pa_selected_output_device >= 0 ? pa_selected_output_device : Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* out_info = known_device(out_device);
    if (!out_info) {
      terminate_portaudio();
      return;
    }
    PaStreamParameters out_params{};
    out_params.device = out_device;
    out_params.channelCount = 2;
    out_params.sampleFormat = paInt32;
    out_params.suggestedLatency = out_info->defaultLowOutputLatency;

    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, &in_params, &out_params, duplex_rate, 64, paClipOff, duplex_callback,
                      nullptr) != paNoError) {
      terminate_portaudio();
      return;
    }
    duplex_stream = stream;
    duplex_needs_open = 0;
  }
  // Starting a stream that already runs is not a failure worth tearing PortAudio down for.
  const PaError err = Pa_StartStream(duplex_stream);
  if (err != paNoError && err != paStreamIsNotStopped) terminate_portaudio();
}

void rtaudio_stop() {
  if (!wait_for_opening()) return;
  InSoundLibrary scope;
  if (rtaudio_hooks().close) rtaudio_hooks().close();
  if (duplex_stream) Pa_StopStream(duplex_stream);
}

}  // namespace audio
