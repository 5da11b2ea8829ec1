#pragma once
// Start-up scripts: optional Lua files beside the executable ("scripts/pre-init.lua" and
// "scripts/post-init.lua") run with access to the game's named procedures and variables
// through a table `game`.
#include <string>

namespace game {

class ScriptHost {
 public:
  ScriptHost();
  ~ScriptHost();
};

}  // namespace game
