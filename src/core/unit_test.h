#pragma once
// Registry of built-in self-tests, grouped by name.  Modules register at start-up; nothing
// runs them unless asked.  Result lines go to the log (STATUS) or to standard output.
#include <functional>
#include <string>
#include <vector>

namespace core {

using SelfTest = std::function<bool()>;

// Registers proc under description in group name (replacing an earlier one).
void unit_test(const std::string& name, const std::string& description, SelfTest proc);
// Runs one group; true when every test passed ("<name>: no tests found." and false if none).
bool unit_test(const std::string& name);
// Runs every group; the names of the groups that failed (empty when all passed).
std::vector<std::string> unit_test_all();
void unit_test_stdout(bool flag);

}  // namespace core
