#include "core/unit_test.h"

#include <map>

namespace core {
namespace {
std::map<std::string, std::map<std::string, SelfTest>>& table() {
  static std::map<std::string, std::map<std::string, SelfTest>> t;
  return t;
}
}  // namespace

void unit_test(const std::string& name, const std::string& description, SelfTest proc) {
  table()[name][description] = std::move(proc);
}

bool unit_test(const std::string& name) {
  auto it = table().find(name);
  if (it == table().end()) return false;
  bool ok = true;
  for (auto& [description, proc] : it->second) ok = proc() && ok;
  return ok;
}

std::vector<std::string> unit_test_all() {
  std::vector<std::string> failed;
  for (auto& [name, group] : table())
    if (!unit_test(name)) failed.push_back(name);
  return failed;
}

void unit_test_stdout(bool) {}

}  // namespace core
