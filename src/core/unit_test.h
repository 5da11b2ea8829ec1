#pragma once
// Registry of built-in self-tests, grouped by name.  Modules register at start-up; nothing
// runs them unless asked.  Each result is one line "<group>: <description>.. OK" (or FAIL) in
// the log (STATUS) or on standard output.  Main thread only.  A test that throws is an
// uncaught failure: it is reported by log_exception_handler and ends the program.
#include <functional>
#include <string>
#include <vector>

namespace core {

using SelfTest = std::function<bool()>;

// Registers proc under description in group name (replacing an earlier one of that
// description).  Groups and tests run in the order of their first registration.
void unit_test(const std::string& name, const std::string& description, SelfTest proc);
// Runs one group; true when every test passed.  An unknown group writes
// "<name>: no tests found." and answers false.
bool unit_test(const std::string& name);
// Runs every group.  All passed is the empty list; otherwise the names of the failed groups
// in running order.
std::vector<std::string> unit_test_all();
// Result lines to standard output (true) or to the log (false, the start-up setting).
void unit_test_stdout(bool flag);

}  // namespace core
