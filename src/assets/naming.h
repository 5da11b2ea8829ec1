#pragma once
// Rules for asset names, shared by the build-time generator and the program: which names are
// valid, the key that orders the images at start-up, and the C++ identifier of a name.
#include <cctype>
#include <string>
#include <string_view>

namespace assets {

// 5 to 37 characters of letters, digits, '-' and '_'.
inline bool valid_image_name(std::string_view name) {
  if (name.size() < 5 || name.size() > 37) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

// The start-up order key: the name in lower case without the characters that are not letters
// or digits, followed by "png"; keys compare character by character, digits before letters.
inline std::string sort_key(std::string_view name) {
  std::string key;
  for (unsigned char c : name)
    if (std::isalnum(c)) key += static_cast<char>(std::tolower(c));
  return key + "png";
}

// The identifier under which C++ code names an asset: '-' and '.' become '_'.
inline std::string identifier(std::string_view name) {
  std::string id(name);
  for (char& c : id)
    if (c == '-' || c == '.') c = '_';
  return id;
}

}  // namespace assets
