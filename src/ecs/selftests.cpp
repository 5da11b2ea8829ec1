// The registry's built-in self-tests.  Each builds its own kinds and systems and ends by
// resetting the whole registry, so running one in a live program wipes its registrations.
#include "core/unit_test.h"
#include "ecs/registry.h"

namespace ecs {
namespace {

struct Garden {
  Component<int, int> height = component<int>("height");
  Component<int, int> growth = component<int>("growth-rate");
  System<int, int> grow =
      system(uses(height, growth), {.every = [](const Entity&, int& h, int& g) { h += g; }});
  Entity pillar = entity({with(height, 10)});
  Entity tree = entity({with(height, 10), with(growth, 1)});

  bool heights(int p, int t) const {
    return entity_component(pillar, height) == p && entity_component(tree, height) == t;
  }
};

// Runs body on a fresh registry and leaves it reset, whatever happens.
template <class F>
bool fresh(F body) {
  reset_tolva();
  bool ok = false;
  try {
    ok = body();
  } catch (...) {
    reset_tolva();
    throw;
  }
  reset_tolva();
  return ok;
}

}  // namespace

void register_selftests() {
  core::unit_test("tolva-ecs-basic", "Test whether basic entity creation works.", [] {
    return fresh([] {
      Garden g;
      system_execute(g.grow);
      return g.heights(10, 11);
    });
  });
  core::unit_test("tolva-ecs-deletion",
                  "Test whether removing component removes entity from appropriate system", [] {
                    return fresh([] {
                      Garden g;
                      system_execute(g.grow);
                      remove_component(g.tree, g.growth);
                      system_execute(g.grow);
                      return g.heights(10, 11);
                    });
                  });
  core::unit_test("tolva-ecs-deletion-and-readdition",
                  "Test whether removing and readding component removes and re-adds entity from/to "
                  "appropriate system",
                  [] {
                    return fresh([] {
                      Garden g;
                      system_execute(g.grow);
                      remove_component(g.tree, g.growth);
                      system_execute(g.grow);
                      add_component(g.tree, g.growth, 5);
                      system_execute(g.grow);
                      return g.heights(10, 16);
                    });
                  });
}

}  // namespace ecs
