/*
 * Exercises the hook table through its free functions: procedures are added to named hooks,
 * called, removed and emptied out. Each test fills a table of its own with declare_hooks before
 * touching a hook. The procedures leave marks in captured locals, so what ran, and in which order,
 * can be compared afterwards.
 */
#include "game/world/hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"

namespace {

using namespace game;

TEST(Hooks, TheNewestProcedureRunsFirst) {
  HookTable hooks;
  declare_hooks(hooks);
  std::vector<std::string> ran;
  add_to_hook(hooks, HookName::move, make_hook_procedure([&] { ran.push_back("f"); }));
  add_to_hook(hooks, HookName::move, make_hook_procedure([&] { ran.push_back("g"); }));
  call_hook(hooks, HookName::move);
  EXPECT_EQ(ran, (std::vector<std::string>{"g", "f"}));
  EXPECT_EQ(hooks.size(), 6u);
}

TEST(Hooks, ACallWalksTheListAsItWasWhenItBegan) {
  HookTable hooks;
  declare_hooks(hooks);
  int late = 0;
  HookProcedure self;
  self = make_hook_procedure([&] {
    // The lambda reads self by reference, so it finds the finished procedure here. During the
    // first call it swaps itself for the counting one, which therefore runs only in the second
    // call.
    remove_from_hook(hooks, HookName::bolt, self);
    add_to_hook(hooks, HookName::bolt, make_hook_procedure([&] { ++late; }));
  });
  add_to_hook(hooks, HookName::bolt, make_hook_procedure([] {}));
  add_to_hook(hooks, HookName::bolt, self);
  call_hook(hooks, HookName::bolt);
  EXPECT_EQ(late, 0);
  call_hook(hooks, HookName::bolt);
  EXPECT_EQ(late, 1);
  self.reset();
}

TEST(Hooks, RemovingLogsHowManyOfHowManyWentAndKeepsTheOrder) {
  HookTable hooks;
  declare_hooks(hooks);
  std::vector<std::string> ran;
  HookProcedure f = make_hook_procedure([&] { ran.push_back("f"); });
  HookProcedure g = make_hook_procedure([&] { ran.push_back("g"); });
  HookProcedure h = make_hook_procedure([&] { ran.push_back("h"); });
  struct Case {
    const char* name;
    std::vector<HookProcedure> list;  // added in this order
    HookProcedure removed;
    const char* line;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"twice registered", {f, f}, f, "Removed 2 (of 2) functions from start:. ", {}},
      {"absent", {g, h}, f, "Removed 0 (of 2) functions from start:. ", {"h", "g"}},
      {"middle", {f, g, h}, g, "Removed 1 (of 3) functions from start:. ", {"h", "f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the list left by the case before, so the "of n" in the log counts this case's
    // procedures alone.
    declare_hook(hooks, HookName::start);
    for (const auto& p : c.list) add_to_hook(hooks, HookName::start, p);
    // Capturing begins after the additions, so the single expected line is the removal's.
    testing_support::LogCapture log;
    remove_from_hook(hooks, HookName::start, c.removed);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, "SYSTEM");
    EXPECT_EQ(log.lines()[0].message, c.line);
    ran.clear();
    call_hook(hooks, HookName::start);
    // With f, g, h added and g removed, newest first gives h, f.
    EXPECT_EQ(ran, c.left);
  }
}

TEST(Hooks, DeclaringAgainEmptiesTheList) {
  HookTable hooks;
  declare_hooks(hooks);
  add_to_hook(hooks, HookName::column, make_hook_procedure([] {}));
  declare_hook(hooks, HookName::column);
  EXPECT_TRUE(get_hook(hooks, HookName::column).empty());
}

}  // namespace
