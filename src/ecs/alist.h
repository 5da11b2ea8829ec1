#pragma once
// Association lists of (key value) entries over core::Value, and the store files that hold
// one such list as a single written datum.  A file that cannot be read or written, a file
// larger than store_size_limit, a file whose text is not a datum and an entry without a value
// raise ecs::Error.  A write goes to a temporary file beside the store's target (the file a
// symbolic link leads to, so a link stays a link) that then replaces the target, so a crash
// leaves either the old or the new store, never a mixture; the replacement keeps the
// permissions of the file it replaces, and a file this user may not write is not replaced.
// The folder is synced after the rename, and temporary files that crashed writers left beside
// the store are removed by the next write that succeeds.  Main thread only, but a StoreLock
// keeps other threads and other programs that take it out of a change under way.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"

namespace ecs {

using core::Value;

// The value of key's first entry ((key value) gives value, (key . value) gives value); def
// (or #f) when alist is not a proper list or has no entry for key.
Value alist_ref(const Value& alist, const Value& key, std::optional<Value> def = std::nullopt);
// The value as text: strings as they are, numbers in decimal, symbols by name; else defstr.
std::string alist_refstr(const Value& alist, const Value& key, const std::string& defstr);
// The value as a number: numbers as they are, strings and symbols read as numbers; else defnum.
Value alist_refnum(const Value& alist, const Value& key, const Value& defnum);
// A new list without the first entry of each key (absent keys are passed over).
Value alist_delkeys(const Value& alist, const std::vector<Value>& keys);
// A new list with (key value) appended for each pair of kvs after removing key's first entry,
// then the (timestamp seconds) entry renewed at the end.  #f counts as the empty list; a lone
// trailing key is ignored.
Value alist_set(const Value& alist, const std::vector<Value>& kvs);
inline Value alist_set(const Value& alist, const Value& key, const Value& value) {
  return alist_set(alist, std::vector<Value>{key, value});
}

// The largest store file read (1 MB): a store holds a few small entries, and a larger file
// would be read, parsed and held whole at every access.
inline constexpr std::uintmax_t store_size_limit = std::uintmax_t{1} << 20;

void write_alist_to_file(const std::string& filename, const Value& alist);
// The first datum of the file; an empty file gives eof_object().  more_data, when given, tells
// whether further data follow the first.
Value read_alist_from_file(const std::string& filename, bool* more_data = nullptr);

// The file that a store name stands for: the name itself, or, when it is a symbolic link, the
// file that the link leads to (through further links; the file need not exist yet).  More than
// 40 links in a row raise ecs::Error.
std::string store_target(const std::string& filename);

// How long a StoreLock waits for a lock that another writer holds.
inline constexpr std::chrono::milliseconds store_lock_wait{5000};

// Held around a read, change and write of a store file, so that two programs (or threads)
// changing stores of one folder never interleave: an advisory lock (flock) on the folder that
// holds the store's target -- never on the store, which each write replaces -- so it needs no
// file of its own and no write permission.  Waits at most `wait` for a writer that holds it,
// then raises ecs::Error.  A folder that cannot be opened or locked at all (a file system
// without locks) is not locked: the change then goes ahead alone.
class StoreLock {
 public:
  explicit StoreLock(const std::string& filename, std::chrono::milliseconds wait = store_lock_wait);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The value read from an empty file: not a list, so alist_ref answers its default.
const Value& eof_object();
bool eof_object_p(const Value& v);

}  // namespace ecs
