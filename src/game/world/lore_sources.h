#pragma once
// The texts of the compiled-in lore books as they stand in assets/lore, one whole file each,
// in file-name order.  The definition is generated at build time (cmake/lore_books.cmake).
#include <span>
#include <string_view>

namespace game::lore {

struct LoreSource {
  std::string_view name;  // "./lore/notes-01.txt"
  std::string_view text;  // the file's bytes
};

std::span<const LoreSource> lore_sources();

}  // namespace game::lore
