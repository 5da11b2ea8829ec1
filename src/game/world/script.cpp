#include "game/world/script.h"

namespace game {

ScriptHost::ScriptHost() = default;
ScriptHost::~ScriptHost() = default;

}  // namespace game
