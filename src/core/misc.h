#pragma once
// Small system helpers: handing a URL to the desktop's opener program, the plain byte copy
// behind string->u8vector, and a lookup of the names of the engine's global procedures.
// Main thread for the settings and the name table; launch_url from any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// The opener program started by launch_url ("/usr/bin/xdg-open" unless changed; tests set a stub).
void launch_url_set_opener(std::string path);
const std::string& launch_url_opener();

// Starts the opener on url in a process of its own and returns at once.  The url is the
// opener's only argument (no shell sees it).  The opener runs as a grandchild that is
// adopted by init, so no zombie stays behind.  A character 0 in url raises
// std::invalid_argument before anything starts; a failed fork logs
// "launch-url: fork failed" and returns false.  A missing or failing opener is not reported.
bool launch_url(std::string_view url);
bool launch_url_exec(const char* url);

// Copies len bytes from src to dst; both hold at least len bytes.
void fill_vector(void* dst, const char* src, std::size_t len);

// The table of names of global procedures that loaded code may refer to.  Modules enter
// their names at start-up; "launch-url" is always in it.
void function_define(std::string_view name);
// True when the first datum of name is a symbol entered in the table; never fails.
bool function_exists_p(std::string_view name);

}  // namespace core
