/*
 * Runs LeakSanitizer's check on demand in AddressSanitizer builds, and reports success in others.
 */
#include "support/leak_check.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORROWGAST_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MORROWGAST_LEAK_CHECK 1
#endif

#ifdef MORROWGAST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

bool no_leaks_so_far() {
#ifdef MORROWGAST_LEAK_CHECK
  // The recoverable check returns nonzero on leaks and may be repeated.
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

}  // namespace testing_support
