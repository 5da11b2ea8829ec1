#pragma once
// One headless game per fuzz process, built once in a folder of its own (removed at exit), for
// the targets that feed the game's files.  Its stores and lore.txt are the files the targets
// rewrite with each input.  A target that builds a game per input uses the folder alone.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/headless.h"

namespace fuzz {

// A folder of this process's own (removed at exit), for a game's stores and scripts.
inline const std::string& game_directory() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morrowgast-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern;
  }();
  static const int removed_at_exit = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  (void)removed_at_exit;
  return folder;
}

inline game::HeadlessGame& headless_game() {
  // Kept to the end of the process: the game owns the process-wide entity registry.
  static game::HeadlessGame* const h = new game::HeadlessGame(1, game_directory());
  return *h;
}

inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// Removes what a write beside a damaged store kept ("<store>.corrupt", "<store>.corrupt-2", ...),
// so that the folder does not fill up over a long run.
inline void remove_kept_stores(const game::Game& g) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(g.directory, ec))
    if (e.path().filename().string().find(".corrupt") != std::string::npos)
      std::filesystem::remove(e.path(), ec);
}

}  // namespace fuzz
