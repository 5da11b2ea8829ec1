#include "ecs/alist.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ecs/registry.h"

namespace ecs {
namespace {

const Value* find_entry(const Value& alist, const Value& key) {
  if (!alist.is_list()) return nullptr;
  for (const Value& e : alist.items())
    if (e.is_pair() && e.car() == key) return &e;
  return nullptr;
}

Value without_first(const Value& alist, const Value& key) {
  if (!alist.is_list()) return alist;
  std::vector<Value> out;
  bool removed = false;
  for (const Value& e : alist.items()) {
    if (!removed && e.is_pair() && e.car() == key) {
      removed = true;
      continue;
    }
    out.push_back(e);
  }
  return Value::list(std::move(out));
}

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string errno_text() {
  return std::strerror(errno);
}

struct Eof {};

}  // namespace

Value alist_ref(const Value& alist, const Value& key, std::optional<Value> def) {
  const Value* e = find_entry(alist, key);
  if (!e) return def ? *def : Value(false);
  const auto& items = e->items();
  if (!e->tail().is_nil()) return e->cdr();  // a pair (key . value), or an improper entry
  if (items.size() < 2) throw Error("Association list entry has no value: " + e->write());
  return items[1];
}

std::string alist_refstr(const Value& alist, const Value& key, const std::string& defstr) {
  const Value v = alist_ref(alist, key, Value(defstr));
  if (v.is_string()) return v.as_string();
  if (v.is_number()) return v.write();
  if (v.is_symbol()) return v.symbol_name();
  return defstr;
}

Value alist_refnum(const Value& alist, const Value& key, const Value& defnum) {
  const Value v = alist_ref(alist, key, defnum);
  if (v.is_number()) return v;
  if (!v.is_string() && !v.is_symbol()) return defnum;
  const std::string& text = v.is_string() ? v.as_string() : v.symbol_name();
  try {
    Value n = Value::read(text);
    if (n.is_number()) return n;
  } catch (const core::ReadError&) {
  }
  return defnum;
}

Value alist_delkeys(const Value& alist, const std::vector<Value>& keys) {
  Value out = alist;
  for (const Value& k : keys) out = without_first(out, k);
  return out;
}

Value alist_set(const Value& alist, const std::vector<Value>& kvs) {
  Value out = (alist.is_boolean() && !alist.as_boolean()) ? Value() : alist;
  auto append = [&out](Value entry) {
    std::vector<Value> items = out.is_list() ? out.items() : std::vector<Value>{};
    items.push_back(std::move(entry));
    out = Value::list(std::move(items));
  };
  for (std::size_t i = 0; i + 1 < kvs.size(); i += 2) {
    out = without_first(out, kvs[i]);
    append(Value::list({kvs[i], kvs[i + 1]}));
  }
  const Value stamp = Value::symbol("timestamp");
  out = without_first(out, stamp);
  append(Value::list({stamp, Value(now_seconds())}));
  return out;
}

void write_alist_to_file(const std::string& filename, const Value& alist) {
  static std::atomic<unsigned> serial{0};
  const std::string text = alist.write();
  // A writer killed earlier may have left its temporary file under a process id this process
  // now has: pass over names that are taken.
  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
    temp = filename + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw Error("Cannot write store file " + filename + ": " + errno_text());
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const std::string why = ok ? std::string() : errno_text();
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), filename.c_str()) == 0) return;
  const std::string reason = why.empty() ? errno_text() : why;
  ::unlink(temp.c_str());
  throw Error("Cannot write store file " + filename + ": " + reason);
}

Value read_alist_from_file(const std::string& filename) {
  std::ifstream in(filename, std::ios::binary);
  if (!in) throw Error("Cannot read store file " + filename);
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) throw Error("Cannot read store file " + filename);
  try {
    std::vector<Value> all = Value::read_all(buf.str());
    return all.empty() ? eof_object() : all.front();
  } catch (const core::ReadError& e) {
    throw Error("Malformed store file " + filename + ": " + e.what());
  }
}

const Value& eof_object() {
  static const Value eof = Value::native(std::make_shared<Eof>());
  return eof;
}

bool eof_object_p(const Value& v) {
  return v == eof_object();
}

}  // namespace ecs
