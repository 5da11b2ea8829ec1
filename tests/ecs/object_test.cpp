/*
 * Checks method lookup on objects that copy their parents' methods when they are created. A
 * generic method is passed to make_method to attach a procedure to an object, and is then called
 * with that object to run it. Newer procedures hide older ones, and unmake_method takes away one
 * at a time, so the hidden ones return. Predicates are inherited in the same way but answer false
 * where a method call would throw.
 */
#include "ecs/object.h"

#include <gtest/gtest.h>

#include <string>

namespace ecs {
namespace {

using Speak = std::string(int);

TEST(Object, InheritanceAndShadowing) {
  auto speak = make_generic_method<Speak>();
  ObjectPtr p1 = make_object(), p2 = make_object();
  make_method(p1, speak, [](const ObjectPtr&, int n) { return "p1:" + std::to_string(n); });
  make_method(p2, speak, [](const ObjectPtr&, int) { return std::string("p2"); });
  ObjectPtr child = make_object({p1, p2});
  EXPECT_EQ("p1:3", speak(child, 3));  // the first parent wins
  make_method(child, speak, [](const ObjectPtr&, int) { return std::string("own"); });
  make_method(child, speak, [](const ObjectPtr&, int) { return std::string("newer"); });
  EXPECT_EQ("newer", speak(child, 0));
  unmake_method(child, speak);
  EXPECT_EQ("own", speak(child, 0));
  unmake_method(child, speak);
  EXPECT_EQ("p1:0", speak(child, 0));  // the inherited one shows again
  // Copied at creation: later changes to a parent do not reach the child.
  unmake_method(p1, speak);
  EXPECT_EQ("p1:0", speak(child, 0));
  EXPECT_EQ(nullptr, get_method(p1, speak));
  // Two copied entries, two added and two removed leave 2; the entry from p2 counts although the
  // one from p1 hides it.
  EXPECT_EQ(2u, get_all_methods(child).size());  // one per parent
}

TEST(Object, DefaultsAndErrors) {
  auto speak = make_generic_method<Speak>();
  // The default takes calls on a null object only; the table below shows that an object without
  // the method still throws.
  auto with_default = make_generic_method<Speak>([](const ObjectPtr& o, int n) {
    return std::string(o ? "obj" : "none") + std::to_string(n);
  });
  EXPECT_EQ("none4", with_default(nullptr, 4));
  ObjectPtr o = make_object();
  struct Row {
    const char* text;
    std::function<void()> call;
  };
  const Row rows[] = {
      {"Method not supported: #<object>", [&] { speak(o, 1); }},
      {"Method not supported: #<object>", [&] { with_default(o, 1); }},
      {"Operation not supported: #f", [&] { speak(nullptr, 1); }},
      {"Cannot make method on non-object: #f",
       [&] { make_method(nullptr, speak, [](const ObjectPtr&, int) { return std::string(); }); }},
      {"Method must be a procedure: #f", [&] { make_method(o, speak, nullptr); }},
      {"Cannot get method on non-object: #f", [&] { get_method(nullptr, speak); }},
      {"Cannot unmake method on non-object: #f", [&] { unmake_method(nullptr, speak); }},
      {"Cannot get methods on non-object: #f", [&] { get_all_methods(nullptr); }},
      {"Cannot get methods on non-object: #f",
       [&] {
         // One null among the parents is enough to refuse the whole object.
         make_object({o, nullptr});
       }},
      {"Cannot make predicate on non-object: #f",
       [&] { make_predicate(nullptr, make_generic_predicate()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      row.call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(row.text, e.what());
    }
  }
}

// A method may change its own object's method list while it runs (here a one-shot method
// that removes itself); what it captured must stay alive until it returns.
TEST(Object, MethodMayChangeItsObjectWhileRunning) {
  auto speak = make_generic_method<Speak>();
  ObjectPtr o = make_object();
  make_method(o, speak, [](const ObjectPtr&, int) { return std::string("plain"); });
  // Longer than a string object holds inline in the usual libraries, so the closure's copy owns
  // heap memory that would be gone if the closure died early.
  const std::string once(100, 'x');
  make_method(o, speak, [once, speak](const ObjectPtr& self, int n) {
    // This drops the entry being run, and once is read after it, so the call has to keep the
    // procedure alive on its own.
    unmake_method(self, speak);
    return once + std::to_string(n);
  });
  EXPECT_EQ(std::string(100, 'x') + "1", speak(o, 1));
  EXPECT_EQ("plain", speak(o, 2));
}

TEST(Object, Predicates) {
  auto monster = make_generic_predicate();
  auto flying = make_generic_predicate();
  ObjectPtr bat = make_object();
  make_predicate(bat, monster);
  EXPECT_TRUE(monster(bat));
  EXPECT_FALSE(flying(bat));
  EXPECT_FALSE(monster(nullptr));
  EXPECT_TRUE(monster(make_object({bat})));
}

TEST(Object, RemoveqTakesTheFirstEntryOnly) {
  // Removing key 1 from 1, 2, 1 leaves 2, 1: the later duplicate stays and the order is kept.
  std::vector<MethodEntry> list{{1, 0}, {2, 0}, {1, 0}};
  auto out = object_removeq(1, list);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(2u, out[0].key);
  EXPECT_EQ(1u, out[1].key);
}

}  // namespace
}  // namespace ecs
