#pragma once
// What the scripts make the program log: every line written while an outermost entry runs
// (print, display, and the game's own lines a script's calls cause) counts against
// script_log_limit for the whole run; past it those lines are dropped, with one WARNING naming
// where the first dropped one came from.  The host's own lines (an error and its traceback, a
// stop) are written with the meter off.  Part of the script host (script_impl.h); main thread
// only.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/log_meter.h"
#include "game/world/script/script_place.h"

namespace game {

class ScriptLogShare {
 public:
  // place: where the running script is ("scripts/post-init.lua:3"), or empty when none runs.
  explicit ScriptLogShare(std::function<scripting::ScriptPlace()> place)
      : place_(std::move(place)) {}
  ScriptLogShare(const ScriptLogShare&) = delete;
  ScriptLogShare& operator=(const ScriptLogShare&) = delete;

  // The meter counts this thread's lines from start to stop (the meter it replaced is put back
  // after); stop is harmless when it does not count.
  void start();
  void stop();

 private:
  bool admit(std::string_view type, std::string_view message);

  std::function<scripting::ScriptPlace()> place_;
  // Bytes of whole lines this run.
  std::size_t logged_ = 0;
  bool full_ = false;
  core::LogMeter meter_ = [this](std::string_view type, std::string_view message) {
    return admit(type, message);
  };
  bool metering_ = false;
  const core::LogMeter* outer_meter_ = nullptr;
};

}  // namespace game
