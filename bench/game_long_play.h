#pragma once
// What the benchmarks that play long headless games share: their fixed stream of choices and
// this process's memory as the kernel reports it (/proc/self/status, MB = 10^6 bytes).  Header
// only.
#include <fstream>
#include <random>
#include <string>

namespace game_bench {

// One choice of the stream, played through press (a key code, then the game settles): a step
// (13 in 20), a pass (3 in 20), a bolt (2 in 20) or a column (2 in 20), in a random direction.
template <class Press>
void play_one_choice(std::mt19937& choose, Press&& press) {
  constexpr int key_right = 4, key_left = 5, key_up = 6, key_down = 7;
  const int dirs[] = {key_right, key_left, key_up, key_down};
  const auto c = choose() % 20;
  const int d = dirs[choose() % 4];
  if (c < 13) {
    press(d);
  } else if (c < 16) {
    press(' ');
  } else if (c < 18) {
    press('z');
    press(d);
  } else {
    press('c');
    press(d);
  }
}

// The value of one "Name:   N kB" line of /proc/self/status, in MB; 0 when it is missing.
inline double status_mb(const std::string& name) {
  std::ifstream in("/proc/self/status");
  const std::string prefix = name + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) * 1024.0 / 1e6;
  return 0.0;
}

// The peak resident set size so far, and the resident set size now.
inline double peak_mb() {
  return status_mb("VmHWM");
}
inline double resident_mb() {
  return status_mb("VmRSS");
}

}  // namespace game_bench
