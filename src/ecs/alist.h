#pragma once
// Association lists of (key value) entries over core::Value, and the store files that hold
// one such list as a single written datum.  A file that cannot be read or written, a file
// larger than store_size_limit (read or to be written), a file whose text is not a datum and an
// entry without a value raise ecs::Error.  A write goes to a temporary file beside the store's
// target (the file a symbolic link leads to, so a link stays a link) that then replaces the target,
// so a crash leaves either the old or the new store, never a mixture; the replacement keeps the
// permissions of the file it replaces, and a file this user may not write is not replaced.
// The folder is synced after the rename, and temporary files that crashed writers left beside
// the store are removed by the next write that succeeds.  Main thread only, but a StoreLock
// keeps other threads and other programs that take it out of a change under way.
#include <chrono>
#include <cstdint>
#include <functional>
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

// The largest store file read or written (1 MB): a store holds a few small entries, and a
// larger file would be read, parsed and held whole at every access.
inline constexpr std::uintmax_t store_size_limit = std::uintmax_t{1} << 20;

// A store as its user names it, and the file that name stands for: the name itself or, when it
// is a symbolic link, the file the link leads to (through further links; it need not exist
// yet).  A change resolves the name once and then locks, reads and writes that file, so a link
// that changes meanwhile cannot split one change between two files.
struct StoreFile {
  std::string name;    // in messages
  std::string target;  // read, written, locked (its folder) and set aside
};
// More than 40 links in a row raise ecs::Error.
StoreFile store_file(const std::string& name);

// The first datum of the file; an empty file gives eof_object().  more_data, when given, tells
// whether further data follow the first.
Value read_store_file(const StoreFile& file, bool* more_data = nullptr);
// Replaces the file with alist written out.  Refused (ecs::Error, the file left as it is) when
// the text would be larger than store_size_limit (the next read would refuse it), when the file
// is there but is no regular file (a folder, a device, a FIFO, a socket: never replaced) and
// when this user may not write it.
void write_store_file(const StoreFile& file, const Value& alist);
// The same for a name not yet resolved.
Value read_alist_from_file(const std::string& filename, bool* more_data = nullptr);
void write_alist_to_file(const std::string& filename, const Value& alist);

// A store file given a second name beside it -- "<target>.corrupt", or "<target>.corrupt-2" and
// on when that is taken, never over another file -- or why that could not be done.
struct KeptFile {
  std::string name;  // empty when nothing was kept
  std::string why;
  bool kept() const { return !name.empty(); }
};
// Moves the file to such a name, so that the store's name is free: a rename that never replaces
// (RENAME_NOREPLACE), or, on a file system without it, a hard link and then the old name removed.
// Never a copy: the file may be of any size.
KeptFile set_store_file_aside(const StoreFile& file);
// Keeps the file as it is under such a name while the store's name stays: a hard link, or, where
// the file system has none, a copy of the bytes of a file no larger than store_size_limit.  A
// copy that fails midway is removed.
KeptFile keep_store_file_copy(const StoreFile& file);

// The calls that give a store file a second name, with errno set as the kernel sets it; tests put
// in their own to play a file system without hard links or without RENAME_NOREPLACE.
struct StoreFileCalls {
  int (*rename_noreplace)(const char* from, const char* to);
  int (*link)(const char* from, const char* to);
};
StoreFileCalls& store_file_calls();

// Held around a read, change and write of a store file, so that two programs (or threads)
// changing stores of one folder never interleave: an advisory lock (flock) on the folder that
// holds the store's target -- never on the store, which each write replaces -- so it needs no
// file of its own and no write permission.  Waits at most `wait` for another writer that holds
// it, and no longer once stop() answers true (a shutdown asked for); busy() then tells that the
// change must not go ahead now, and waited() how long it waited.  A folder that cannot be opened or
// locked at all (a file system without locks) is not locked, and not busy: the change then goes
// ahead alone.
class StoreLock {
 public:
  explicit StoreLock(const StoreFile& file, std::chrono::milliseconds wait = {},
                     const std::function<bool()>& stop = {});
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool locked() const { return fd_ >= 0; }
  bool busy() const { return busy_; }
  std::chrono::nanoseconds waited() const { return waited_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::chrono::nanoseconds waited_{};
};

// Seconds since 1970 (with their fraction), as the stores' timestamps hold them.  Any thread.
double store_time_seconds();

// The real time that the stores' own bounds count on (a lock's wait above, a frame's store time,
// the last try at the end): a steady clock with any origin, whatever clock the game runs on.
// Any thread.
std::chrono::nanoseconds store_clock();

// The value read from an empty file: not a list, so alist_ref answers its default.
const Value& eof_object();
bool eof_object_p(const Value& v);

}  // namespace ecs
