/*
 * Keeps a list of procedures per hook name in a table the caller owns, and runs them newest first.
 * A name has to be declared before it is added to, removed from or called, otherwise these throw.
 */
#include "game/world/hooks.h"

#include <algorithm>
#include <stdexcept>

#include "game/world/store.h"

namespace game {

HookProcedure make_hook_procedure(std::function<void()> f) {
  return std::make_shared<const std::function<void()>>(std::move(f));
}

// Declaring a name again drops the procedures it held.
void declare_hook(HookTable& hooks, HookName name) {
  hooks[name].clear();
}

void declare_hooks(HookTable& hooks) {
  for (HookName n : {HookName::start, HookName::move, HookName::bump, HookName::any_item,
                     HookName::column, HookName::bolt})
    declare_hook(hooks, n);
}

const std::vector<HookProcedure>& get_hook(const HookTable& hooks, HookName name) {
  auto it = hooks.find(name);
  if (it == hooks.end()) throw std::out_of_range("undeclared hook " + to_string(name));
  return it->second;
}

HookProcedure add_to_hook(HookTable& hooks, HookName name, HookProcedure f) {
  auto& list = hooks.at(name);
  list.insert(list.begin(), f);
  return f;
}

// Matches by pointer, so the handle from add_to_hook is needed; an unknown one removes nothing.
void remove_from_hook(HookTable& hooks, HookName name, const HookProcedure& f) {
  auto& list = hooks.at(name);
  const std::size_t before = list.size();
  std::erase(list, f);
  const std::size_t after = list.size();
  display_x("Removed ", before - after, " (of ", before, ") functions from ", to_string(name),
            ". ");
}

void call_hook(const HookTable& hooks, HookName name) {
  // Copied because a procedure may change the hook while it runs; the copy also keeps a removed
  // procedure alive until the call ends.
  const std::vector<HookProcedure> list = get_hook(hooks, name);
  for (const auto& f : list) (*f)();
}

}  // namespace game
