#pragma once
// A procedure of an area that is not built yet raises this; each area's pending.cpp shrinks as
// the area is built and goes when it is complete.
#include <stdexcept>
#include <string>

namespace game {

[[noreturn]] inline void throw_pending(const char* name) {
  throw std::logic_error(std::string("not built yet: ") + name);
}

}  // namespace game
