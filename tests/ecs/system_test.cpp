/*
 * Checks walks over a system's members, above all walks whose callbacks change the member list.
 * The fixture makes one system over a and keeps handles in members, where index and value agree.
 * The plain walk goes on from the list as the callback left it, so members added at the end are
 * still met and members removed before their turn are not. The other tests cover hook order,
 * stopping, read-only walks and queries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/registry.h"

namespace ecs {
namespace {

// A system over one kind "a" holding n members whose values are their ids.
class SystemWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_tolva();
    a = component<int>("a");
    b = component<int>("b");
    s = system(uses(a));
  }
  void TearDown() override {
    members.clear();
    reset_tolva();
  }
  // Values start at 0 on each call, but reset_all_systems does not restart entity ids, so after a
  // second call value and id differ.
  void populate(int n) {
    for (int i = 0; i < n; ++i) members.push_back(entity({with(a, i)}));
  }

  Component<int, int> a, b;
  System<int> s;
  std::vector<Entity> members;
};

TEST_F(SystemWalk, ExecuteRunsPreEveryPost) {
  std::string trace;
  auto plain = system(std::vector<ComponentId>{});
  EXPECT_TRUE(system_execute(plain));
  auto t =
      system(uses(a), {.pre = [&] { trace += "pre "; },
                       .post = [&] { trace += "post"; },
                       .every = [&](const Entity&, int& v) { trace += std::to_string(v) + " "; }});
  populate(2);
  EXPECT_TRUE(system_execute(t));
  EXPECT_EQ("pre 0 1 post", trace);
}

// A hook may replace the system's hooks while it runs; the running one stays intact and the
// replacement is used from the next execution on.
TEST_F(SystemWalk, HooksMayReplaceThemselves) {
  std::string trace;
  const std::string tag(100, 'p');  // long: lives on the heap inside the closure
  SystemId t = system(uses(a));
  system_record(t).pre = [&trace, tag, t] {
    // Assigning to the hook that is running would destroy its closure, and tag is read right
    // after, so system_execute has to keep the closure alive until it returns.
    system_record(t).pre = [&trace] { trace += "new "; };
    trace += tag.substr(0, 3) + " ";
  };
  system_record(t).post = [&trace, tag, t] {
    // A null hook is skipped: the first run prints ppp and then p, the second only new.
    system_record(t).post = nullptr;
    trace += tag.substr(0, 1);
  };
  system_execute(t);
  system_execute(t);
  EXPECT_EQ("ppp pnew ", trace);
}

// Each row: which members remove themselves (or another) during one plain walk.
TEST_F(SystemWalk, RemovalDuringTheWalk) {
  struct Row {
    const char* name;
    // id is given the member's value, which is its index in m, not the entity's own id.
    std::function<void(int id, std::vector<Entity>& m, Component<int, int> a)> act;
    std::vector<int> visited;
    std::vector<int> left;  // values of the members left, in list order
  };
  const std::vector<Row> rows = {
      {"first removes itself",
       [](int id, auto& m, auto comp) {
         if (id == 0) remove_component(m[0], comp);
       },
       {0, 1, 2, 3},
       {1, 2, 3}},
      {"middle removes itself",
       [](int id, auto& m, auto comp) {
         if (id == 2) remove_component(m[2], comp);
       },
       {0, 1, 2, 3},
       {0, 1, 3}},
      {"every member removes itself",
       [](int id, auto& m, auto comp) { remove_component(m[id], comp); },
       {0, 1, 2, 3},
       {}},
      {"removes the next one",
       [](int id, auto& m, auto comp) {
         // Member 2 is gone before its turn, so the walk must not have settled on it as the next
         // stop beforehand.
         if (id == 1) remove_component(m[2], comp);
       },
       {0, 1, 3},
       {0, 1, 3}},
      {"removes itself and the one before",
       [](int id, auto& m, auto comp) {
         // Both the current member and the one before it are gone, so the way on has to lead to 3
         // without either.
         if (id == 2) {
           remove_component(m[1], comp);
           remove_component(m[2], comp);
         }
       },
       {0, 1, 2, 3},
       {0, 3}},
      {"leaves and rejoins: the walk ends after it",
       [](int id, auto& m, auto comp) {
         // Rejoining moves member 1 to the end, giving 0, 2, 3, 1. After it comes the end of the
         // list, so 2 and 3 are not visited.
         if (id == 1) {
           remove_component(m[1], comp);
           add_component(m[1], comp, 1);
         }
       },
       {0, 1},
       {0, 2, 3, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Empties the lists but keeps the registered components and systems, so a and s stay usable
    // for the next row.
    reset_all_systems();
    members.clear();
    populate(4);
    std::vector<int> visited;
    system_for_each_entity(
        [&](const Entity&, int& v) {
          // Read v before acting: act may remove the component that v refers to.
          visited.push_back(v);
          row.act(v, members, a);
        },
        s);
    EXPECT_EQ(row.visited, visited);
    EXPECT_EQ(row.left, system_map_entities([](const Entity&, int& v) { return v; }, s));
  }
}

TEST_F(SystemWalk, MembersAddedDuringTheWalkAreVisited) {
  populate(2);
  // Has only b, so it is outside s until the callback adds a; it then joins at the end, ahead of
  // the walk.
  Entity late = entity({with(b, 0)});
  std::vector<std::int64_t> visited;
  system_for_each_entity(
      [&](const Entity& e, int&) {
        visited.push_back(e->id);
        if (e->id == 0) add_component(late, a, 9);
      },
      s);
  EXPECT_EQ((std::vector<std::int64_t>{0, 1, 2}), visited);
}

TEST_F(SystemWalk, StoppableWalk) {
  populate(4);
  std::vector<int> visited;
  system_for_each_entity_x(
      [&](const Entity&, int& v) {
        visited.push_back(v);
        // The stop takes effect after this member, so 1 is recorded and 2 is not reached.
        return v == 1 ? tolva_stop_value : WalkResult::next;
      },
      s);
  EXPECT_EQ((std::vector<int>{0, 1}), visited);
}

// The look-only walk: list order, values it may change, a stop, and members the game holds no
// handle to (kept by their lists) handed over as live handles.
TEST_F(SystemWalk, ReadOnlyWalk) {
  populate(4);
  remove_component(members[1], a);  // leaves the list
  members.clear();                  // only the lists hold them now
  std::vector<int> visited;
  system_for_each_entity_read_only(
      [&](const Entity& e, int& v) {
        EXPECT_TRUE(e);
        visited.push_back(v);
        // The change is stored: 0, 2, 3 become 10, 12, 13, which the next walk reads until it
        // stops at 12.
        v += 10;
      },
      s);
  EXPECT_EQ((std::vector<int>{0, 2, 3}), visited);
  visited.clear();
  system_for_each_entity_read_only(
      [&](const Entity&, int& v) {
        visited.push_back(v);
        return v == 12 ? tolva_stop_value : WalkResult::next;
      },
      s);
  EXPECT_EQ((std::vector<int>{10, 12}), visited);
  int plain = 0;
  system_for_each_entity_read_only([&](const Entity&) { ++plain; }, s.id);
  EXPECT_EQ(plain, 3);
}

TEST_F(SystemWalk, QueriesInListOrder) {
  populate(5);
  EXPECT_EQ((std::vector<int>{0, 2, 4, 6, 8}),
            system_map_entities([](const Entity&, int& v) { return 2 * v; }, s));
  // map reads the next member first, so the callback may remove the current one.
  EXPECT_EQ((std::vector<std::int64_t>{0, 1, 2, 3, 4}), system_map_entities(
                                                            [&](const Entity& e, int&) {
                                                              remove_component(e, a);
                                                              return e->id;
                                                            },
                                                            s));
  members.clear();
  reset_all_systems();
  populate(5);
  auto odd = [](const Entity&, int& v) { return v % 2 == 1; };
  auto evens = system_filter_entities([](const Entity&, int& v) { return v % 2 == 0; }, s);
  ASSERT_EQ(3u, evens.size());
  EXPECT_EQ(4, entity_component(evens[2], a));
  EXPECT_EQ((std::vector<int>{10, 30}), system_filter_map_entities(
                                            odd, [](const Entity&, int& v) { return v * 10; }, s));
  // Counts calls of the transform, which must not run for members the filter turns down.
  int transforms = 0;
  EXPECT_TRUE(system_filter_map_entities([](const Entity&, int&) { return false; },
                                         [&](const Entity&, int&) { return ++transforms; }, s)
                  .empty());
  EXPECT_EQ(0, transforms);
  EXPECT_EQ(10,
            system_reduce_entities([](int acc, const Entity&, int& v) { return acc + v; }, s, 0));
  EXPECT_EQ(5, system_count_entities(s));
  auto both = system(uses(a));
  (void)both;
  EXPECT_EQ(5, total_entity_count());  // the new system is empty: existing entities never join
}

TEST_F(SystemWalk, EmptySystem) {
  EXPECT_EQ(7, system_reduce_entities([](int acc, const Entity&, int&) { return acc + 1; }, s, 7));
  EXPECT_EQ(0, system_count_entities(s));
  Entity loner = entity({with(b, 1)});
  // The answer rests on present membership: loner was never in s and still counts as deleted from
  // it.
  EXPECT_TRUE(entity_has_been_deleted_from_system_p(loner, s));
  Entity sole = entity({with(a, 1)});
  // A sole member has no neighbour on either side, so missing neighbours must not be read as
  // having left.
  EXPECT_FALSE(entity_has_been_deleted_from_system_p(sole, s));
}

}  // namespace
}  // namespace ecs
