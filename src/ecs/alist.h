#pragma once
// Association lists of (key value) entries over core::Value, and the store files that hold
// one such list as a single written datum.  Main thread only.  A file that cannot be read
// or written, a file whose text is not a datum and an entry without a value raise ecs::Error;
// writes go to a temporary file in the same folder that then replaces the store, so a crash
// leaves either the old or the new store, never a mixture; the folder is synced after the
// rename, and temporary files that crashed writers left beside the store are removed by the
// next write that succeeds.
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

void write_alist_to_file(const std::string& filename, const Value& alist);
// The first datum of the file; an empty file gives eof_object().  more_data, when given, tells
// whether further data follow the first.
Value read_alist_from_file(const std::string& filename, bool* more_data = nullptr);

// The value read from an empty file: not a list, so alist_ref answers its default.
const Value& eof_object();
bool eof_object_p(const Value& v);

}  // namespace ecs
