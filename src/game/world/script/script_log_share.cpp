/*
 * Meters the log lines written between start and stop and drops them once the share is spent.
 * start does not reset the count, so successive entries draw on one total.
 */
#include "game/world/script/script_log_share.h"

#include "core/log.h"
#include "game/world/script/script.h"
#include "game/world/script/script_impl.h"

namespace game {

namespace {

// What every log line costs besides its type and message: "[", "] ", the time, ": ", the end.
constexpr std::size_t log_line_overhead = 25;

}  // namespace

void ScriptLogShare::start() {
  outer_meter_ = core::log_set_thread_meter(&meter_);
  metering_ = true;
}

void ScriptLogShare::stop() {
  // Without this, a second stop would put an outdated meter over the one now set.
  if (!metering_) return;
  core::log_set_thread_meter(outer_meter_);
  metering_ = false;
}

bool ScriptLogShare::admit(std::string_view type, std::string_view message) {
  const std::size_t bytes = type.size() + message.size() + log_line_overhead;
  // logged_ grows only by what still fits, so the subtraction cannot wrap.
  if (!full_ && bytes <= script_log_limit - logged_) {
    logged_ += bytes;
    return true;
  }
  if (!full_) {
    // Set before the warning is written, so a line metered meanwhile cannot start another warning.
    full_ = true;
    const scripting::ScriptPlace place = place_();
    core::log_warning(
        "Start-up scripts have made the program log ", scripting::megabytes(script_log_limit),
        " this run; their further log lines are dropped",
        place.empty() ? std::string() : " (the first from " + std::string(place.text) + ")");
  }
  return false;
}

std::string script_log_line(std::string_view text) {
  return scripting::one_line(text, script_line_limit);
}

}  // namespace game
