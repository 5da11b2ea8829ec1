#pragma once
// Text pixel art: the reviewable source of small pictures.  A picture file reads
//
//   # any comment
//   legend
//   . transparent          one character, then a colour name of the palette
//   k outline
//   pixels
//   ..kk..                 the picture's rows, top row first, one character per pixel
//
// and the palette file holds one colour a line: a name and eight hex digits RRGGBBAA.
// Parsing is pure; a malformed file throws std::runtime_error naming the line.
#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets {

using Palette = std::map<std::string, std::uint32_t>;  // name -> 0xRRGGBBAA

inline Palette parse_palette(const std::string& text) {
  Palette p;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream f(line);
    std::string name, hex;
    if (!(f >> name)) continue;
    if (!(f >> hex) || hex.size() != 8 ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      throw std::runtime_error("palette line " + std::to_string(n) +
                               ": expected a name and RRGGBBAA");
    p[name] = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
  }
  return p;
}

struct PixelArt {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

inline PixelArt parse_pixel_art(const std::string& text, const Palette& palette) {
  std::istringstream in(text);
  std::string line;
  std::map<char, std::uint32_t> legend;
  std::vector<std::string> rows;
  enum { kNone, kLegend, kPixels } part = kNone;
  int n = 0;
  auto error = [&](const std::string& why) {
    return std::runtime_error("line " + std::to_string(n) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (part != kPixels && (line.empty() || line[0] == '#')) continue;
    if (line == "legend") {
      part = kLegend;
      continue;
    }
    if (line == "pixels") {
      part = kPixels;
      continue;
    }
    if (part == kLegend) {
      std::istringstream f(line);
      std::string key, name;
      if (!(f >> key >> name) || key.size() != 1)
        throw error("expected a character and a colour name");
      auto it = palette.find(name);
      if (it == palette.end()) throw error("colour " + name + " is not in the palette");
      legend[key[0]] = it->second;
    } else if (part == kPixels) {
      if (line.empty()) continue;
      rows.push_back(line);
    } else {
      throw error("expected legend or pixels");
    }
  }
  if (rows.empty()) throw std::runtime_error("no pixels");
  PixelArt art;
  art.width = static_cast<int>(rows[0].size());
  art.height = static_cast<int>(rows.size());
  for (const auto& r : rows) {
    if (static_cast<int>(r.size()) != art.width) throw std::runtime_error("rows differ in length");
    for (char c : r) {
      auto it = legend.find(c);
      if (it == legend.end())
        throw std::runtime_error(std::string("character '") + c + "' is not in the legend");
      std::uint32_t v = it->second;
      art.rgba.insert(art.rgba.end(),
                      {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                       static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    }
  }
  return art;
}

}  // namespace assets
