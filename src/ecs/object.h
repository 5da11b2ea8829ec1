#pragma once
// Prototype objects and generic methods.  An object owns a list of (generic, procedure)
// entries, newest first; a child copies its parents' lists once, when it is made.  A generic
// is typed by its signature and dispatches on the object it is called with.  Main thread
// only.  Misuse raises ecs::Error with a fixed text followed by the offending value; a null
// ObjectPtr is this system's "non-object" and is written "#f".
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ecs/registry.h"

namespace ecs {

using MethodKey = std::uint64_t;  // identifies a generic or a predicate

class Object;
using ObjectPtr = std::shared_ptr<Object>;

struct MethodEntry {
  MethodKey key;
  std::any proc;  // std::function of the generic's method type
};

class Object {
 public:
  // The procedure stored for key (newest first), or null.
  const std::any* get_method(MethodKey key) const;
  void make_method(MethodKey key, std::any proc);
  void unmake_method(MethodKey key);
  const std::vector<MethodEntry>& get_all_methods() const { return methods_; }

 private:
  friend ObjectPtr make_object(const std::vector<ObjectPtr>& parents);
  std::vector<MethodEntry> methods_;  // newest first
};

inline bool object_p(const ObjectPtr& x) {
  return x != nullptr;
}

// Entries of the first parent come first and so win over later parents.
ObjectPtr make_object(const std::vector<ObjectPtr>& parents = {});
const std::vector<MethodEntry>& get_all_methods(const ObjectPtr& obj);
// The list without its first entry for key.
std::vector<MethodEntry> object_removeq(MethodKey key, const std::vector<MethodEntry>& list);

namespace detail {
MethodKey next_method_key();
std::string written(const ObjectPtr& obj);  // "#<object>" or "#f"
void check_object(const ObjectPtr& obj, const char* text);
}  // namespace detail

template <class Sig>
class GenericMethod;

// A generic procedure R(obj, args...).  Copies share one identity.
template <class R, class... Args>
class GenericMethod<R(Args...)> {
 public:
  using Method = std::function<R(const ObjectPtr&, Args...)>;

  explicit GenericMethod(Method default_method = nullptr)
      : key_(detail::next_method_key()), default_(std::move(default_method)) {}

  MethodKey key() const { return key_; }

  R operator()(const ObjectPtr& obj, Args... args) const {
    if (obj) {
      const std::any* m = obj->get_method(key_);
      if (!m) throw Error("Method not supported: " + detail::written(obj));
      // A copy: the method may change obj's list (and so destroy its entry) while it runs.
      const Method method = std::any_cast<const Method&>(*m);
      return method(obj, std::forward<Args>(args)...);
    }
    if (!default_) throw Error("Operation not supported: " + detail::written(obj));
    return default_(obj, std::forward<Args>(args)...);
  }

 private:
  MethodKey key_;
  Method default_;
};

template <class Sig>
GenericMethod<Sig> make_generic_method(
    typename GenericMethod<Sig>::Method default_method = nullptr) {
  return GenericMethod<Sig>(std::move(default_method));
}

// Installs proc as obj's newest method for g and returns it.
template <class Sig>
typename GenericMethod<Sig>::Method make_method(const ObjectPtr& obj, const GenericMethod<Sig>& g,
                                                typename GenericMethod<Sig>::Method proc) {
  detail::check_object(obj, "Cannot make method on non-object: ");
  if (!proc) throw Error("Method must be a procedure: #f");
  obj->make_method(g.key(), std::any(proc));
  return proc;
}

// obj's method for g, or an empty function.
template <class Sig>
typename GenericMethod<Sig>::Method get_method(const ObjectPtr& obj, const GenericMethod<Sig>& g) {
  detail::check_object(obj, "Cannot get method on non-object: ");
  const std::any* m = obj->get_method(g.key());
  return m ? std::any_cast<typename GenericMethod<Sig>::Method>(*m) : nullptr;
}

template <class Sig>
void unmake_method(const ObjectPtr& obj, const GenericMethod<Sig>& g) {
  detail::check_object(obj, "Cannot unmake method on non-object: ");
  obj->unmake_method(g.key());
}

// A predicate true for the objects marked with make_predicate.
class GenericPredicate {
 public:
  GenericPredicate() : key_(detail::next_method_key()) {}
  MethodKey key() const { return key_; }
  bool operator()(const ObjectPtr& obj) const { return obj && obj->get_method(key_); }

 private:
  MethodKey key_;
};
inline GenericPredicate make_generic_predicate() {
  return GenericPredicate();
}
void make_predicate(const ObjectPtr& obj, const GenericPredicate& p);

}  // namespace ecs
