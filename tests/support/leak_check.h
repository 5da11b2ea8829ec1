#pragma once
// LeakSanitizer asked in the middle of a test, so that a leak fails the test that made it (not
// only the whole program at its exit).  Main thread; other threads may run.

namespace testing_support {

// False when LeakSanitizer finds memory that nothing points to any more (its report goes to
// standard error); true where the program runs without it.
bool no_leaks_so_far();

}  // namespace testing_support
