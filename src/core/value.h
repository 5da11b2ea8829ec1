#pragma once
// The engine's one dynamic value (nil, booleans, int64, reals, strings, symbols, keywords,
// lists, vectors, byte vectors, opaque procedures / native objects) with one printed form that
// `read` accepts back.  Immutable and shared, so copies are cheap and any thread may read them.
// Wrong-kind accessors throw ValueTypeError; malformed text throws ReadError.
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace core {

class Value;

// Raised by an accessor asked for a kind the value is not.
class ValueTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by Value::read for malformed text; the text says what and at which byte offset.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Procedure = std::function<Value(const std::vector<Value>& args)>;

class Value {
 public:
  enum class Kind {
    Nil,
    Boolean,
    Integer,
    Real,
    String,
    Symbol,
    Keyword,
    Pair,
    Vector,
    Bytes,
    Proc,
    Native
  };

  // Lists deeper than this are refused by the reader.
  static constexpr int kReadDepthLimit = 512;

  Value() = default;  // nil, the empty list
  Value(bool b) : data_(b) {}
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) Value(I i)
      : data_(static_cast<std::int64_t>(i)) {}
  Value(char) = delete;  // a character is not a value kind; say string or integer
  Value(double d) : data_(d) {}
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s);

  static Value nil() { return Value(); }
  static Value boolean(bool b) { return Value(b); }
  static Value integer(std::int64_t i) { return Value(i); }
  static Value real(double d) { return Value(d); }
  static Value string(std::string s) { return Value(std::move(s)); }
  static Value symbol(std::string_view name);
  static Value keyword(std::string_view name);  // written as name followed by ':'
  static Value list(std::initializer_list<Value> items);
  static Value list(std::vector<Value> items);
  // The list items . tail; a tail that is itself a list is spliced, so every list has one form.
  static Value dotted(std::vector<Value> items, Value tail);
  static Value cons(Value car, Value cdr);
  static Value vector(std::initializer_list<Value> items);
  static Value vector(std::vector<Value> items);
  static Value bytes(std::vector<std::uint8_t> data);
  static Value procedure(Procedure fn);
  // Any native object; compared by identity, printed as #<native>, never read back.
  template <typename T>
  static Value native(std::shared_ptr<T> object) {
    return Value(Opaque{std::static_pointer_cast<void>(std::move(object)), typeid(T), nullptr});
  }

  Kind kind() const;
  bool is_nil() const { return kind() == Kind::Nil; }
  bool is_boolean() const { return kind() == Kind::Boolean; }
  bool is_integer() const { return kind() == Kind::Integer; }
  bool is_real() const { return kind() == Kind::Real; }
  bool is_number() const { return is_integer() || is_real(); }
  bool is_string() const { return kind() == Kind::String; }
  bool is_symbol() const { return kind() == Kind::Symbol; }
  bool is_keyword() const { return kind() == Kind::Keyword; }
  bool is_pair() const { return kind() == Kind::Pair; }
  bool is_list() const;  // nil or a list without a dotted tail
  bool is_vector() const { return kind() == Kind::Vector; }
  bool is_bytes() const { return kind() == Kind::Bytes; }
  bool is_procedure() const { return kind() == Kind::Proc; }
  bool is_native() const { return kind() == Kind::Native; }
  bool is_symbol(std::string_view name) const { return is_symbol() && symbol_name() == name; }
  // Every value except #f counts as true.
  bool truthy() const { return !(is_boolean() && !as_boolean()); }

  bool as_boolean() const;
  std::int64_t as_integer() const;
  double as_real() const;
  double as_number() const;  // an integer or a real, as a double
  const std::string& as_string() const;
  const std::string& symbol_name() const;
  const std::string& keyword_name() const;
  // The elements of a list (before a dotted tail); empty for nil.  Throws for other kinds.
  const std::vector<Value>& items() const;
  // The dotted tail of a list; nil for a proper list and for nil itself.
  const Value& tail() const;
  const Value& car() const;
  Value cdr() const;  // copies the remaining elements
  const std::vector<Value>& vector_items() const;
  const std::vector<std::uint8_t>& bytes_data() const;
  Value call(const std::vector<Value>& args) const;  // a procedure value only
  // The native object when it has type T, else null.
  template <typename T>
  std::shared_ptr<T> as_native() const {
    const Opaque* o = std::get_if<Opaque>(&data_);
    if (!o || o->fn || o->type != typeid(T)) return nullptr;
    return std::static_pointer_cast<T>(o->object);
  }

  // The written form, which read() turns back into an equal value (opaque values excepted).
  std::string write() const;
  // The display form: like write, but strings without quotes or escapes.
  std::string display() const;
  // Exactly one datum; blanks and ';' comments may surround it.
  static Value read(std::string_view text);
  // Every datum in the text, in order.
  static std::vector<Value> read_all(std::string_view text);

  // Structural equality: same kind and equal contents (1 and 1.0 differ); opaque values
  // only when they are the same object.
  friend bool operator==(const Value& a, const Value& b);

 private:
  struct Str {
    std::shared_ptr<const std::string> s;
  };
  struct Sym {
    std::shared_ptr<const std::string> name;
  };
  struct Kw {
    std::shared_ptr<const std::string> name;
  };
  struct ListData;
  struct List {
    std::shared_ptr<const ListData> d;
  };
  struct Vec {
    std::shared_ptr<const std::vector<Value>> v;
  };
  struct Bytes {
    std::shared_ptr<const std::vector<std::uint8_t>> b;
  };
  struct Opaque {
    std::shared_ptr<void> object;
    std::type_index type;
    std::shared_ptr<const Procedure> fn;
  };
  using Data = std::variant<std::monostate, bool, std::int64_t, double, Str, Sym, Kw, List, Vec,
                            Bytes, Opaque>;

  explicit Value(Opaque o) : data_(std::move(o)) {}
  explicit Value(Data d) : data_(std::move(d)) {}
  [[noreturn]] void wrong_kind(const char* wanted) const;

  Data data_;
};

struct Value::ListData {
  std::vector<Value> items;  // never empty
  Value tail;                // never a pair
};

std::string_view kind_name(Value::Kind kind);

// Log lines show values in display form.
std::string plain_text(const Value& v);
std::ostream& operator<<(std::ostream& out, const Value& v);

}  // namespace core
