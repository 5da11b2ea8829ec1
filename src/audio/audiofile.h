#pragma once
// The game's sound interface: sounds are found by name in the folder "sounds" of the
// executable's folder, loaded once into the sound table and played, looped and stopped by
// SoundId.  Main thread only.  A missing or unusable sound logs a SYSTEM line and gives no id;
// playing no id does nothing; stopping no id throws std::invalid_argument with a fixed text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "audio/sound_table.h"

namespace audio {

// Opens and starts the output stream; a failure leaves the program silent.
void audiofile_init();
// The same without waiting: the stream opens on a thread of its own while the program goes on
// (see audiofile_native_init_in_background).
void audiofile_init_in_background();

// The id of the sound name (.wav, else .ogg), or nothing with the SYSTEM line
// "audiofile: file <path> not found" (no such file), "... could not be read" (not a file, or
// it cannot be opened) or "... could not be decoded" (not a 44,100 Hz 16-bit WAV or 44,100 Hz Ogg
// Vorbis sound, or a malformed one).  Every call registers a new slot.
std::optional<SoundId> audiofile_load(const std::string& name);
// The native load of a path: the id, or 0.
SoundId audiofile_load_path(const std::string& path);

// Each does nothing unless id is a positive integer.
void audiofile_play(std::optional<SoundId> id);
void audiofile_loop(std::optional<SoundId> id);
void audiofile_forceplay(std::optional<SoundId> id);

// With an id stops that sound, with none every sound.
void audiofile_stop(std::optional<SoundId> id = std::nullopt);
// Throws std::invalid_argument("audiofile-stop-one: not a sound id") for no id; ids that
// name no loaded sound are ignored.
void audiofile_stop_one(std::optional<SoundId> id);
void audiofile_stop_all();
void audiofile_start();  // nothing to do on this platform

double audiofile_getvolume();
void audiofile_setvolume(double vol);

// The file a sound name stands for under a platform's path rule; nothing when the platform
// has no rule.  exists tells whether a file is there (used to prefer .wav over .ogg).
std::optional<std::string> audiofile_path(std::string_view platform, const std::string& dir,
                                          const std::string& sep, const std::string& name,
                                          const std::function<bool(const std::string&)>& exists);

// Test seam: the folder that holds "sounds" instead of the executable's folder (nothing
// restores it).
void audiofile_set_appdirectory(std::optional<std::string> dir);

// Registers the audio self-test with core::unit_test (never run unless asked: it plays for
// several minutes and needs sounds/test.wav or .ogg).
void register_selftests();

}  // namespace audio
