/*
 * Looks methods up in a flat list from the front, so the earliest entry for a key answers and
 * later ones lie shadowed. Installing prepends, and removal takes out just the frontmost match,
 * which brings a shadowed entry back into use. Generics and predicates draw keys from one counter,
 * so both can share an object's list.
 */
#include "ecs/object.h"

namespace ecs {

const std::any* Object::get_method(MethodKey key) const {
  for (const auto& e : methods_)
    if (e.key == key) return &e.proc;
  return nullptr;
}

void Object::make_method(MethodKey key, std::any proc) {
  methods_.insert(methods_.begin(), MethodEntry{key, std::move(proc)});
}

void Object::unmake_method(MethodKey key) {
  methods_ = object_removeq(key, methods_);
}

ObjectPtr make_object(const std::vector<ObjectPtr>& parents) {
  for (const auto& p : parents) detail::check_object(p, "Cannot get methods on non-object: ");
  auto obj = std::make_shared<Object>();
  // Lists are joined whole, duplicates included: if two parents both hold key 5, the first
  // parent's entry answers, and the second's takes over once that one is unmade.
  for (const auto& p : parents)
    obj->methods_.insert(obj->methods_.end(), p->methods_.begin(), p->methods_.end());
  return obj;
}

const std::vector<MethodEntry>& get_all_methods(const ObjectPtr& obj) {
  detail::check_object(obj, "Cannot get methods on non-object: ");
  return obj->get_all_methods();
}

std::vector<MethodEntry> object_removeq(MethodKey key, const std::vector<MethodEntry>& list) {
  std::vector<MethodEntry> out;
  out.reserve(list.size());
  bool removed = false;
  for (const auto& e : list) {
    if (!removed && e.key == key) {
      removed = true;
      continue;
    }
    out.push_back(e);
  }
  return out;
}

void make_predicate(const ObjectPtr& obj, const GenericPredicate& p) {
  detail::check_object(obj, "Cannot make predicate on non-object: ");
  obj->make_method(
      p.key(),
      std::any(std::function<bool(const ObjectPtr&)>([](const ObjectPtr&) { return true; })));
}

namespace detail {
MethodKey next_method_key() {
  static MethodKey counter = 0;
  return ++counter;
}
std::string written(const ObjectPtr& obj) {
  return obj ? "#<object>" : "#f";
}
void check_object(const ObjectPtr& obj, const char* text) {
  if (!obj) throw Error(text + written(obj));
}
}  // namespace detail

}  // namespace ecs
