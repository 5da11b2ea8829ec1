#include "core/core_init.h"

#include "core/color.h"
#include "core/compress.h"
#include "core/crc.h"
#include "core/log.h"
#include "core/matrix.h"
#include "core/seconds.h"
#include "core/time.h"
#include "core/vector.h"

namespace core {

void core_init() {
  static bool done = false;
  if (done) return;
  done = true;
  crc32_init_table();  // before any procedure of the module can run
  // Colours: the flutter table takes its clock from the core's time source.
  colorflutter_set_clock([] { return current_time_seconds(); });
  matrix_register_selftests();
  time_init();
  log_init();  // decides whether lines are written, cleans up, writes the first two lines
  compress_register_selftests();
  vector_register_selftests();
}

}  // namespace core
