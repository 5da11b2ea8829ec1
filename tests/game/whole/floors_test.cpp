// The game's floors point down: world, board, combat, monsters, spawning, screens, flow.  No
// file of an area includes a header of a higher area, nor the game's top (headless.h,
// platform/); game.h, the aggregate of every area's state, and seams.h are open to all.  A
// lower area that needs a higher one's procedure calls it through a slot in its state that the
// higher one fills when the game loads (docs/game.md).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> floors = {"world",    "board",   "combat", "monsters",
                                         "spawning", "screens", "flow"};

// The floor of an area's name (0 the lowest), or none for a name that is not an area.
std::optional<std::size_t> floor_of(const std::string& area) {
  for (std::size_t i = 0; i < floors.size(); ++i)
    if (floors[i] == area) return i;
  return std::nullopt;
}

// Why the file of area `floor` may not include `header` (a path below src/), or empty.
std::string upward(std::size_t floor, const std::string& header) {
  if (!header.starts_with("game/")) return {};
  const std::string rest = header.substr(5);
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos)
    return rest == "game.h" || rest == "seams.h" ? "" : "the game's top";
  const std::string area = rest.substr(0, slash);
  const std::optional<std::size_t> to = floor_of(area);
  if (!to) return "the game's top (" + area + "/)";
  return *to > floor ? "the higher area " + area + "/" : "";
}

// The header a line includes in quotes, if it does.
std::optional<std::string> included(const std::string& line) {
  const std::string directive = "#include \"";
  const std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line.compare(at, directive.size(), directive) != 0)
    return std::nullopt;
  const std::size_t start = at + directive.size();
  const std::size_t end = line.find('"', start);
  if (end == std::string::npos) return std::nullopt;
  return line.substr(start, end - start);
}

TEST(GameFloors, NoAreaIncludesAHeaderOfAHigherArea) {
  const fs::path game = fs::path(MORROWGAST_SOURCE_DIR) / "src/game";
  std::vector<std::string> up;
  int includes = 0;
  for (std::size_t floor = 0; floor < floors.size(); ++floor) {
    const fs::path dir = game / floors[floor];
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::optional<std::string> header = included(line);
        if (!header) continue;
        ++includes;
        const std::string why = upward(floor, *header);
        if (!why.empty())
          up.push_back(fs::relative(entry.path(), game).string() + ":" + std::to_string(n) +
                       " includes " + *header + ", of " + why);
      }
    }
    EXPECT_GT(files, 0) << "no sources in " << dir;
  }
  EXPECT_GT(includes, 100) << "the includes were not read";
  std::string list;
  for (const std::string& u : up) list += "  " + u + "\n";
  EXPECT_TRUE(up.empty()) << "Includes that point up (move the piece down, or call up through a "
                             "slot the higher area fills at load):\n"
                          << list;
}

TEST(GameFloors, TheCheckTellsUpFromDown) {
  struct Row {
    const char* area;
    const char* header;
    bool up;
  };
  const Row rows[] = {
      {"board", "game/world/pos.h", false},
      {"board", "game/board/items.h", false},
      {"board", "game/combat/attack.h", true},
      {"combat", "game/monsters/monster.h", true},
      {"monsters", "game/spawning/items.h", true},
      {"spawning", "game/screens/tutorial.h", true},
      {"flow", "game/screens/lore_viewer.h", false},
      {"world", "game/game.h", false},
      {"world", "game/seams.h", false},
      {"screens", "game/headless.h", true},
      {"monsters", "game/platform/real_seams.h", true},
      {"world", "ecs/registry.h", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.area) + " including " + r.header);
    EXPECT_EQ(!upward(*floor_of(r.area), r.header).empty(), r.up);
  }
}

}  // namespace
