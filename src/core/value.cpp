/*
 * Builds, inspects, compares, prints and parses dynamically typed values in a Lisp-like notation.
 * Lists are put into one normal form on construction, with at least one item and a tail that is
 * not itself a list, and the accessors, equality and printer depend on it. The printer and the
 * reader share one token classifier, so a name is written bare only if it would be read back as
 * the same kind of name. The reader moves an offset through the text, recurses for nested data and
 * throws an error that carries the offset.
 */
#include "core/value.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>

#include "core/floatstring.h"
#include "core/string.h"

namespace core {

namespace {

// The list accessors return references, so nil needs a static empty vector, and below a static
// nil, that outlive the call.
const std::vector<Value>& empty_items() {
  static const std::vector<Value> empty;
  return empty;
}

const Value& nil_value() {
  static const Value nil;
  return nil;
}

}  // namespace

// ---- construction ----

Value::Value(const char* s) : data_(Str{std::make_shared<const std::string>(s ? s : "")}) {}
Value::Value(std::string s) : data_(Str{std::make_shared<const std::string>(std::move(s))}) {}
// Copies the viewed characters, so the caller's buffer may go away afterwards.
Value::Value(std::string_view s) : data_(Str{std::make_shared<const std::string>(s)}) {}

Value Value::symbol(std::string_view name) {
  return Value(Data(Sym{std::make_shared<const std::string>(name)}));
}

Value Value::keyword(std::string_view name) {
  return Value(Data(Kw{std::make_shared<const std::string>(name)}));
}

Value Value::list(std::initializer_list<Value> items) {
  return list(std::vector<Value>(items));
}

Value Value::list(std::vector<Value> items) {
  return dotted(std::move(items), Value());
}

// Brings a list into its normal form by absorbing a list given as tail: items 1 2 with tail (3 .
// 4) become items 1 2 3 with tail 4. One step is enough, because the absorbed list was itself
// built here and its tail is no list.
Value Value::dotted(std::vector<Value> items, Value tail) {
  if (const List* l = std::get_if<List>(&tail.data_)) {
    items.insert(items.end(), l->d->items.begin(), l->d->items.end());
    // l points into tail, so the inner tail is copied out first; assigning it directly could free
    // the list data while it is being read.
    Value rest = l->d->tail;
    tail = std::move(rest);
  }
  // No items means the result is the tail itself, so an empty list is nil. This is also why a pair
  // has a first item, which car and cdr rely on.
  if (items.empty()) return tail;
  auto d = std::make_shared<ListData>();
  d->items = std::move(items);
  d->tail = std::move(tail);
  return Value(Data(List{std::move(d)}));
}

// Copies the items of cdr into the new list, so building a long list by repeated cons takes
// quadratic time. Collecting a vector and calling list avoids that.
Value Value::cons(Value car, Value cdr) {
  std::vector<Value> items;
  items.push_back(std::move(car));
  return dotted(std::move(items), std::move(cdr));
}

Value Value::vector(std::initializer_list<Value> items) {
  return vector(std::vector<Value>(items));
}

Value Value::vector(std::vector<Value> items) {
  return Value(Data(Vec{std::make_shared<const std::vector<Value>>(std::move(items))}));
}

Value Value::bytes(std::vector<std::uint8_t> data) {
  return Value(Data(Bytes{std::make_shared<const std::vector<std::uint8_t>>(std::move(data))}));
}

// A set fn is what marks this value as a procedure; native objects use the same Opaque alternative
// without it.
Value Value::procedure(Procedure fn) {
  return Value(
      Opaque{nullptr, typeid(Procedure), std::make_shared<const Procedure>(std::move(fn))});
}

// ---- inspection ----

Value::Kind Value::kind() const {
  // The numbers are positions in the variant data_, so reordering its alternatives means changing
  // this switch too. The last alternative covers two kinds, told apart by fn.
  switch (data_.index()) {
    case 0:
      return Kind::Nil;
    case 1:
      return Kind::Boolean;
    case 2:
      return Kind::Integer;
    case 3:
      return Kind::Real;
    case 4:
      return Kind::String;
    case 5:
      return Kind::Symbol;
    case 6:
      return Kind::Keyword;
    case 7:
      return Kind::Pair;
    case 8:
      return Kind::Vector;
    case 9:
      return Kind::Bytes;
    default:
      return std::get<Opaque>(data_).fn ? Kind::Proc : Kind::Native;
  }
}

std::string_view kind_name(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Nil:
      return "nil";
    case Value::Kind::Boolean:
      return "boolean";
    case Value::Kind::Integer:
      return "integer";
    case Value::Kind::Real:
      return "real";
    case Value::Kind::String:
      return "string";
    case Value::Kind::Symbol:
      return "symbol";
    case Value::Kind::Keyword:
      return "keyword";
    case Value::Kind::Pair:
      return "pair";
    case Value::Kind::Vector:
      return "vector";
    case Value::Kind::Bytes:
      return "byte vector";
    case Value::Kind::Proc:
      return "procedure";
    case Value::Kind::Native:
      return "native object";
  }
  return "?";
}

// Must never return: the accessors call it as their last statement and have no value to give after
// it.
void Value::wrong_kind(const char* wanted) const {
  throw ValueTypeError(std::string("Value: expected ") + wanted + ", got " +
                       std::string(kind_name(kind())));
}

// Looking at one tail is enough, because dotted has already merged any list that stood there.
bool Value::is_list() const {
  if (is_nil()) return true;
  const List* l = std::get_if<List>(&data_);
  return l && l->d->tail.is_nil();
}

bool Value::as_boolean() const {
  if (const bool* b = std::get_if<bool>(&data_)) return *b;
  wrong_kind("boolean");
}

std::int64_t Value::as_integer() const {
  if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return *i;
  wrong_kind("integer");
}

double Value::as_real() const {
  if (const double* d = std::get_if<double>(&data_)) return *d;
  wrong_kind("real");
}

// Accepts both number kinds, unlike as_real, which refuses integers. Integers beyond 2^53 may be
// rounded in the conversion.
double Value::as_number() const {
  if (const double* d = std::get_if<double>(&data_)) return *d;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
  wrong_kind("number");
}

// The reference points into shared storage and is valid only while some Value still holds that
// string.
const std::string& Value::as_string() const {
  if (const Str* s = std::get_if<Str>(&data_)) return *s->s;
  wrong_kind("string");
}

const std::string& Value::symbol_name() const {
  if (const Sym* s = std::get_if<Sym>(&data_)) return *s->name;
  wrong_kind("symbol");
}

const std::string& Value::keyword_name() const {
  if (const Kw* k = std::get_if<Kw>(&data_)) return *k->name;
  wrong_kind("keyword");
}

// For a dotted list the final tail is not among the items; (1 2 . 3) gives 1 and 2, and tail()
// gives 3.
const std::vector<Value>& Value::items() const {
  if (const List* l = std::get_if<List>(&data_)) return l->d->items;
  if (is_nil()) return empty_items();
  wrong_kind("list");
}

const Value& Value::tail() const {
  if (const List* l = std::get_if<List>(&data_)) return l->d->tail;
  if (is_nil()) return nil_value();
  wrong_kind("list");
}

const Value& Value::car() const {
  if (const List* l = std::get_if<List>(&data_)) return l->d->items.front();
  wrong_kind("pair");
}

// Builds a new list from the remaining items, so walking a list by cdr is quadratic; looping over
// items() is linear. For (1) no items remain and dotted returns the tail, nil; for (1 . 2) it
// returns 2.
Value Value::cdr() const {
  const List* l = std::get_if<List>(&data_);
  if (!l) wrong_kind("pair");
  return dotted(std::vector<Value>(l->d->items.begin() + 1, l->d->items.end()), l->d->tail);
}

const std::vector<Value>& Value::vector_items() const {
  if (const Vec* v = std::get_if<Vec>(&data_)) return *v->v;
  wrong_kind("vector");
}

const std::vector<std::uint8_t>& Value::bytes_data() const {
  if (const Bytes* b = std::get_if<Bytes>(&data_)) return *b->b;
  wrong_kind("byte vector");
}

Value Value::call(const std::vector<Value>& args) const {
  const Opaque* o = std::get_if<Opaque>(&data_);
  // Native objects share the Opaque alternative, so a null fn has to be refused as well.
  if (!o || !o->fn) wrong_kind("procedure");
  return (*o->fn)(args);
}

// ---- equality ----

bool operator==(const Value& a, const Value& b) {
  // Different alternatives are never equal, so integer 1 differs from real 1.0.
  if (a.data_.index() != b.data_.index()) return false;
  switch (a.kind()) {
    case Value::Kind::Nil:
      return true;
    case Value::Kind::Boolean:
      return a.as_boolean() == b.as_boolean();
    case Value::Kind::Integer:
      return a.as_integer() == b.as_integer();
    case Value::Kind::Real: {
      // Same number by identity of bits (so -0.0 differs from 0.0); any NaN equals any NaN.
      double x = a.as_real(), y = b.as_real();
      if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
      return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    }
    case Value::Kind::String:
      return a.as_string() == b.as_string();
    case Value::Kind::Symbol:
      return a.symbol_name() == b.symbol_name();
    case Value::Kind::Keyword:
      return a.keyword_name() == b.keyword_name();
    case Value::Kind::Pair:
      // The normal form lets items and tail decide: cons of 1 onto (2) stores the same data as the
      // list (1 2).
      return a.items() == b.items() && a.tail() == b.tail();
    case Value::Kind::Vector:
      return a.vector_items() == b.vector_items();
    case Value::Kind::Bytes:
      return a.bytes_data() == b.bytes_data();
    case Value::Kind::Proc:
    case Value::Kind::Native: {
      const auto& x = std::get<Value::Opaque>(a.data_);
      const auto& y = std::get<Value::Opaque>(b.data_);
      // Compares identity, not behaviour: wrapping the same function twice gives two procedures
      // that are not equal.
      return x.fn ? x.fn == y.fn : x.object == y.object;
    }
  }
  return false;
}

// ---- writing ----

namespace {

// These characters end a bare token, so ab(c reads as ab followed by a list. The bar and the
// backslash are not among them; bare names and atoms test for those separately.
bool is_delimiter(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '(' ||
         c == ')' || c == '"' || c == ';' || c == '\'';
}

// The engine's standard float text: always a point or an exponent, so it reads back as a real.
std::string real_text(double d) {
  return number_to_string(d);
}

// What a bare token means to the reader.
enum class TokenKind { Integer, Real, Keyword, Symbol, Bad };

// A real's value, or nullopt for a token that is not one.  *out_of_range is set for a token
// spelled as a real whose value a double cannot hold (1e400, 1e-400).
std::optional<double> parse_real(std::string_view t, bool* out_of_range) {
  // These spellings would fail the digit test below, so they are matched first. The sign of a NaN
  // is dropped.
  if (t == "+inf.0") return HUGE_VAL;
  if (t == "-inf.0") return -HUGE_VAL;
  if (t == "+nan.0" || t == "-nan.0") return std::nan("");
  bool neg = false;
  std::string_view body = t;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    // from_chars takes no leading plus, so the sign is removed here and applied at the end, which
    // also keeps -0.0 negative. A second sign fails the next test.
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  // Only digits, one point and an exponent may form a real; from_chars would also take
  // "inf" or "nan" spelled out, and hex with a flag, which we do not want as numbers.
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.'))
    return std::nullopt;
  if (body.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return std::nullopt;
  double d = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), d);
  // The whole token must be consumed. In 1-2 the parse stops after the 1, so the token is no real
  // and ends up as a symbol.
  if (res.ptr != body.data() + body.size()) return std::nullopt;
  if (res.ec == std::errc::result_out_of_range) *out_of_range = true;
  if (res.ec != std::errc()) return std::nullopt;
  return neg ? -d : d;
}

// Decides what a bare token is, trying integer, real, keyword and symbol in that order. The output
// pointers may be null when the kind alone is wanted. A lone sign has no digits and ends up as a
// symbol.
TokenKind classify(std::string_view t, std::int64_t* integer, double* real) {
  if (t.empty()) return TokenKind::Bad;
  std::string_view digits = t;
  if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    std::int64_t v = 0;
    // from_chars accepts a minus but not a plus, so the plus alone is skipped.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    auto res = std::from_chars(first, t.data() + t.size(), v);
    // An integer that does not fit is an error, not a real or a symbol: 9223372036854775807 is
    // read, one more is Bad.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return TokenKind::Bad;
    if (integer) *integer = v;
    return TokenKind::Integer;
  }
  bool out_of_range = false;
  if (auto d = parse_real(t, &out_of_range)) {
    if (real) *real = *d;
    return TokenKind::Real;
  }
  if (out_of_range) return TokenKind::Bad;
  // '#' starts reader syntax, so no bare token that begins with it is a name.
  if (t[0] == '#' || t == ".") return TokenKind::Bad;
  // The size test leaves a lone colon as a symbol, since a keyword needs a name before the colon.
  if (t.size() > 1 && t.back() == ':') return TokenKind::Keyword;
  return TokenKind::Symbol;
}

// Whether a name can be written bare and read back as the same symbol (or, with the final
// colon added, as the same keyword).
bool bare_name_ok(std::string_view name, bool keyword) {
  // An empty name would leave no token to read back, so it has to be written between bars.
  if (name.empty()) return false;
  for (char c : name)
    if (is_delimiter(c) || c == '|' || c == '\\' || static_cast<unsigned char>(c) < 32)
      return false;
  // Asks the reader's own classifier. The name 12 is fine as the keyword 12: but as a symbol it
  // would read as an integer, so it is written |12|.
  if (keyword) return classify(std::string(name) + ":", nullptr, nullptr) == TokenKind::Keyword;
  return classify(name, nullptr, nullptr) == TokenKind::Symbol;
}

// Escapes just the quote in use, so a bar inside a string stays plain. Other control bytes take
// the \xHH; form, byte 1 becoming \x01; while bytes from 0x80 up are copied, which keeps UTF-8
// text intact.
void write_escaped(std::string& out, std::string_view s, char quote) {
  out += quote;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c == quote) {
          out += '\\';
          out += c;
        } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
          static const char hex[] = "0123456789abcdef";
          out += "\\x";
          out += hex[(static_cast<unsigned char>(c) >> 4) & 15];
          out += hex[c & 15];
          out += ';';
        } else {
          out += c;
        }
    }
  }
  out += quote;
}

void write_name(std::string& out, std::string_view name, bool keyword, bool display) {
  if (display || bare_name_ok(name, keyword))
    out += name;
  else
    write_escaped(out, name, '|');
  // The colon goes outside the bars, as in |a b|: because the reader looks for it right after the
  // closing bar.
  if (keyword) out += ':';
}

// Declared ahead because print_sequence and print call each other.
void print(std::string& out, const Value& v, bool display);

void print_sequence(std::string& out, const std::vector<Value>& items, bool display) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ' ';
    print(out, items[i], display);
  }
}

// Recursion follows nesting, not length: items of one list are handled in a loop, so a long flat
// list needs no extra stack.
void print(std::string& out, const Value& v, bool display) {
  switch (v.kind()) {
    case Value::Kind::Nil:
      out += "()";
      break;
    case Value::Kind::Boolean:
      out += v.as_boolean() ? "#t" : "#f";
      break;
    case Value::Kind::Integer:
      out += std::to_string(v.as_integer());
      break;
    case Value::Kind::Real:
      out += real_text(v.as_real());
      break;
    case Value::Kind::String:
      if (display)
        out += v.as_string();
      else
        write_escaped(out, v.as_string(), '"');
      break;
    case Value::Kind::Symbol:
      write_name(out, v.symbol_name(), false, display);
      break;
    case Value::Kind::Keyword:
      write_name(out, v.keyword_name(), true, display);
      break;
    case Value::Kind::Pair:
      out += '(';
      print_sequence(out, v.items(), display);
      // A nil tail is left out, which gives (1 2); any other tail is printed after a point, as in
      // (1 2 . 3).
      if (!v.tail().is_nil()) {
        out += " . ";
        print(out, v.tail(), display);
      }
      out += ')';
      break;
    case Value::Kind::Vector:
      out += "#(";
      print_sequence(out, v.vector_items(), display);
      out += ')';
      break;
    case Value::Kind::Bytes: {
      out += "#u8(";
      const auto& b = v.bytes_data();
      for (std::size_t i = 0; i < b.size(); ++i) {
        if (i) out += ' ';
        out += std::to_string(b[i]);
      }
      out += ')';
      break;
    }
    case Value::Kind::Proc:
      out += "#<procedure>";
      break;
    case Value::Kind::Native:
      out += "#<native>";
      break;
  }
}

// ---- reading ----

class Reader {
 public:
  // Keeps a view of the text, so the text must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  // False at the end of the text (after blanks and comments).
  bool more() {
    skip_blank();
    return pos_ < text_.size();
  }

  // Reads one value, chosen by its first character, and leaves pos_ just behind it. depth is the
  // nesting around the value; lists, vectors and quote marks pass on depth + 1.
  Value datum(int depth) {
    skip_blank();
    if (pos_ >= text_.size()) fail("unexpected end of text");
    char c = text_[pos_];
    switch (c) {
      case '(':
        ++pos_;
        return list_rest(depth + 1);
      case ')':
        fail("unexpected ')'");
      case '"':
        return Value(quoted('"'));
      case '\'': {
        ++pos_;
        // A quote mark recurses without passing through list_rest, so it needs its own check, or a
        // long run of quote marks could exhaust the stack.
        check_depth(depth + 1);
        return Value::list({Value::symbol("quote"), datum(depth + 1)});
      }
      case '#':
        return hash(depth);
      case '|': {
        std::string name = quoted('|');
        // A colon directly after the closing bar makes a keyword; this mirrors what write_name
        // produces.
        if (pos_ < text_.size() && text_[pos_] == ':') {
          ++pos_;
          return Value::keyword(name);
        }
        return Value::symbol(name);
      }
      default:
        return atom();
    }
  }

  // A token as an error quotes it: the text it reads may be anything, of any length.
  static std::string quoted(std::string_view t) {
    std::string q(1, '\'');
    q += string_abbreviate(t, 40);
    q += '\'';
    return q;
  }

  // Reports pos_ as it stands, so callers that want the start of a token in the message set pos_
  // back before calling.
  [[noreturn]] void fail(const std::string& what) const {
    throw ReadError("read: " + what + " at offset " + std::to_string(pos_));
  }

 private:
  void check_depth(int depth) const {
    // The outermost list has depth 1, so exactly kReadDepthLimit levels are accepted and the next
    // one fails. This bounds the recursion.
    if (depth > Value::kReadDepthLimit)
      fail("nesting deeper than " + std::to_string(Value::kReadDepthLimit));
  }

  void skip_blank() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      // Skips up to the newline but not over it; the next round takes the newline as a blank.
      if (c == ';') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else {
        break;
      }
    }
  }

  std::string_view token() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && !is_delimiter(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Called with pos_ on a character that is no delimiter, so the token has at least one character
  // and t[0] is valid.
  Value atom() {
    std::size_t start = pos_;
    std::string_view t = token();
    // Bars can enclose a whole name but not part of one, so a|b| is refused here.
    if (t.find('|') != std::string_view::npos || t.find('\\') != std::string_view::npos) {
      pos_ = start;
      fail("unexpected character in " + quoted(t));
    }
    std::int64_t i = 0;
    double d = 0;
    switch (classify(t, &i, &d)) {
      case TokenKind::Integer:
        return Value(i);
      case TokenKind::Real:
        return Value(d);
      case TokenKind::Keyword:
        return Value::keyword(t.substr(0, t.size() - 1));
      case TokenKind::Symbol:
        return Value::symbol(t);
      case TokenKind::Bad:
        break;
    }
    // The error should point at the start of the token. The checks then go from narrow to general:
    // a bad token of signs and digits alone can only be an integer that does not fit.
    pos_ = start;
    if (t == ".") fail("unexpected '.'");
    if (t.find_first_not_of("+-0123456789") == std::string_view::npos)
      fail("integer out of range " + quoted(t));
    if (t[0] != '#' && t.find_first_not_of("+-0123456789.eE") == std::string_view::npos)
      fail("real out of range " + quoted(t));
    fail("malformed token " + quoted(t));
  }

  Value hash(int depth) {
    std::size_t start = pos_;
    // substr shortens its count at the end of the text, so these prefix tests need no length
    // check.
    if (text_.substr(pos_, 2) == "#(") {
      pos_ += 2;
      Value l = list_rest(depth + 1);
      // Tests the finished list, so #(1 . (2 3)) is accepted and gives three items, because dotted
      // has merged the tail; #(1 . 2) fails.
      if (!l.is_list()) {
        pos_ = start;
        fail("dotted vector");
      }
      return Value::vector(l.items());
    }
    if (text_.substr(pos_, 4) == "#u8(") {
      pos_ += 4;
      Value l = list_rest(depth + 1);
      std::vector<std::uint8_t> bytes;
      if (!l.is_list()) fail("dotted byte vector");
      for (const Value& e : l.items()) {
        // The kind is tested first, because as_integer would throw ValueTypeError instead of a
        // ReadError. A real such as 1.0 is refused.
        if (!e.is_integer() || e.as_integer() < 0 || e.as_integer() > 255)
          fail("byte vector element is not 0 to 255");
        bytes.push_back(static_cast<std::uint8_t>(e.as_integer()));
      }
      return Value::bytes(std::move(bytes));
    }
    std::string_view t = token();
    if (t == "#t" || t == "#true") return Value(true);
    if (t == "#f" || t == "#false") return Value(false);
    pos_ = start;
    fail("unknown syntax " + quoted(t));
  }

  // After '(': elements up to ')', with an optional ". tail" before it.
  Value list_rest(int depth) {
    check_depth(depth);
    std::vector<Value> items;
    for (;;) {
      skip_blank();
      if (pos_ >= text_.size()) fail("missing ')'");
      char c = text_[pos_];
      if (c == ')') {
        ++pos_;
        return Value::list(std::move(items));
      }
      // A point counts as the tail mark only when it stands alone; in (1 .5) it begins the real
      // 0.5.
      if (c == '.' && (pos_ + 1 >= text_.size() || is_delimiter(text_[pos_ + 1]))) {
        if (items.empty()) fail("'.' before any element");
        ++pos_;
        Value tail = datum(depth);
        skip_blank();
        if (pos_ >= text_.size()) fail("missing ')'");
        if (text_[pos_] != ')') fail("more than one datum after '.'");
        ++pos_;
        // Going through dotted makes (1 . (2 3)) the same value as (1 2 3).
        return Value::dotted(std::move(items), std::move(tail));
      }
      items.push_back(datum(depth));
    }
  }

  // A string or |name| body with backslash escapes; pos_ is at the opening quote.
  std::string quoted(char quote) {
    // Kept so that an unterminated string is reported at its opening quote, not at the end of the
    // text.
    std::size_t start = pos_;
    ++pos_;
    std::string s;
    for (;;) {
      if (pos_ >= text_.size()) {
        pos_ = start;
        fail(quote == '"' ? "unterminated string" : "unterminated |name|");
      }
      char c = text_[pos_++];
      if (c == quote) return s;
      if (c != '\\') {
        s += c;
        continue;
      }
      if (pos_ >= text_.size()) continue;  // reported as unterminated above
      char e = text_[pos_++];
      // Accepts more escapes than the writer produces: a bell is written as \x07; but \a reads as
      // the same byte.
      switch (e) {
        case 'n':
          s += '\n';
          break;
        case 't':
          s += '\t';
          break;
        case 'r':
          s += '\r';
          break;
        case 'a':
          s += '\a';
          break;
        case '0':
          s += '\0';
          break;
        case '\\':
        case '"':
        case '|':
          s += e;
          break;
        case 'x': {
          std::size_t end = text_.find(';', pos_);
          // 256 marks a bad escape, so one test below covers a missing semicolon, no digits, more
          // than two digits and characters that are not hexadecimal. \x41; gives the letter A.
          unsigned v = 256;
          if (end != std::string_view::npos && end > pos_ && end - pos_ <= 2) {
            auto res = std::from_chars(text_.data() + pos_, text_.data() + end, v, 16);
            if (res.ec != std::errc() || res.ptr != text_.data() + end) v = 256;
          }
          if (v > 255) {
            // Steps back so that the offset names the letter after the backslash.
            --pos_;
            fail("bad \\x escape (want \\xHH; with HH up to ff)");
          }
          s += static_cast<char>(v);
          pos_ = end + 1;
          break;
        }
        default:
          --pos_;
          fail(std::string("unknown escape '\\") + e + "'");
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// The form meant for reading back: strings are quoted and escaped, and names get bars where
// needed. display leaves both raw, so its text may read back as something else.
std::string Value::write() const {
  std::string out;
  print(out, *this, false);
  return out;
}

std::string Value::display() const {
  std::string out;
  print(out, *this, true);
  return out;
}

// Expects exactly one value. Blanks and comments may follow it, but empty text fails in datum.
Value Value::read(std::string_view text) {
  Reader r(text);
  Value v = r.datum(0);
  if (r.more()) r.fail("text after the datum");
  return v;
}

// Asking more() before each datum lets text that is empty or ends in a comment finish normally
// instead of failing for a missing value.
std::vector<Value> Value::read_all(std::string_view text) {
  Reader r(text);
  std::vector<Value> out;
  while (r.more()) out.push_back(r.datum(0));
  return out;
}

std::string plain_text(const Value& v) {
  return v.display();
}

// Streams get the written form, with quotes and escapes, whereas plain_text gives the display
// form.
std::ostream& operator<<(std::ostream& out, const Value& v) {
  return out << v.write();
}

}  // namespace core
