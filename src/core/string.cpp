#include "core/string.h"

namespace core {

std::vector<std::string> string_split(std::string_view str, char sep) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < str.size(); ++i) {
    if (str[i] == sep) {
      pieces.emplace_back(str.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < str.size()) pieces.emplace_back(str.substr(start));
  return pieces;
}

std::string string_mapconcat(const std::vector<std::string>& sequence,
                             std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    if (i) out += separator;
    out += sequence[i];
  }
  return out;
}

std::optional<std::size_t> string_contains(std::string_view str, std::string_view pattern) {
  if (pattern.empty()) return 0;
  auto pos = str.find(pattern);
  if (pos == std::string_view::npos) return std::nullopt;
  return pos;
}

}  // namespace core
