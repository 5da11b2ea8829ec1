#pragma once
// Named game hooks: listeners (the tutorial) learn that a game started, the player moved,
// bumped, raised a column, fired a bolt or used an item, without the actions knowing who
// listens.  A procedure's identity is its shared pointer, so it can remove itself.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/world/names.h"

namespace game {

using HookProcedure = std::shared_ptr<const std::function<void()>>;
// name -> procedures, the most recently added first.
using HookTable = std::unordered_map<HookName, std::vector<HookProcedure>>;

HookProcedure make_hook_procedure(std::function<void()> f);
void declare_hook(HookTable& hooks, HookName name);
void declare_hooks(HookTable& hooks);  // the six names, each with an empty list
const std::vector<HookProcedure>& get_hook(const HookTable& hooks, HookName name);
HookProcedure add_to_hook(HookTable& hooks, HookName name, HookProcedure f);
// Removes every occurrence of that very procedure and logs
// "Removed <n> (of <m>) functions from <name>. ".
void remove_from_hook(HookTable& hooks, HookName name, const HookProcedure& f);
// Calls the list as it was when the call began, most recently added first.
void call_hook(const HookTable& hooks, HookName name);

}  // namespace game
