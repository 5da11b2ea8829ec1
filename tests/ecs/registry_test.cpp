/*
 * Checks how entities, components and systems stay in step. Adding a component links the entity
 * into the systems whose component set it now completes and runs their enter hooks; removing one
 * runs the exit hooks and takes the entity out, and deletion does the same for the systems it is
 * in. The registry is global, so the fixture wipes it around each test, which also makes the
 * literal ids in the checks predictable.
 */
#include "ecs/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unit_test.h"

namespace ecs {
namespace {

// A fresh registry per test; hooks append "<system>:<hook>:<entity id>" to a journal.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { reset_tolva(); }
  void TearDown() override { reset_tolva(); }

  template <class... Ts>
  SystemHooks<Ts...> journaled(const std::string& name) {
    SystemHooks<Ts...> h;
    // name is copied into the closure because the hook outlives this call; this is a bare pointer,
    // so the hooks must not run once the fixture is gone.
    h.enter = [this, name](const Entity& e, Ts&...) { log(name + ":enter:", e); };
    h.exit = [this, name](const Entity& e, Ts&...) { log(name + ":exit:", e); };
    return h;
  }
  void log(const std::string& what, const Entity& e) {
    journal.push_back(what + std::to_string(e->id));
  }
  std::vector<std::string> journal;
};

TEST_F(Registry, IdsAndNames) {
  auto a = component<int>("a");
  auto b = component<int>();
  Tag t = tag();
  EXPECT_EQ(0, a.id);
  EXPECT_EQ(1, b.id);
  // Tags draw from the same id counter as components, while systems and entities each have their
  // own.
  EXPECT_EQ(2, t.id);
  EXPECT_EQ("a", get_component_name(a));
  EXPECT_EQ("unnamed-component-1", get_component_name(b));
  EXPECT_EQ("unnamed-component-2", get_component_name(t));
  // An id that was never registered gets a name without a number instead of an error.
  EXPECT_EQ("unnamed-component", get_component_name(99));
  EXPECT_EQ(0, system(uses(a)).id);
  EXPECT_EQ(1, system(uses(b, t)).id);
  EXPECT_EQ(0, entity()->id);
  EXPECT_EQ(1, entity()->id);
  reset_tolva();
  EXPECT_EQ(0, entity()->id);
  EXPECT_EQ(0, component<int>().id);
}

TEST_F(Registry, ConstructorsMakeTheValues) {
  // The first template argument is the value type and the others are what with() must supply. The
  // constructor also gets the entity, whose id is already set: entity 0 with 3 and 4 gives 0@3,4.
  auto pos = component<std::string, int, int>(
      [](const Entity& e, int x, int y) {
        return std::to_string(e->id) + "@" + std::to_string(x) + "," + std::to_string(y);
      },
      "pos");
  auto five = component_constant(5);
  Tag t = tag();
  Entity e = entity({with(pos, 3, 4), with(five), with(t)});
  EXPECT_EQ("0@3,4", entity_component(e, pos));
  EXPECT_EQ(5, entity_component(e, five));
  EXPECT_TRUE(entity_component(e, t));
  EXPECT_TRUE(entity_component_or(e, t, false));
  EXPECT_TRUE(entity_has_tag_p(e, t));
}

TEST_F(Registry, EnterRunsOnceWhenTheSystemCompletes) {
  auto a = component<int>("a");
  auto b = component<int>("b");
  std::vector<std::pair<int, int>> seen;
  // The system lists b before a but the entity supplies a first, so the check can tell the
  // system's order from the order of adding.
  system(uses(b, a), {.enter = [&](const Entity&, int& vb, int& va) { seen.push_back({vb, va}); }});
  Entity e = entity({with(a, 1), with(b, 2)});
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(std::make_pair(2, 1), seen[0]);  // values in the system's order
  add_component(e, a, 7);                    // already present: replaced, no hook
  EXPECT_EQ(1u, seen.size());
  EXPECT_EQ(7, entity_component(e, a));
}

TEST_F(Registry, HooksRunFromTheHighestSystemDown) {
  auto a = component<int>("a");
  auto b = component<int>("b");
  system(uses(a), journaled<int>("s0"));
  system(uses(a, b), journaled<int, int>("s1"));
  auto s2 = system(uses(a), journaled<int>("s2"));
  Entity e = entity({with(a, 1), with(b, 2)});
  // Components join one at a time: a completes s2 and s0, highest first, and only then does b
  // complete s1.
  EXPECT_EQ((std::vector<std::string>{"s2:enter:0", "s0:enter:0", "s1:enter:0"}), journal);
  // The enter hook already finds the entity last in the list.
  EXPECT_EQ(e.get(), system_record(s2).last);
  journal.clear();
  int value_seen = 0;
  // This replaces the journaling hook of s2, which is why s2 is absent from the journal below.
  system_record(s2).exit = [&](const Entity& x) { value_seen = entity_component(x, a); };
  remove_component(e, a);
  EXPECT_EQ((std::vector<std::string>{"s1:exit:0", "s0:exit:0"}), journal);
  EXPECT_EQ(1, value_seen);  // exit hooks still see the value being removed
}

TEST_F(Registry, DeleteLeavesEverySystemOnceAndKeepsTheHandle) {
  auto a = component<int>("a");
  auto b = component<int>("b");
  system(uses(b), journaled<int>("s0"));
  system(uses(a, b), journaled<int, int>("s1"));
  Entity e = entity({with(a, 1), with(b, 2)});
  journal.clear();
  EXPECT_EQ(nullptr, delete_(e));
  // s1 is reached through both a and b, yet its exit hook runs once.
  EXPECT_EQ((std::vector<std::string>{"s1:exit:0", "s0:exit:0"}), journal);
  EXPECT_TRUE(get_component_list(e).empty());
  EXPECT_EQ(nullptr, delete_(nullptr));
  add_component(e, b, 3);  // the handle still works
  // Having b alone completes s0 but not s1, and the entity's id is still 0.
  EXPECT_EQ((std::vector<std::int64_t>{0}), system_entity_ids(0));
}

TEST_F(Registry, MembersStayAliveWithoutHandles) {
  auto a = component<int>("a");
  auto s = system(uses(a));
  entity({with(a, 42)});  // the handle is dropped at once
  std::vector<int> values;
  system_for_each_entity([&](const Entity&, int& v) { values.push_back(v); }, s);
  EXPECT_EQ((std::vector<int>{42}), values);
  reset_all_systems();
  EXPECT_EQ(0, system_count_entities(s));
}

// Only membership counts: an entity in two systems is one, one in none is none.
TEST_F(Registry, TheLinkedCountFollowsMembership) {
  auto a = component<int>("a");
  auto b = component<int>("b");
  system(uses(a));
  system(uses(a, b));
  const std::size_t before = linked_entity_count();
  // No system uses b alone, so this entity is in no list and is not counted.
  Entity loose = entity({with(b, 1)});
  EXPECT_EQ(before, linked_entity_count());
  Entity both = entity({with(a, 1), with(b, 2)});
  Entity one = entity({with(a, 3)});
  EXPECT_EQ(before + 2, linked_entity_count());
  remove_component(both, b);  // still in the first system
  EXPECT_EQ(before + 2, linked_entity_count());
  delete_(one);
  EXPECT_EQ(before + 1, linked_entity_count());
  entity({with(a, 4)});  // kept alive by its system alone
  EXPECT_EQ(before + 2, linked_entity_count());
  reset_all_systems();
  EXPECT_EQ(0u, linked_entity_count());
}

TEST_F(Registry, ErrorsCarryTheirTextsAndChangeNothing) {
  auto a = component<int>("a");
  auto b = component<int>();
  Entity e = entity({with(a, 1)});
  struct Row {
    const char* text;
    std::function<void()> call;
  };
  const Row rows[] = {
      {"Tried to remove component unnamed-component-1 but it does not exist on the entity.",
       [&] { remove_component(e, b); }},
      {"Tried to get an entity component which did not exist. unnamed-component-1",
       [&] { entity_component(e, b); }},
      {"Tried to get an entity component which did not exist. unnamed-component-1",
       [&] { do_with_component(e, b, [](int v) { return v; }); }},
      {"Can't set empty component.", [&] { entity_component_set(e, b, 3); }},
      {"Tried to transform a component which an entity does not have.",
       [&] { transform_entity_component(e, b, [](int v) { return v + 1; }); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      row.call();
      ADD_FAILURE() << "no error";
    } catch (const Error& err) {
      EXPECT_STREQ(row.text, err.what());
    }
    // After each failed call the entity still has a and nothing else; in particular the failed set
    // has not added b.
    EXPECT_EQ((std::vector<ComponentId>{a}), get_component_list(e));
  }
}

// Presence of a tag may be asked of "no entity" (a null handle); the answer is false.
TEST_F(Registry, TagTestsAcceptANullHandle) {
  Tag t = tag();
  const Entity none;
  EXPECT_FALSE(entity_has_tag_p(none, t));
  EXPECT_FALSE(tagged_p(none, t));
  EXPECT_TRUE(tagged_p(entity({with(t)}), t));
}

TEST_F(Registry, ValueHelpers) {
  auto a = component<int>("a");
  auto b = component<int>("b");
  auto s = system(uses(a, b));
  Entity e = entity({with(a, 1)});
  EXPECT_EQ(9, entity_component_or(e, b, 9));
  EXPECT_FALSE(maybe_do_with_component(e, b, [](int v) { return v; }).has_value());
  EXPECT_EQ(2, *maybe_do_with_component(e, a, [](int v) { return v + 1; }));
  // The fallback also goes through the function, so the result is 9 + 1, not 9.
  EXPECT_EQ(10, do_with_component_or(e, b, 9, [](int v) { return v + 1; }));
  transform_entity_component(e, a, [](int v) { return v * 10; });
  EXPECT_EQ(10, entity_component(e, a));
  // do_with_component_add joins the system on the way.
  EXPECT_EQ(6, do_with_component_add(
                   e, b, [](int v) { return v + 1; }, 5));
  EXPECT_EQ(1, system_count_entities(s));
  EXPECT_EQ(15, call_with_components([](const Entity&, int x, int y) { return x + y; }, e, a, b));
  EXPECT_TRUE(entity_in_system_p(e, s));
  EXPECT_FALSE(components_in_system_p({a}, s));
  // Extra components and their order do not matter; each one the system uses has to be there.
  EXPECT_TRUE(components_in_system_p({b, a, tag()}, s));
}

TEST_F(Registry, RejoiningPutsTheEntityLast) {
  auto a = component<int>("a");
  auto s = system(uses(a));
  Entity e0 = entity({with(a, 0)});
  Entity e1 = entity({with(a, 1)});
  Entity e2 = entity({with(a, 2)});
  remove_component(e0, a);
  add_component(e0, a, 0);
  EXPECT_EQ((std::vector<std::int64_t>{1, 2, 0}), system_entity_ids(s));
  remove_component(e2, a);  // the middle member now
  EXPECT_EQ((std::vector<std::int64_t>{1, 0}), system_entity_ids(s));
}

TEST_F(Registry, EmptySystemNeverGetsMembers) {
  auto a = component<int>("a");
  // Any entity would satisfy an empty component set, so it has to be treated as matching none.
  SystemId s = system(std::vector<ComponentId>{});
  entity({with(a, 1)});
  EXPECT_EQ(0, system_count_entities(s));
}

// After reset_all_systems the former members keep their components; removing one of them
// later must leave the lists that were built since intact.
TEST_F(Registry, ResetLeavesNoStaleLinks) {
  auto a = component<int>("a");
  auto s = system(uses(a));
  Entity old0 = entity({with(a, 0)});
  Entity old1 = entity({with(a, 1)});
  Entity old2 = entity({with(a, 2)});
  reset_all_systems();
  Entity fresh0 = entity({with(a, 3)});
  Entity fresh1 = entity({with(a, 4)});
  // These take out the middle, first and last members of the old list. A link left over from it
  // could cut fresh0 or fresh1 out of the new list.
  remove_component(old1, a);
  remove_component(old0, a);
  delete_(old2);
  EXPECT_EQ((std::vector<std::int64_t>{3, 4}), system_entity_ids(s));
  remove_component(fresh0, a);
  EXPECT_EQ((std::vector<std::int64_t>{4}), system_entity_ids(s));
}

// Plain TEST, so no fixture wipes the registry around it. The self-tests are registered first
// because they are then run by name.
TEST(EcsSelfTests, RegisteredAndPassing) {
  register_selftests();
  for (const char* name :
       {"tolva-ecs-basic", "tolva-ecs-deletion", "tolva-ecs-deletion-and-readdition"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(core::unit_test(name));
  }
  EXPECT_EQ(0, component_count());  // each test wipes the registry
}

}  // namespace
}  // namespace ecs
