/*
 * Tests a dynamic value type with a Scheme-like text form. Most cases go through that text: write
 * produces it, read turns one datum back into a value and read_all takes a sequence of them.
 * Equality is the tool the other checks rest on, and it is strict about kinds, so a number, string
 * or name must come back as exactly what it was. Procedures and native objects are the exception:
 * they have a printed form but compare by identity.
 */
#include "core/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/log.h"
#include "support/log_capture.h"

namespace {

using core::Value;

// A bare C string makes a string value, so names need this explicit form.
Value sym(const char* s) {
  return Value::symbol(s);
}

TEST(Value, WrittenFormOfEveryKind) {
  struct Row {
    Value value;
    const char* written;
  };
  // The rows are checked in both directions, so the text has to be exactly what write produces.
  // Reals keep a dot or an exponent, since "5" would come back as an integer. In a name between
  // bars the colon of a keyword stands outside them: |end:| is a symbol, ||: an empty keyword.
  const Row rows[] = {
      {Value(), "()"},
      {Value(true), "#t"},
      {Value(false), "#f"},
      {Value(42), "42"},
      {Value(-7), "-7"},
      {Value(5.0), "5."},
      {Value(0.5), ".5"},
      {Value(-0.0), "-0."},
      {Value(1e21), "1e21"},
      {Value(std::numeric_limits<double>::infinity()), "+inf.0"},
      {Value("say \"hi\"\\ \n"), R"("say \"hi\"\\ \n")"},
      {Value(std::string("\x01z", 2)), R"("\x01;z")"},
      {sym("x"), "x"},
      {Value::keyword("done"), "done:"},
      {Value::list({1, 2, 3}), "(1 2 3)"},
      {Value::cons(1, 2), "(1 . 2)"},
      {Value::dotted({1, 2}, sym("rest")), "(1 2 . rest)"},
      {Value::list({sym("a"), Value::list({"b", Value()}), Value::keyword("k")}),
       "(a (\"b\" ()) k:)"},
      {Value::vector({1, "s"}), "#(1 \"s\")"},
      {Value::bytes({0, 255}), "#u8(0 255)"},
      // Names that would read back as something else are written between bars.
      {sym("12"), "|12|"},
      {sym("a b"), "|a b|"},
      {sym("end:"), "|end:|"},
      {sym("1e400"), "|1e400|"},
      {sym("."), "|.|"},
      {sym(""), "||"},
      {Value::keyword(""), "||:"},
      // A bare token that starts with '#' is reader syntax, so such keywords take bars too.
      {Value::keyword("#t"), "|#t|:"},
      {Value::keyword("#x"), "|#x|:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.written);
    EXPECT_EQ(row.value.write(), row.written);
    EXPECT_EQ(Value::read(row.written), row.value);
  }
}

TEST(Value, ReadAcceptsOtherSpellings) {
  struct Row {
    const char* text;
    Value value;
  };
  // These forms are accepted but not written this way. A dot before a list merges with it, so (a .
  // (b c)) is a plain list of three. A lone minus, three dots and 1/2 are not numbers here and
  // become symbols.
  const Row rows[] = {
      {"  ; comment\n 7 ; after", Value(7)},
      {"+7", Value(7)},
      {"5.", Value(5.0)},
      {".5", Value(0.5)},
      {"-.5", Value(-0.5)},
      {"1e10", Value(1e10)},
      {"4e-4", Value(4e-4)},
      {"#true", Value(true)},
      {"#false", Value(false)},
      {"'x", Value::list({sym("quote"), sym("x")})},
      {"(a . (b c))", Value::list({sym("a"), sym("b"), sym("c")})},
      {"(a . ())", Value::list({sym("a")})},
      {"-", sym("-")},
      {"...", sym("...")},
      {"1/2", sym("1/2")},
      {"|a\\|b|", sym("a|b")},
      {"\"\\x41;\"", Value("A")},
      {"\"\xc3\xa9\"", Value("\xc3\xa9")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Value::read(row.text), row.value);
  }
}

TEST(Value, ReadAllTakesEveryDatum) {
  auto all = Value::read_all(" 1 (a . done:) \"s\" ; end");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1], Value::cons(sym("a"), Value::keyword("done")));
  // Text without a datum is fine here and gives an empty result, whereas read treats it as an
  // error.
  EXPECT_TRUE(Value::read_all(" ; nothing").empty());
}

TEST(Value, RealsStayRealsAndIntegersStayIntegers) {
  // Exact equality demands enough digits: 0.1 + 0.2 is not 0.3 and needs 17 of them. 4.9e-324 is
  // the smallest positive double, so rounding down would lose it.
  for (double d : {5.0, 0.1 + 0.2, -3.0, 1e300, 4.9e-324, 123456789.0}) {
    SCOPED_TRACE(d);
    Value back = Value::read(Value(d).write());
    ASSERT_TRUE(back.is_real());
    EXPECT_EQ(back.as_real(), d);
  }
  // NaN is unequal to itself, so it cannot be compared like the values in the loop.
  EXPECT_TRUE(std::isnan(Value::read(Value(std::nan("")).write()).as_real()));
  // The magnitude of the smallest integer does not fit in a positive one, so a reader that parses
  // the digits first and negates afterwards would fail on it.
  const std::int64_t big = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(Value::read(Value(big).write()), Value(big));
  EXPECT_TRUE(Value::read("5").is_integer());
}

TEST(Value, MalformedTextRaisesClearErrors) {
  struct Row {
    const char* text;
    const char* message;
  };
  // Offsets count from 0 and name the place where the problem is noticed: a missing ')' is
  // reported at the end of the text, but an unterminated string at its opening quote. Byte vector
  // elements are checked after the closing parenthesis, hence 10 for a text of ten characters. A
  // real too small to represent is refused and not rounded to zero.
  const Row rows[] = {
      {"", "read: unexpected end of text at offset 0"},
      {"(1 2", "read: missing ')' at offset 4"},
      {")", "read: unexpected ')' at offset 0"},
      {"1 2", "read: text after the datum at offset 2"},
      {"\"abc", "read: unterminated string at offset 0"},
      {"\"\\q\"", "read: unknown escape '\\q' at offset 2"},
      {"\"\\x4g;\"", "read: bad \\x escape (want \\xHH; with HH up to ff) at offset 2"},
      {"( . a)", "read: '.' before any element at offset 2"},
      {"(a . b c)", "read: more than one datum after '.' at offset 7"},
      {"(a .)", "read: unexpected ')' at offset 4"},
      {".", "read: unexpected '.' at offset 0"},
      {"#x", "read: unknown syntax '#x' at offset 0"},
      {"#u8(1 256)", "read: byte vector element is not 0 to 255 at offset 10"},
      {"99999999999999999999", "read: integer out of range '99999999999999999999' at offset 0"},
      {"a|b", "read: unexpected character in 'a|b' at offset 0"},
      {"(1e400)", "read: real out of range '1e400' at offset 1"},
      {"-1e-400", "read: real out of range '-1e-400' at offset 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      Value::read(row.text);
      // Without this line a text that is wrongly accepted would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const core::ReadError& e) {
      EXPECT_STREQ(e.what(), row.message);
    }
  }
}

TEST(Value, NestingLimitStopsDeepText) {
  const int limit = Value::kReadDepthLimit;
  std::string ok = std::string(limit, '(') + std::string(limit, ')');
  EXPECT_NO_THROW(Value::read(ok));
  // Lists, quotes and vectors all count toward the limit. The check must come on the way down:
  // 100,000 open parentheses have to end in this error, before the missing ')' is noticed and
  // before recursion uses up the stack.
  for (std::string deep :
       {std::string(limit + 1, '(') + std::string(limit + 1, ')'), std::string(100000, '('),
        std::string(100000, '\''), "#(" + std::string(100000, '(')}) {
    try {
      Value::read(deep);
      ADD_FAILURE() << "no error";
    } catch (const core::ReadError& e) {
      // The number is written out, so a change of the limit has to be made here too.
      EXPECT_NE(std::string(e.what()).find("nesting deeper than 512"), std::string::npos)
          << e.what();
    }
  }
}

TEST(Value, EqualityIsStructural) {
  EXPECT_EQ(Value::list({"a", 1}), Value::read("(\"a\" 1)"));
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value("x"), sym("x"));
  EXPECT_NE(sym("x"), Value::keyword("x"));
  EXPECT_NE(Value::list({1, 2}), Value::dotted({1}, 2));
  EXPECT_NE(Value::list({1, 2}), Value::vector({1, 2}));
  EXPECT_NE(Value(), Value(false));
  // Plain C++ comparison calls these two equal. The written forms differ, so the values must as
  // well.
  EXPECT_NE(Value(0.0), Value(-0.0));
  auto p = Value::procedure([](const std::vector<Value>&) { return Value(); });
  Value copy = p;
  EXPECT_EQ(p, copy);
  // The two procedures do the same thing but were created separately, so they are different, while
  // a copy equals its source.
  EXPECT_NE(p, Value::procedure([](const std::vector<Value>&) { return Value(); }));
}

TEST(Value, ListAccessors) {
  // The last cdr is 3 and not the empty list, so this is a pair but no proper list. The elements
  // before the dot come from items(), and what follows it from tail().
  Value l = Value::read("(1 2 . 3)");
  EXPECT_TRUE(l.is_pair());
  EXPECT_FALSE(l.is_list());
  EXPECT_EQ(l.car(), Value(1));
  EXPECT_EQ(l.cdr(), Value::cons(2, 3));
  EXPECT_EQ(l.cdr().cdr(), Value(3));
  EXPECT_EQ(l.items().size(), 2u);
  EXPECT_EQ(l.tail(), Value(3));
  // The empty list counts as a list with no items, yet it is not a pair, and asking for its car
  // throws.
  EXPECT_TRUE(Value().is_list());
  EXPECT_TRUE(Value().items().empty());
  EXPECT_EQ(Value::list({7}).cdr(), Value());
  // Putting an element in front of a list gives the same value as building the longer list
  // directly.
  EXPECT_EQ(Value::cons(0, Value::list({1, 2})), Value::list({0, 1, 2}));
}

TEST(Value, WrongKindAccessorThrows) {
  try {
    Value("x").as_integer();
    ADD_FAILURE();
  } catch (const core::ValueTypeError& e) {
    EXPECT_STREQ(e.what(), "Value: expected integer, got string");
  }
  EXPECT_THROW(Value().car(), core::ValueTypeError);
  EXPECT_THROW(Value(3).items(), core::ValueTypeError);
  // The number accessor widens an integer to a real, while as_integer above does not convert a
  // string.
  EXPECT_EQ(Value(3).as_number(), 3.0);
  // Zero and the empty list count as true, unlike zero in C++.
  EXPECT_TRUE(Value(0).truthy());
  EXPECT_TRUE(Value().truthy());
  EXPECT_FALSE(Value(false).truthy());
}

TEST(Value, OpaqueSlots) {
  auto p = Value::procedure([](const std::vector<Value>& a) { return Value(a.size()); });
  EXPECT_EQ(p.call({1, 2}), Value(2));
  EXPECT_EQ(p.write(), "#<procedure>");
  struct Thing {
    int n;
  };
  auto thing = std::make_shared<Thing>(Thing{4});
  Value n = Value::native(thing);
  EXPECT_TRUE(n.is_native());
  // The value shares the object instead of copying it, so the pointers are the same. Asking for
  // another type gives null and does not throw.
  EXPECT_EQ(n.as_native<Thing>().get(), thing.get());
  EXPECT_EQ(n.as_native<int>(), nullptr);
  EXPECT_EQ(n, Value::native(thing));
  // The printed form stands for an object in memory and cannot be turned back into one, so reading
  // it must fail and not yield some other value.
  EXPECT_THROW(Value::read(n.write()), core::ReadError);
}

TEST(Value, LogLinesShowDisplayForm) {
  testing_support::LogCapture capture;
  // The log uses the display form, in which the string "a b" loses its quotes; write would keep
  // them. This makes the text unfit for reading back, since a b would look like two symbols.
  core::log_system("state ", Value::list({"a b", Value::keyword("done"), 2.5}));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].message, "state (a b done: 2.5)");
}

}  // namespace
