#pragma once
// Collects the log lines submitted while it lives (installed as the log sink).
#include <string>
#include <vector>

#include "core/log.h"

namespace testing_support {

struct LoggedLine {
  std::string type;
  std::string message;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LoggedLine>& lines() const { return lines_; }
  bool contains(std::string_view type, std::string_view message_part) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<LoggedLine> lines_;
};

}  // namespace testing_support
