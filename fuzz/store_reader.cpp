// The store reader: any file reads into a value or raises ecs::Error; the store's look-ups and
// a renewed entry work on whatever was read.
#include <cstddef>
#include <cstdint>

#include "ecs/alist.h"
#include "ecs/registry.h"
#include "temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::write_scratch(data, size, "");
  try {
    const core::Value store = ecs::read_alist_from_file(path);
    const core::Value best = core::Value::symbol("best");
    (void)ecs::alist_ref(store, best);
    (void)ecs::alist_refstr(store, best, "");
    (void)ecs::alist_refnum(store, best, core::Value(0));
    (void)ecs::alist_delkeys(store, {best});
    (void)ecs::alist_set(store, best, core::Value(1));
  } catch (const ecs::Error&) {
  }
  return 0;
}
