/*
 * Checks a pattern matcher over dynamically typed values, with patterns and subjects largely
 * written as text and parsed by one shared helper. The tests go from clause selection in
 * core::match down to match_pattern, which yields an optional set of bindings, and then to the
 * helpers that list the names a pattern binds. Tables drive the two broadest tests, so another
 * case of a pattern form needs just a row. Custom matchers live in a registry that outlasts a
 * single test, so the test that adds one also removes it.
 */
#include "core/match.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using core::Value;
Value rd(const char* text) {
  return Value::read(text);
}

TEST(Match, FailureTextCarriesTheValue) {
  try {
    // The call has to throw; if it returned, the ADD_FAILURE after it would fail the test.
    core::match_failed(rd("(bolt 3)"), "(match action ...)");
    ADD_FAILURE();
  } catch (const core::MatchFailure& e) {
    EXPECT_STREQ(e.what(), "Match failed: (bolt 3) in expression: (match action ...)");
    EXPECT_EQ(e.value(), rd("(bolt 3)"));
  }
  try {
    // The sole clause wants the string "down", so "up" fits nothing and the body is not run.
    // Catching std::runtime_error pins the base class of the failure, and the text ends after the
    // value because no expression was passed.
    core::match(Value("up"), {{rd("\"down\""), [](const core::Bindings&) { return Value(1); }}});
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Match failed: \"up\"");
  }
}

TEST(Match, FirstFittingClauseWins) {
  auto body = [](int n) { return [n](const core::Bindings&) { return Value(n); }; };
  // (move up) also fits the final _, so getting 1 shows that order decides. (move up 2) is too
  // long for the first list pattern and gets 2; the bare symbol pass is no list and reaches the
  // catch-all.
  std::vector<core::MatchClause> clauses{
      {rd("(list 'move dir)"), body(1)}, {rd("(list 'move _ _)"), body(2)}, {rd("_"), body(3)}};
  EXPECT_EQ(core::match(rd("(move up)"), clauses), Value(1));
  EXPECT_EQ(core::match(rd("(move up 2)"), clauses), Value(2));
  EXPECT_EQ(core::match(rd("pass"), clauses), Value(3));
}

TEST(Match, PatternFormsBindAndTest) {
  struct Row {
    const char* pattern;
    const char* value;
    bool fits;
    const char* name;   // a bound name to check, or null
    const char* bound;  // its value
  };
  // Exactness counts, so 5 does not fit 5.0, and a repeated name needs equal values in both
  // places. A name before ... takes what the rest leaves over: a b ... z against (1 2 3 4) gives z
  // the 4 and b the list (2 3).
  const Row rows[] = {
      {"x", "(1 2)", true, "x", "(1 2)"},
      {"5", "5", true, nullptr, nullptr},
      {"5", "5.0", false, nullptr, nullptr},
      {"done:", "done:", true, nullptr, nullptr},
      {"'sym", "sym", true, nullptr, nullptr},
      {"(list a a)", "(1 1)", true, "a", "1"},
      {"(list a a)", "(1 2)", false, nullptr, nullptr},
      {"(list a b ...)", "(1 2 3)", true, "b", "(2 3)"},
      {"(list a b ... z)", "(1 2 3 4)", true, "b", "(2 3)"},
      {"(list a b ...)", "(1)", true, "b", "()"},
      {"(list a b)", "(1 . 2)", false, nullptr, nullptr},
      {"(and (? integer?) n)", "4", true, "n", "4"},
      {"(? string?)", "4", false, nullptr, nullptr},
      {"(or (list 'a x) (list 'b x))", "(b 7)", true, "x", "7"},
      {"(call length n)", "(a b c)", true, "n", "3"},
      {"(call* cdr y z)", "(1 2 3)", true, "z", "3"},
      {"(let k 10)", "anything", true, "k", "10"},
      {"(pair h t)", "(1 2 3)", true, "t", "(2 3)"},
      {"(pair h t)", "(1 . 2)", true, "t", "2"},
      {"(pair h t)", "()", false, nullptr, nullptr},
      {"(vector a b)", "#(1 2)", true, "b", "2"},
      {"(vector a b)", "(1 2)", false, nullptr, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.pattern) + " ~ " + r.value);
    auto b = core::match_pattern(rd(r.pattern), rd(r.value));
    // ASSERT stops here because the lookup below would otherwise dereference an empty optional.
    ASSERT_EQ(b.has_value(), r.fits);
    if (r.name) {
      EXPECT_EQ(b->at(r.name), rd(r.bound));
    }
  }
}

TEST(Match, ProcedurePredicatesAndCustomKinds) {
  // The pattern is built in code so that it holds the procedure itself, where the table above
  // names integer? by symbol.
  auto even = Value::procedure(
      [](const std::vector<Value>& a) { return Value(a[0].as_integer() % 2 == 0); });
  EXPECT_TRUE(core::match_pattern(Value::list({Value::symbol("?"), even}), Value(4)));
  EXPECT_FALSE(core::match_pattern(Value::list({Value::symbol("?"), even}), Value(5)));

  EXPECT_FALSE(core::custom_pattern_p("key"));
  // (key k) stands for a two-element list tagged key.
  core::add_pattern_matcher("key", [](const std::vector<Value>& args) {
    // A matcher returns another pattern instead of doing the matching: (key k) turns into (list
    // 'key k). With no argument, args.at(0) throws std::out_of_range.
    return Value::list({Value::symbol("list"), rd("'key"), args.at(0)});
  });
  EXPECT_TRUE(core::custom_pattern_p("key"));
  EXPECT_TRUE(core::custom_pattern_p("pair"));
  EXPECT_EQ(core::expand_custom_matcher("key", {Value::symbol("k")}), rd("(list 'key k)"));
  auto b = core::match_pattern(rd("(key k)"), rd("(key 65)"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->at("k"), Value(65));
  EXPECT_EQ(core::pattern_bound_symbols(rd("(key k)")), std::vector<std::string>{"k"});
  // Without this, the check above that key is not yet known would fail when the test is repeated
  // in one process.
  core::custom_matchers().erase("key");
}

TEST(Match, BoundSymbolsWalkEveryForm) {
  using N = std::vector<std::string>;
  struct Row {
    const char* pattern;
    N names;
  };
  // Names come out in order of appearance. Literals, k:, the quoted q, _ and ... bind nothing, nor
  // do the operators pair? and car; of (or d e) the list holds d alone.
  const Row rows[] = {
      {"x", {"x"}},
      {"(list a 1 \"s\" k: #t 'q (and b c) (or d e) (? pair? f) (call car g) (let h 1))",
       {"a", "b", "c", "d", "f", "g", "h"}},
      {"(list a b ... _)", {"a", "b"}},
      {"(pair x (vector y z))", {"x", "y", "z"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pattern);
    EXPECT_EQ(core::pattern_bound_symbols(rd(r.pattern)), r.names);
  }
  // The second argument seeds the result: w stays in front, x is already present and is not added
  // again, y is appended.
  EXPECT_EQ(core::pattern_bound_symbols(rd("(list x y)"), {"w", "x"}), (N{"w", "x", "y"}));
  EXPECT_EQ(core::list_pattern_bound_symbols({rd("p"), rd("...")}), N{"p"});
  try {
    core::pattern_bound_symbols(rd("(list (frob x))"));
    ADD_FAILURE();
  } catch (const core::PatternError& e) {
    EXPECT_STREQ(e.what(), " Unrecognized pattern name: frob");
  }
  EXPECT_THROW(core::match_pattern(rd("(frob)"), Value(1)), core::PatternError);
}

TEST(Match, SetsAndMarker) {
  using N = std::vector<std::string>;
  // Order and repeats do not count, so the second a makes no difference.
  EXPECT_TRUE(core::sets_equal_p(N{"a", "b"}, N{"b", "a", "a"}));
  EXPECT_FALSE(core::sets_equal_p(N{"a"}, N{"a", "b"}));
  EXPECT_TRUE(core::sets_equal_p(N{"A"}, N{"a"}, [](const std::string& x, const std::string& y) {
    return std::tolower(x[0]) == std::tolower(y[0]);
  }));
  EXPECT_TRUE(core::all_sets_equal_p(std::vector<N>{{"a", "b"}, {"b", "a"}, {"a", "b"}}));
  EXPECT_FALSE(core::all_sets_equal_p(std::vector<N>{{"a", "b"}, {"b"}}));
  EXPECT_TRUE(core::match_fail().is_symbol("match-fail-e1aa3b7e7ce9731266013c178de842b5"));
  EXPECT_EQ(core::ensure_code(rd("(a b)")), rd("(a b)"));
}

}  // namespace
