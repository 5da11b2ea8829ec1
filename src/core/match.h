#pragma once
// Pattern matching over core::Value: the failure for a value that fits no case
// ("Match failed: ..."), the registry of custom pattern kinds (with the built-in `pair` and
// `vector`), a small matcher for Value patterns and the helpers that inspect pattern forms.
// The registry is main-thread only; matching itself is pure.  An unknown pattern form throws
// PatternError " Unrecognized pattern name: <name>".
//
// Pattern forms: `_` matches anything; another symbol binds the value (a second use must be
// equal); numbers, strings, keywords, booleans and () match equal values; (quote d);
// (list p ...) with an optional `p ...` repeat (its names bind lists); (and p ...);
// (or p ...); (? pred p ...); (call f p); (call* f p ...) where f answers a list matched by
// the p's; (let name datum); and (kind arg ...) for every registered custom kind.  pred and f
// are procedure values or the names of built-ins (pair? null? list? vector? string? symbol?
// keyword? integer? real? number? boolean? procedure?; car cdr length pair->list
// vector->list).
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace core {

// The failure of a match whose clauses all refused the value.
class MatchFailure : public std::runtime_error {
 public:
  MatchFailure(Value value, std::string expression);
  const Value& value() const { return value_; }
  const std::string& expression() const { return expression_; }

 private:
  Value value_;
  std::string expression_;
};

// Raised for a pattern form that is neither built in nor registered.
class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws MatchFailure with the text "Match failed: <value>" followed, when an expression is
// given, by " in expression: <expression>".
[[noreturn]] void match_failed(const Value& value, std::string_view expression = {});

// The marker a pattern test yields when it does not match; no ordinary value equals it.
const Value& match_fail();

// A custom kind's matcher takes the pattern's arguments and answers the equivalent pattern
// built from the basic forms.
using PatternMatcher = std::function<Value(const std::vector<Value>& args)>;
std::map<std::string, PatternMatcher, std::less<>>& custom_matchers();
void add_pattern_matcher(std::string_view name, PatternMatcher matcher);
bool custom_pattern_p(std::string_view name);
Value expand_custom_matcher(std::string_view name, const std::vector<Value>& args);

// Values carry no source annotations, so the form itself.
inline const Value& ensure_code(const Value& form) {
  return form;
}

// Names the pattern binds, appended to extend (each name once), in order of appearance.
std::vector<std::string> pattern_bound_symbols(const Value& pattern,
                                               std::vector<std::string> extend = {});
std::vector<std::string> list_pattern_bound_symbols(const std::vector<Value>& patterns,
                                                    std::vector<std::string> extend = {});

template <typename T, typename Test = std::equal_to<>>
bool sets_equal_p(const std::vector<T>& list1, const std::vector<T>& list2, Test test = {}) {
  auto covered = [&](const std::vector<T>& a, const std::vector<T>& b) {
    for (const T& x : a) {
      bool found = false;
      for (const T& y : b) found = found || test(x, y);
      if (!found) return false;
    }
    return true;
  };
  return covered(list1, list2) && covered(list2, list1);
}

template <typename T>
bool all_sets_equal_p(const std::vector<std::vector<T>>& lists) {
  if (lists.empty()) return true;
  for (const auto& l : lists)
    if (!sets_equal_p(lists.front(), l)) return false;
  return true;
}

using Bindings = std::map<std::string, Value, std::less<>>;

// The bindings when value fits pattern.
std::optional<Bindings> match_pattern(const Value& pattern, const Value& value);

struct MatchClause {
  Value pattern;
  std::function<Value(const Bindings&)> body;
};

// The body of the first clause whose pattern fits; match_failed(value, expression) when none.
Value match(const Value& value, const std::vector<MatchClause>& clauses,
            std::string_view expression = {});

}  // namespace core
