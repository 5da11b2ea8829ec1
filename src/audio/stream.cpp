// Every PortAudio call of the program is in this file: the output stream over the sound
// table, the device queries and the full-duplex stream.
#include "audio/stream.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "audio/devices.h"
#include "audio/rtaudio.h"
#include "audio/sound_table.h"
#include "core/log.h"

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

// Pa_Terminate closes every stream, so all handles are forgotten and the next use
// initialises PortAudio again.
void terminate_portaudio() {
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

// Pa_Initialize unless there is no sound device to initialise over; the first refusal is
// logged once, later ones quietly.  True when PortAudio is initialised.
bool initialise_portaudio() {
  if (!pa_needs_init) return true;
  if (!alsa_has_something_to_list()) {
    static bool said = false;
    if (!said) core::log_system("audio: no sound device; the program runs silently");
    said = true;
    return false;
  }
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
  sound_table().mix(static_cast<std::int16_t*>(out), frames);
  return paContinue;
}

int duplex_callback(const void* in, void* out, unsigned long frames,
                    const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
  if (in && out)
    rtaudio_process(static_cast<const std::int32_t*>(in), static_cast<std::int32_t*>(out), frames,
                    duplex_mono);
  return paContinue;
}

// Queries initialise PortAudio once and clear the flag whatever it answers; without a sound
// device they find nothing (PortAudio answers every query so while uninitialised).
void ensure_initialised_for_query() {
  if (pa_needs_init && alsa_has_something_to_list()) {
    Pa_Initialize();
    pa_needs_init = 0;
  }
}

// The output stream being opened in the background (audiofile_native_init_in_background);
// never destroyed, so that a process ending meanwhile does not stop on it.
std::thread* opening = nullptr;

int open_output_stream();

}  // namespace

void wait_for_output_stream() {
  if (opening && opening->joinable()) opening->join();
}

void audiofile_native_init_in_background() {
  wait_for_output_stream();
  if (output_stream) return;
  if (!opening) opening = new std::thread;
  *opening = std::thread([] { open_output_stream(); });
}

int audiofile_native_init() {
  wait_for_output_stream();
  return open_output_stream();
}

namespace {

int open_output_stream() {
  if (output_stream) return 0;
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
  if (Pa_StartStream(stream) != paNoError) return give_up("the sound output cannot be started");
  output_stream = stream;
  output_device = device;
  return 0;
}

}  // namespace

int audiofile_stream_device() {
  wait_for_output_stream();
  return output_device;
}

void audio_terminate() {
  wait_for_output_stream();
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
  wait_for_output_stream();
  ensure_initialised_for_query();
  return std::max(0, static_cast<int>(Pa_GetDeviceCount()));
}

std::optional<std::string> pa_devinfo_name(int i) {
  wait_for_output_stream();
  ensure_initialised_for_query();
  const PaDeviceInfo* info = known_device(i);
  if (!info || !info->name) return std::nullopt;
  return std::string(info->name);
}

std::optional<int> pa_devinfo_inputs(int i) {
  wait_for_output_stream();
  ensure_initialised_for_query();
  const PaDeviceInfo* info = known_device(i);
  if (!info) return std::nullopt;
  return info->maxInputChannels;
}

std::optional<int> pa_devinfo_outputs(int i) {
  wait_for_output_stream();
  ensure_initialised_for_query();
  const PaDeviceInfo* info = known_device(i);
  if (!info) return std::nullopt;
  return info->maxOutputChannels;
}

void rtaudio_start(int rate, double) {
  wait_for_output_stream();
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
  wait_for_output_stream();
  if (rtaudio_hooks().close) rtaudio_hooks().close();
  if (duplex_stream) Pa_StopStream(duplex_stream);
}

}  // namespace audio
