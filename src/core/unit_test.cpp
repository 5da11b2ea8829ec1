/*
 * Keeps named groups of self-tests in one program-wide list and runs them on request. Registration
 * finds a group by name, then appends a test or replaces the one with the same description. A run
 * walks one group, writes a result line per test and folds the answers into one bool; running
 * everything repeats that for the groups known at the start.
 */
#include "core/unit_test.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/log.h"

namespace core {
namespace {

using Group = std::vector<std::pair<std::string, SelfTest>>;

struct Registry {
  std::vector<std::pair<std::string, Group>> groups;
  bool to_stdout = false;
};

// A function-local static is built on first use, so static initialisers in other source files can
// register tests whatever their order.
Registry& registry() {
  static Registry r;
  return r;
}

template <typename Pairs>
auto find_key(Pairs& pairs, const std::string& key) {
  return std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
}

template <typename... Args>
void unit_test_log(const Args&... args) {
  if (registry().to_stdout) {
    std::string line = log_message(args...) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  } else {
    log_status(args...);
  }
}

}  // namespace

void unit_test(const std::string& name, const std::string& description, SelfTest proc) {
  auto& groups = registry().groups;
  auto group = find_key(groups, name);
  if (group == groups.end()) {
    groups.emplace_back(name, Group{});
    // emplace_back may reallocate and invalidate the iterator found above, so it is taken afresh.
    group = std::prev(groups.end());
  }
  auto test = find_key(group->second, description);
  if (test == group->second.end())
    group->second.emplace_back(description, std::move(proc));
  else
    test->second = std::move(proc);
}

bool unit_test(const std::string& name) {
  auto& groups = registry().groups;
  auto group = find_key(groups, name);
  if (group == groups.end()) {
    unit_test_log(name, ": no tests found.");
    return false;
  }
  bool result = true;
  // A copy: a test may register further tests without disturbing this walk.
  Group tests = group->second;
  for (auto& [description, proc] : tests) {
    bool passed = false;
    try {
      passed = proc();
    } catch (...) {
      log_exception_handler(std::current_exception());
    }
    if (!passed) result = false;
    unit_test_log(name, ": ", description, ".. ", passed ? "OK" : "FAIL");
  }
  return result;
}

std::vector<std::string> unit_test_all() {
  std::vector<std::string> names;
  // The names are copied because a test may register a new group and reallocate the list; such a
  // group waits for the next run.
  for (const auto& g : registry().groups) names.push_back(g.first);
  std::vector<std::string> failed;
  for (const auto& name : names)
    if (!unit_test(name)) failed.push_back(name);
  return failed;
}

void unit_test_stdout(bool flag) {
  registry().to_stdout = flag;
}

}  // namespace core
