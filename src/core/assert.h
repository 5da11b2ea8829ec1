#pragma once
// MG_ASSERT(condition, what_to_do): an internal invariant of the engine, one that nothing a
// user does and no file holds can break, so a broken one is a fault in the program.  When
// the condition is false, "<file>:<line>: internal invariant broken: <condition>; <what_to_do>"
// goes to standard error (and to the log when it is on) and the process aborts, so the core
// dump or the sanitizer report shows the place.  Checked in builds without NDEBUG (the test
// build) and wherever MORROWGAST_ASSERTIONS is defined; elsewhere the condition is not
// evaluated.  Never use it for anything a user or a file can cause: that is a logged failure
// or an exception.  Any thread.

namespace core {
[[noreturn]] void assertion_failed(const char* file, int line, const char* condition,
                                   const char* what_to_do);
}  // namespace core

#if !defined(NDEBUG) || defined(MORROWGAST_ASSERTIONS)
#define MG_ASSERT(condition, what_to_do) \
  ((condition) ? static_cast<void>(0)    \
               : ::core::assertion_failed(__FILE__, __LINE__, #condition, what_to_do))
#else
#define MG_ASSERT(condition, what_to_do) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
