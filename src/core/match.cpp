/*
 * Matches Values against patterns that are themselves Values. match tries its clauses in order;
 * match_pattern starts each with empty Bindings, and match_into walks pattern and value together,
 * choosing a rule by the symbol at the head of the form. match_list handles item sequences and
 * calls back into match_into, while custom kinds are rewritten through the registry and matched
 * again. pattern_bound_symbols walks the same forms without a value, and match_list uses it to
 * learn which names a repeat binds, so a form added to one walk needs its counterpart in the
 * other.
 */
#include "core/match.h"

#include <algorithm>

namespace core {

namespace {

std::string failure_text(const Value& value, const std::string& expression) {
  std::string text = "Match failed: " + value.write();
  if (!expression.empty()) text += " in expression: " + expression;
  return text;
}

[[noreturn]] void unrecognized(const Value& head) {
  throw PatternError(" Unrecognized pattern name: " + head.display());
}

// The arguments of a form (name arg ...), which must be a proper list.
std::vector<Value> form_args(const Value& form) {
  // The check rejects dotted forms such as (list a . b) before items() is used. Skipping the first
  // item is valid because callers have already taken the form's car, so there is at least one.
  if (!form.is_list()) throw PatternError(" Malformed pattern: " + form.write());
  const auto& items = form.items();
  return std::vector<Value>(items.begin() + 1, items.end());
}

const std::map<std::string, bool (*)(const Value&), std::less<>>& builtin_predicates() {
  static const std::map<std::string, bool (*)(const Value&), std::less<>> preds{
      {"pair?", [](const Value& v) { return v.is_pair(); }},
      {"null?", [](const Value& v) { return v.is_nil(); }},
      {"list?", [](const Value& v) { return v.is_list(); }},
      {"vector?", [](const Value& v) { return v.is_vector(); }},
      {"string?", [](const Value& v) { return v.is_string(); }},
      {"symbol?", [](const Value& v) { return v.is_symbol(); }},
      {"keyword?", [](const Value& v) { return v.is_keyword(); }},
      {"integer?", [](const Value& v) { return v.is_integer(); }},
      {"real?", [](const Value& v) { return v.is_real(); }},
      {"number?", [](const Value& v) { return v.is_number(); }},
      {"boolean?", [](const Value& v) { return v.is_boolean(); }},
      {"procedure?", [](const Value& v) { return v.is_procedure(); }},
  };
  return preds;
}

const std::map<std::string, Value (*)(const Value&), std::less<>>& builtin_functions() {
  static const std::map<std::string, Value (*)(const Value&), std::less<>> fns{
      {"car", [](const Value& v) { return v.car(); }},
      {"cdr", [](const Value& v) { return v.cdr(); }},
      {"length", [](const Value& v) { return Value(v.items().size()); }},
      {"pair->list",
       [](const Value& v) {
         // Both halves go into a two-item list so that an ordinary list pattern can match them: (1
         // . 2) gives (1 2), and (1 2 3) gives (1 (2 3)).
         return Value::list({v.car(), v.cdr()});
       }},
      {"vector->list", [](const Value& v) { return Value::list(v.vector_items()); }},
  };
  return fns;
}

// A symbol is looked up in the built-in table alone, not among the names bound so far. An unknown
// name throws instead of counting as a refusal, so a misspelt predicate does not pass for a value
// that fails to fit.
bool test_predicate(const Value& pred, const Value& v) {
  if (pred.is_procedure()) return pred.call({v}).truthy();
  if (pred.is_symbol()) {
    auto it = builtin_predicates().find(pred.symbol_name());
    if (it != builtin_predicates().end()) return it->second(v);
  }
  throw PatternError(" Unknown predicate in pattern: " + pred.write());
}

Value apply_function(const Value& fn, const Value& v) {
  if (fn.is_procedure()) return fn.call({v});
  if (fn.is_symbol()) {
    auto it = builtin_functions().find(fn.symbol_name());
    if (it != builtin_functions().end()) return it->second(v);
  }
  throw PatternError(" Unknown function in pattern: " + fn.write());
}

bool is_ellipsis(const Value& v) {
  return v.is_symbol("...");
}

// Declared ahead because match_list and match_into call each other.
bool match_into(const Value& pattern, const Value& value, Bindings& b);

// emplace leaves an existing entry untouched, so a repeated name fits only an equal value: (list x
// x) accepts (1 1) and refuses (1 2).
bool bind_name(const std::string& name, const Value& value, Bindings& b) {
  auto [it, fresh] = b.emplace(name, value);
  return fresh || it->second == value;
}

bool match_list(const std::vector<Value>& pats, const Value& value, Bindings& b) {
  if (!value.is_list()) return false;
  const auto& items = value.items();
  auto dots = std::find_if(pats.begin(), pats.end(), is_ellipsis);
  if (dots == pats.end()) {
    if (items.size() != pats.size()) return false;
    for (std::size_t i = 0; i < pats.size(); ++i)
      if (!match_into(pats[i], items[i], b)) return false;
    return true;
  }
  if (dots == pats.begin()) throw PatternError(" Malformed pattern: ... without a pattern");
  // rep is the index of the repeated pattern and after counts the patterns behind the dots. For (a
  // b ... c) the dots are at 2, so rep is 1 and after is 4 - 1 - 2 = 1; the items (1 2 3 4) then
  // give count 2, binding a to 1, b to (2 3) and c to 4.
  const std::size_t rep = static_cast<std::size_t>(dots - pats.begin()) - 1;
  const std::size_t after = pats.size() - rep - 2;
  // Must precede the subtraction below, which is unsigned and would wrap to a huge count when
  // there are too few items.
  if (items.size() < rep + after) return false;
  const std::size_t count = items.size() - rep - after;
  for (std::size_t i = 0; i < rep; ++i)
    if (!match_into(pats[i], items[i], b)) return false;
  // Each name of the repeated pattern binds the list of its values, in order.
  const auto names = pattern_bound_symbols(pats[rep]);
  std::map<std::string, std::vector<Value>> collected;
  // Creates an empty entry for each name, so that a repeat over zero items still binds its names,
  // to ().
  for (const auto& n : names) collected[n];
  for (std::size_t i = 0; i < count; ++i) {
    // Fresh bindings for each item let the same name take a different value every time round;
    // sharing b would demand that all items be equal.
    Bindings one;
    if (!match_into(pats[rep], items[rep + i], one)) return false;
    for (auto& [n, v] : one) collected[n].push_back(v);
  }
  // A name also used outside the repeat is compared with the whole collected list: (list x x ...)
  // fits ((1 1) 1 1).
  for (auto& [n, vs] : collected)
    if (!bind_name(n, Value::list(std::move(vs)), b)) return false;
  for (std::size_t i = 0; i < after; ++i)
    if (!match_into(pats[rep + 2 + i], items[rep + count + i], b)) return false;
  return true;
}

// When the answer is false, b may already hold names from the parts that did fit, so a caller that
// goes on after a refusal has to discard it.
bool match_into(const Value& pattern, const Value& value, Bindings& b) {
  switch (pattern.kind()) {
    case Value::Kind::Symbol:
      if (pattern.symbol_name() == "_") return true;
      return bind_name(pattern.symbol_name(), value, b);
    case Value::Kind::Pair:
      break;
    default:
      return pattern == value;
  }
  const Value& head = pattern.car();
  if (!head.is_symbol()) unrecognized(head);
  const std::string& name = head.symbol_name();
  const std::vector<Value> args = form_args(pattern);
  // A quote without exactly one argument refuses the value; it does not throw.
  if (name == "quote") return args.size() == 1 && args[0] == value;
  if (name == "list") return match_list(args, value, b);
  if (name == "and") {
    for (const Value& p : args)
      if (!match_into(p, value, b)) return false;
    return true;
  }
  if (name == "or") {
    for (const Value& p : args) {
      // Each alternative works on a copy, so names from a failed one do not linger. With (or (list
      // x 1) (list 5 x)) and the value (5 2), the first binds x to 5 and then fails; a left-over 5
      // would make the second refuse x as 2. The first alternative that fits is final: a later
      // failure outside the form does not return to try the others.
      Bindings trial = b;
      if (match_into(p, value, trial)) {
        b = std::move(trial);
        return true;
      }
    }
    return false;
  }
  if (name == "?") {
    if (args.empty() || !test_predicate(args[0], value)) return false;
    for (std::size_t i = 1; i < args.size(); ++i)
      if (!match_into(args[i], value, b)) return false;
    return true;
  }
  if (name == "call") {
    if (args.size() != 2) throw PatternError(" Malformed pattern: " + pattern.write());
    // The result of the function, not the value itself, meets the inner pattern: (call length n)
    // on a list of three items binds n to 3.
    return match_into(args[1], apply_function(args[0], value), b);
  }
  if (name == "call*") {
    if (args.empty()) throw PatternError(" Malformed pattern: " + pattern.write());
    return match_list(std::vector<Value>(args.begin() + 1, args.end()),
                      apply_function(args[0], value), b);
  }
  if (name == "let") {
    if (args.size() != 2 || !args[0].is_symbol())
      throw PatternError(" Malformed pattern: " + pattern.write());
    // The value is not looked at. The datum is bound as written, without evaluation, and must
    // equal any earlier binding of the name.
    return bind_name(args[0].symbol_name(), args[1], b);
  }
  // Tested last, so a registered kind cannot replace a basic form of the same name. The expansion
  // is matched like any pattern and may use other custom kinds, but it must come down to basic
  // forms in the end or the recursion does not stop.
  if (custom_pattern_p(name)) return match_into(expand_custom_matcher(name, args), value, b);
  unrecognized(head);
}

void add_name(std::vector<std::string>& names, const std::string& n) {
  if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
}

}  // namespace

// The base class is initialised before the members, so failure_text reads both parameters before
// they are moved from.
MatchFailure::MatchFailure(Value value, std::string expression)
    : std::runtime_error(failure_text(value, expression)),
      value_(std::move(value)),
      expression_(std::move(expression)) {}

void match_failed(const Value& value, std::string_view expression) {
  throw MatchFailure(value, std::string(expression));
}

const Value& match_fail() {
  static const Value marker = Value::symbol("match-fail-e1aa3b7e7ce9731266013c178de842b5");
  return marker;
}

// Built at first use, so pair and vector are present before any caller can add a kind. The
// transparent comparison allows lookups by string_view without making a string.
std::map<std::string, PatternMatcher, std::less<>>& custom_matchers() {
  static std::map<std::string, PatternMatcher, std::less<>> registry{
      {"pair",
       [](const std::vector<Value>& args) {
         // (pair a b) becomes (and (? pair?) (call pair->list (list a b))). The test stands first
         // because the form stops at its first refusal, which keeps pair->list from being applied
         // to anything but a pair.
         return Value::list(
             {Value::symbol("and"), Value::list({Value::symbol("?"), Value::symbol("pair?")}),
              Value::list({Value::symbol("call"), Value::symbol("pair->list"),
                           Value::dotted({Value::symbol("list")}, Value::list(args))})});
       }},
      {"vector",
       [](const std::vector<Value>& args) {
         // The arguments become the tail of a list form, so repeats work here too: (vector x ...)
         // binds x to the list of all elements.
         return Value::list(
             {Value::symbol("and"), Value::list({Value::symbol("?"), Value::symbol("vector?")}),
              Value::list({Value::symbol("call"), Value::symbol("vector->list"),
                           Value::dotted({Value::symbol("list")}, Value::list(args))})});
       }},
  };
  return registry;
}

// An existing kind of that name is replaced, pair and vector included.
void add_pattern_matcher(std::string_view name, PatternMatcher matcher) {
  custom_matchers().insert_or_assign(std::string(name), std::move(matcher));
}

bool custom_pattern_p(std::string_view name) {
  return custom_matchers().find(name) != custom_matchers().end();
}

Value expand_custom_matcher(std::string_view name, const std::vector<Value>& args) {
  auto it = custom_matchers().find(name);
  if (it == custom_matchers().end()) unrecognized(Value::symbol(name));
  return it->second(args);
}

std::vector<std::string> pattern_bound_symbols(const Value& pattern,
                                               std::vector<std::string> extend) {
  if (pattern.is_symbol()) {
    if (pattern.symbol_name() != "_" && !is_ellipsis(pattern))
      add_name(extend, pattern.symbol_name());
    return extend;
  }
  if (!pattern.is_pair()) return extend;  // numbers, strings, keywords, booleans, ()
  const Value& head = pattern.car();
  if (!head.is_symbol()) unrecognized(head);
  const std::string& name = head.symbol_name();
  const std::vector<Value> args = form_args(pattern);
  if (name == "quote") return extend;
  if (name == "list" || name == "and") return list_pattern_bound_symbols(args, std::move(extend));
  // Only the first alternative is inspected: (or (list x) (list y)) reports x and not y.
  if (name == "or")
    return args.empty() ? extend : pattern_bound_symbols(args[0], std::move(extend));
  if (name == "?" || name == "call" || name == "call*") {
    if (args.empty()) return extend;
    // The first argument is the predicate or function, not a pattern, so its symbol must not be
    // reported as a bound name.
    return list_pattern_bound_symbols(std::vector<Value>(args.begin() + 1, args.end()),
                                      std::move(extend));
  }
  if (name == "let") {
    if (!args.empty() && args[0].is_symbol()) add_name(extend, args[0].symbol_name());
    return extend;
  }
  if (custom_pattern_p(name))
    return pattern_bound_symbols(expand_custom_matcher(name, args), std::move(extend));
  unrecognized(head);
}

std::vector<std::string> list_pattern_bound_symbols(const std::vector<Value>& patterns,
                                                    std::vector<std::string> extend) {
  for (const Value& p : patterns) extend = pattern_bound_symbols(p, std::move(extend));
  return extend;
}

std::optional<Bindings> match_pattern(const Value& pattern, const Value& value) {
  Bindings b;
  if (!match_into(pattern, value, b)) return std::nullopt;
  return b;
}

Value match(const Value& value, const std::vector<MatchClause>& clauses,
            std::string_view expression) {
  // Each clause starts from empty bindings, so nothing carries over from one that was refused.
  // Once a body has run, its result is returned whatever it is, and later clauses are not tried.
  for (const MatchClause& c : clauses)
    if (auto b = match_pattern(c.pattern, value)) return c.body(*b);
  match_failed(value, expression);
}

}  // namespace core
