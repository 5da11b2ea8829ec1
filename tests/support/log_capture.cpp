/*
 * Copies the log lines it is given into lines_ through a sink that holds this, so the destructor
 * must remove the sink before lines_ goes away.
 */
#include "support/log_capture.h"

namespace testing_support {

LogCapture::LogCapture() {
  core::log_set_sink([this](std::string_view type, std::string_view message) {
    lines_.push_back({std::string(type), std::string(message)});
  });
}

LogCapture::~LogCapture() {
  core::log_set_sink(nullptr);
}

// The type must match whole; an empty part matches any message.
bool LogCapture::contains(std::string_view type, std::string_view part) const {
  for (const auto& l : lines_)
    if (l.type == type && l.message.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace testing_support
