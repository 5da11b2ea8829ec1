#pragma once
// String utilities over std::string.  Characters are the string's elements; case changes
// know only ASCII letters.  Pure functions, any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Pieces between separators; the text after the last separator only when non-empty
// ("a,b," -> {"a","b"}, "" -> {}).
std::vector<std::string> string_split(std::string_view str, char sep);

// The texts joined with separator between neighbours.
std::string string_mapconcat(const std::vector<std::string>& sequence, std::string_view separator);

// Smallest index at which pattern occurs, exact character equality; 0 for an empty pattern.
std::optional<std::size_t> string_contains(std::string_view str, std::string_view pattern);

}  // namespace core
