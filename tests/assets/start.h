#pragma once
// The compiled-in assets started once per test process, as in the program: on an empty
// texture table, before any other texture.  Every suite of the assets tests starts them this
// way, whichever runs first.  Main thread only.
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "glcore/texture.h"

namespace assets_testing {

// Starts the assets at the first call; returns how many textures existed right after.
inline int start_assets() {
  static const int textures = [] {
    if (glcore::glCore_tidx != 0) ADD_FAILURE() << "no texture may exist before the assets start";
    assets::assets_init();
    return glcore::glCore_tidx;
  }();
  return textures;
}

}  // namespace assets_testing
