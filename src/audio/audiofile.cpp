/*
 * Turns a sound name into a file path by platform, loads that file into the sound table and passes
 * play, loop and stop requests on to the table by id. A load builds the path from the application
 * directory, checks the file and gives the path to the table, whose id the other calls then take.
 * The directory override is the only state kept here; the slots and their play states belong to
 * the table.
 */
#include "audio/audiofile.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "audio/audioaux.h"
#include "audio/stream.h"
#include "core/log.h"
#include "core/system_info.h"
#include "core/unit_test.h"

namespace audio {
namespace {

std::optional<std::string> appdirectory_override;

// Asked anew at each load, so a changed override affects later loads only; a loaded slot keeps its
// own path.
std::string appdirectory() {
  return appdirectory_override ? *appdirectory_override : core::system_appdirectory();
}

// With the error_code form a lookup that fails counts as a missing file instead of throwing.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string ascii_downcase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool positive(std::optional<SoundId> id) {
  return id && *id > 0;
}

}  // namespace

std::optional<std::string> audiofile_path(std::string_view platform, const std::string& dir,
                                          const std::string& sep, const std::string& name,
                                          const std::function<bool(const std::string&)>& exists) {
  // The .ogg path is the fallback and is not checked, so the result may name a missing file:
  // "test" gives sounds/test.wav if that exists, otherwise sounds/test.ogg.
  auto with_ext = [&](const std::string& stem) {
    return exists(stem + ".wav") ? stem + ".wav" : stem + ".ogg";
  };
  if (platform == "win32" || platform == "linux" || platform == "openbsd" ||
      platform == "freebsd" || platform == "netbsd" || platform == "macosx")
    return with_ext(dir + sep + "sounds" + sep + name);
  if (platform == "ios" || platform == "bb10" || platform == "playbook")
    return with_ext(dir + sep + name);
  // The name alone, with no folder or extension: "Click" becomes "click".
  if (platform == "android") return ascii_downcase(name);
  return std::nullopt;
}

void audiofile_set_appdirectory(std::optional<std::string> dir) {
  appdirectory_override = std::move(dir);
}

void audiofile_init() {
  audiofile_native_init();
}

void audiofile_init_in_background() {
  audiofile_native_init_in_background();
}

SoundId audiofile_load_path(const std::string& path) {
  return sound_table().load(path);
}

std::optional<SoundId> audiofile_load(const std::string& name) {
  const std::string platform = core::system_platform();
  const auto path =
      audiofile_path(platform, appdirectory(), core::system_pathseparator(), name, file_exists);
  SoundId id = 0;
  // Android's bare name is no path that file_exists could judge, so it goes to the load unchecked.
  const bool there = path && (platform == "android" || file_exists(*path));
  if (there) id = audiofile_load_path(*path);
  if (id > 0) return id;
  // The load reports only 0, so the cause is worked out afterwards from the file: a folder called
  // test.wav exists but is not a regular file, hence "could not be read".
  if (!there)
    core::log_system("audiofile: file ", path.value_or(""), " not found");
  else if (std::error_code ec;
           !std::filesystem::is_regular_file(*path, ec) || !std::ifstream(*path, std::ios::binary))
    core::log_system("audiofile: file ", *path, " could not be read");
  else
    core::log_system("audiofile: file ", *path, " could not be decoded");
  return std::nullopt;
}

// The table rewinds the slot before it starts, so playing a sound that is still running begins it
// again.
void audiofile_play(std::optional<SoundId> id) {
  if (positive(id)) sound_table().play(*id);
}

void audiofile_loop(std::optional<SoundId> id) {
  if (positive(id)) sound_table().loop(*id);
}

void audiofile_forceplay(std::optional<SoundId> id) {
  audiofile_play(id);
}

// The empty id of a failed load also means "all" here, so check it before stopping a single sound.
void audiofile_stop(std::optional<SoundId> id) {
  if (id)
    audiofile_stop_one(id);
  else
    audiofile_stop_all();
}

void audiofile_stop_one(std::optional<SoundId> id) {
  if (!id) throw std::invalid_argument("audiofile-stop-one: not a sound id");
  sound_table().stop_one(*id);
}

void audiofile_stop_all() {
  sound_table().stop_all();
}

void audiofile_start() {}

double audiofile_getvolume() {
  return audioaux_getvolume();
}

void audiofile_setvolume(double vol) {
  audioaux_setvolume(vol);
  // The native volume hook exists only on Android, where it does the work; here nothing.
}

void register_selftests() {
  // The pauses average 500 ms, so 1000 of them take about 500 seconds.
  core::unit_test("audiofile", "1000 sine waves played at random intervals", [] {
    audiofile_init();
    const auto id = audiofile_load("test");
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pause_ms(0, 1000);
    for (int i = 0; i < 1000; ++i) {
      audiofile_play(id);
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    }
    // A play of a sound that failed to load does nothing, so the run passes only with an id.
    return id.has_value();
  });
}

}  // namespace audio
